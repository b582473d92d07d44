/*
 * Routes the document layer's messages, questions and status reports through the hooks of one
 * process-wide DocShell. Every message and question text is first stored in a file-level string,
 * whether or not a hook shows it. Without a hook, a message is only stored, a question answers
 * false, and a report falls back to a silent one whose Run answers kStatusIgnoreThis.
 */
#include "document/DocShell.h"

#include "platform/core/StringTable.h"

namespace vyn {

namespace {

// Written by ShowDocText and AskDocQuestion and read by LastDocMessage, so it holds the text even
// when no hook shows it.
std::string gLastMessage;

// Without a window there is nobody to ask: the run goes on, every error stays beside the
// result it concerns.
class SilentStatusReport final : public IStatusReport {
public:
    void SetTitle(const std::string&) override {}
    void AddEntry(const std::string&, const std::string&) override {}
    void AddErrorDetail(const std::string&, const std::string&, const std::string&) override {}
    void AddMessage(const std::string&) override {}
    void AddBlankLine() override {}
    int Run() override { return kStatusIgnoreThis; }
};

}  // namespace

DocShell& GetDocShell()
{
    static DocShell shell;
    return shell;
}

void ShowDocMessage(int id)
{
    ShowDocText(GetResStringStd(id));
}

void ShowDocText(const std::string& text)
{
    gLastMessage = text;
    if (GetDocShell().showMessage) GetDocShell().showMessage(gLastMessage);
}

bool AskDocQuestion(int id)
{
    gLastMessage = GetResStringStd(id);
    return GetDocShell().askYesNo && GetDocShell().askYesNo(gLastMessage);
}

const std::string& LastDocMessage()
{
    return gLastMessage;
}

void ClearLastDocMessage()
{
    gLastMessage.clear();
}

std::unique_ptr<IStatusReport> MakeStatusReport()
{
    if (GetDocShell().makeStatusReport) {
        // A factory that answers null also falls through to the silent report, so a caller always
        // gets a report it can run.
        if (auto report = GetDocShell().makeStatusReport()) return report;
    }
    return MakeSilentStatusReport();
}

std::unique_ptr<IStatusReport> MakeSilentStatusReport() { return std::make_unique<SilentStatusReport>(); }

}  // namespace vyn
