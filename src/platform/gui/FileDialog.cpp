#include "platform/gui/FileDialog.h"

#include <QDir>
#include <QApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeDatabase>
#include <QPushButton>
#include <QStringList>
#include <sys/stat.h>

#include "platform/core/StringTable.h"
#include "platform/gui/ModalLoop.h"
#include "platform/gui/MsgBox.h"
#include "platform/gui/Window.h"

namespace vyn {

namespace {
std::function<std::string(bool, const std::string&)> gAnswer;
TWriteNameCheck gWriteNameCheck;

constexpr int kStrReplaceFile = 23858;  // "%s already exists.\nDo you want to replace it?"

// A file of that name is there to be replaced (a link counts by what it names).
bool FileStandsThere(const std::string& name)
{
    struct stat st;
    return ::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

QString QtFilter(const std::string& filter)
{
    QStringList parts = QString::fromStdString(filter).split('|');
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        // The dialog reads the patterns from the parentheses; a text that already names them
        // ("Plates (*.plt)") is not given them a second time.
        const QString patterns = "(" + QString(parts[i + 1]).replace(';', ' ') + ")";
        out << (parts[i].trimmed().endsWith(patterns) ? parts[i] : parts[i] + " " + patterns);
    }
    return out.join(";;");
}

QWidget* Owner(TWindow* parent) { return parent ? parent->Widget() : nullptr; }

// Icons and type names from the names alone. Qt's own provider opens every listed file to
// guess its type from the content, and a file such as /proc/kmsg keeps that read waiting
// for ever, with the program's only thread inside it.
class NameOnlyIconProvider : public QFileIconProvider {
public:
    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo& info) const override
    {
        if (info.isRoot()) return icon(Drive);
        return icon(info.isDir() ? Folder : File);
    }
    QString type(const QFileInfo& info) const override
    {
        if (!info.isFile()) return QFileIconProvider::type(info);  // no content read for these
        const QMimeType mime = QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchExtension);
        // An ending the desktop does not know (a plate's, a report's) is named by itself.
        if (mime.isDefault()) return info.suffix().isEmpty() ? QStringLiteral("File") : info.suffix().toUpper() + " File";
        return mime.comment().isEmpty() ? mime.name() : mime.comment();
    }
};

// The dialog of every file name the program asks for, opened or saved: our own widgets, so that
// the listing is ours too (a dialog of the desktop would guess types from contents again),
// listing by names from the start: even a file selected before the dialog shows is looked up in
// the list.
//
// The name is the name field's text, whole. The toolkit's own reading (selectedFiles) takes
// quotes as the marks of several names and splits the text at them, so that a name holding a
// quote became another name, written or opened without a word; no dialog here takes several
// names, so a quote is just a character of the name.
//
// The save dialog's own replace question is left out, for the program's check of the name must
// come first, and both come before the dialog takes the name.
class NameDialog final : public QFileDialog {
public:
    NameDialog(QWidget* owner, const QString& title, const QString& nameFilter, bool save, const TDocument* saving,
               NameOnlyIconProvider& icons)
        : QFileDialog(owner, title, QDir::currentPath(), nameFilter), saving_(saving)
    {
        setOption(QFileDialog::DontUseNativeDialog);
        setIconProvider(&icons);
        // The program's files come from systems that do not tell "TXT" from "txt": a filter
        // matches an ending in any case.
        setFilter(filter() & ~QDir::CaseSensitive);
        setOption(QFileDialog::DontConfirmOverwrite);
        setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    }

    std::string Chosen() const { return chosen_; }

    void accept() override
    {
        QLineEdit* field = NameField();
        const QString typed = field ? field->text() : QString();
        if (typed.isEmpty()) return;
        const QString path = TypedPath(typed);
        const QFileInfo info(path);
        // A folder named is opened, not taken.
        if (info.isDir()) {
            setDirectory(info.absoluteFilePath());
            field->clear();
            return;
        }
        const bool taken = acceptMode() == QFileDialog::AcceptSave
                               ? MayWriteChosenFile(nullptr, path.toStdString(), saving_, windowTitle().toStdString())
                               : OpenedNameStands(info);
        if (!taken) {
            // The name not taken is there to be typed over.
            field->setFocus();
            field->selectAll();
            return;
        }
        chosen_ = path.toStdString();
        QDialog::accept();
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        // The toolkit greys the button for a name it split into names that are not there; the
        // name as typed decides.
        if (!watching_) {
            watching_ = true;
            if (QPushButton* button = AcceptButton()) button->installEventFilter(this);
            if (QLineEdit* field = NameField())
                connect(field, &QLineEdit::textChanged, this, [this] { KeepButtonForWholeName(); });
        }
        QFileDialog::showEvent(event);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::EnabledChange && watched == AcceptButton()) KeepButtonForWholeName();
        return QFileDialog::eventFilter(watched, event);
    }

