#include "platform/gui/FileWait.h"

#include <QApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>

#include "platform/core/AtomicFile.h"
#include "platform/core/StringTable.h"
#include "platform/gui/Application.h"
#include "platform/gui/Dialog.h"
#include "platform/gui/ModalLoop.h"
#include "platform/gui/MsgBox.h"

namespace vyn {

namespace {

// A folder at hand answers within a moment nobody notices: that moment passes without running
// events, so that nothing posted before the step is taken up in the middle of it.
constexpr long long kQuietMs = 150;
// After this the wait shows in a window of its own, with Cancel.
constexpr long long kWindowMs = 400;
constexpr int kMsgWrittenAfterAll = 21156, kMsgNotWrittenAfterAll = 21157;

class TFolderWaitDlg : public TDialog {
public:
    static constexpr int kResId = 19995;
    TFolderWaitDlg(TWindow* parent, std::string path, bool& cancelled)
        : TDialog(parent, kResId), path_(std::move(path)), cancelled_(cancelled)
    {
    }

protected:
    void SetupWindow() override
    {
        TDialog::SetupWindow();
        std::string text = GetDlgItemText(101);
        const std::size_t at = text.find("%s");
        if (at != std::string::npos) text.replace(at, 2, path_);
        SetDlgItemText(101, text);
    }
    void CmCancel() override { cancelled_ = true; }

private:
    std::string path_;
    bool& cancelled_;
};

class TFileWaitShow : public FileWaitShow {
public:
    bool Waiting(const std::string& path, long long waitedMs) override
    {
        if (waitedMs < kQuietMs || !qApp) return false;
        if (!run_) run_.emplace(nullptr, true);
        if (!window_ && waitedMs >= kWindowMs) {
            window_ = std::make_unique<TFolderWaitDlg>(gApp ? gApp->GetMainWindow() : nullptr, path, cancelled_);
            window_->Create();
            run_.reset();
            run_.emplace(window_.get());
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return cancelled_;
    }
    void Done() override
    {
        run_.reset();
        if (window_) window_->Destroy();
        window_.reset();
        cancelled_ = false;
    }

private:
    std::optional<TWaitRun> run_;
    std::unique_ptr<TFolderWaitDlg> window_;
    bool cancelled_ = false;
};

// On the helper's thread, once the folder answered: the size is looked at there, as the folder
// answers now; the user is told on the user's thread once no dialog is up.
void TellLanded(const std::string& path, bool landed)
{
    std::string text;
    if (landed) {
        struct stat st {};
        const std::string size = ::stat(path.c_str(), &st) == 0 ? std::to_string(st.st_size) : std::string("?");
        text = FormatWithArgs(GetResString(kMsgWrittenAfterAll), {path.c_str(), size.c_str()});
    } else {
        text = FormatWithArg(GetResString(kMsgNotWrittenAfterAll), path.c_str());
    }
    if (!qApp) return;
    QMetaObject::invokeMethod(qApp, [text] {
        WhenModalRunsEnd([text] {
            MessageBox(gApp ? gApp->GetMainWindow() : nullptr, text, "", MB_OK | MB_ICONINFORMATION);
        });
    }, Qt::QueuedConnection);
}

}  // namespace

void InstallFileWaitShow()
{
    static TFileWaitShow show;
    SetFileWaitShow(&show);
    SetLandedLateHook(TellLanded);
}

}  // namespace vyn
