#include "app/QDlgNameInfo.h"

#include <algorithm>

#include "platform/core/StringTable.h"
#include "platform/core/Utf8Text.h"
#include "platform/gui/ControlEdit.h"

namespace vyn {

namespace {
// The edit's buffer: room for kMaxText characters, or for the whole text it is given when that
// is longer, so that it shows the text whole rather than its beginning.
int EditLimit(const std::string& text)
{
    return static_cast<int>(std::max<std::size_t>(QDlgNameInfo::kMaxText, CharCount(text))) + 1;
}
}  // namespace

QDlgNameInfo::QDlgNameInfo(TWindow* parent, const std::string& name, const std::string& comment)
    : TDialog(parent, kResId),
      Name(name),
      Comment(comment),
      name_(new TEdit(this, 113, EditLimit(name))),
      comment_(new TEdit(this, 112, EditLimit(comment)))
{
}

void QDlgNameInfo::SetupWindow()
{
    TDialog::SetupWindow();
    SetContextHelpId(3173);
    name_->SetWindowText(Name);
    comment_->SetWindowText(Comment);
    name_->ClearModify();
    comment_->ClearModify();
}

void QDlgNameInfo::CmOk()
{
    // Nothing typed counts as cancelled, so the caller marks no edit it would have to write.
    if (!name_->IsModified() && !comment_->IsModified()) {
        CloseWindow(IDCANCEL);
        return;
    }
    // A field left alone keeps its text as it came (changing only the comment never touches
    // the name); a typed one is cut at whole characters, as half a character would come back
    // from the file as other text.
    if (name_->IsModified()) Name = FittingText(name_->GetWindowText(), name_->GetTextLimit());
    if (comment_->IsModified()) Comment = FittingText(comment_->GetWindowText(), comment_->GetTextLimit());
    CloseWindow(IDOK);
}

}  // namespace vyn