private:
    QLineEdit* NameField() const { return findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); }
    QPushButton* AcceptButton() const
    {
        auto* buttons = findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        if (!buttons) return nullptr;
        for (QAbstractButton* b : buttons->buttons())
            if (buttons->buttonRole(b) == QDialogButtonBox::AcceptRole) return qobject_cast<QPushButton*>(b);
        return nullptr;
    }

    void KeepButtonForWholeName()
    {
        QLineEdit* field = NameField();
        QPushButton* button = AcceptButton();
        if (field && button && !button->isEnabled() && field->text().contains(u'"')) button->setEnabled(true);
    }

    // The name as the user typed it, in the folder the dialog shows: a leading "~" is the home
    // folder (unless a file of that name is there), and the default ending is added to a name
    // that has none, as the toolkit's own reading does.
    QString TypedPath(const QString& typed) const
    {
        const QDir folder = directory();
        QString path = QDir::isAbsolutePath(typed) ? typed : folder.absoluteFilePath(typed);
        if ((typed == u"~" || typed.startsWith(u"~/")) && !QFileInfo::exists(path))
            path = QDir::homePath() + typed.mid(1);
        const QFileInfo info(path);
        if (!defaultSuffix().isEmpty() && !info.isDir() && !info.fileName().contains(u'.'))
            path += u'.' + defaultSuffix();
        return path;
    }

    // A file opened must be there; the user is told when it is not.
    bool OpenedNameStands(const QFileInfo& info) const
    {
        if (info.exists()) return true;
        const QString text = QFileDialog::tr("%1\nFile not found.\nPlease verify the correct file name was given.");
        MessageBox(nullptr, text.arg(info.fileName()).toStdString(), windowTitle().toStdString(), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }

    const TDocument* saving_;
    std::string chosen_;
    bool watching_ = false;
};

bool RunDialog(NameDialog& dlg, std::string& path)
{
    bool accepted = false;
    {
        TModalRun run(&dlg);
        accepted = dlg.exec() == QDialog::Accepted;
        dlg.hide();
    }
    if (!accepted || dlg.Chosen().empty()) return false;
    path = dlg.Chosen();
    return true;
}
}  // namespace

void SetFileDialogAnswer(std::function<std::string(bool, const std::string&)> answer) { gAnswer = std::move(answer); }

void SetWriteNameCheck(TWriteNameCheck check) { gWriteNameCheck = std::move(check); }

bool MayWriteChosenFile(TWindow* parent, const std::string& path, const TDocument* saving, const std::string& caption)
{
    if (gWriteNameCheck && !gWriteNameCheck(path, saving)) return false;
    if (!FileStandsThere(path)) return true;
    const std::string question = FormatWithArg(GetResString(kStrReplaceFile), path.c_str());
    return MessageBox(parent, question, caption, MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) == IDYES;
}

bool GetOpenFileName(TWindow* parent, const std::string& title, const std::string& filter, std::string& path)
{
    if (gAnswer) {
        path = gAnswer(false, title);
        return !path.empty();
    }
    NameOnlyIconProvider icons;
    NameDialog dlg(Owner(parent), QString::fromStdString(title), QtFilter(filter), false, nullptr, icons);
    return RunDialog(dlg, path);
}

bool GetSaveFileName(TWindow* parent, const std::string& title, const std::string& filter,
                     const std::string& defaultExt, std::string& path, const TDocument* saving)
{
    if (gAnswer) {
        // The name as the user would have typed it into the dialog, which then asks as it
        // would; there is no dialog to stay in, so a name not taken is a cancel.
        path = gAnswer(true, title);
        return !path.empty() && MayWriteChosenFile(nullptr, path, saving, title);
    }
    NameOnlyIconProvider icons;
    NameDialog dlg(Owner(parent), QString::fromStdString(title), QtFilter(filter), true, saving, icons);
    dlg.setDefaultSuffix(QString::fromStdString(defaultExt));
    if (!path.empty()) dlg.selectFile(QString::fromStdString(path));
    return RunDialog(dlg, path);
}

}  // namespace vyn
