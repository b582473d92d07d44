#pragma once
// QDlgNameInfo: "Method Name and Description", a method's name and comment. Execute answers
// IDOK only when the user changed at least one of them and confirmed; Name and Comment then
// hold the new texts. The edits take as much as "Add to Methods" does, so every name a plate
// can take from there shows whole; a text the user did not touch comes back exactly as given,
// however long (a file may hold a longer one).
#include <string>

#include "platform/gui/Dialog.h"

namespace vyn {

class TEdit;

class QDlgNameInfo : public TDialog {
public:
    static constexpr int kResId = 1459;
    // Characters a typed name or comment keeps, as in "Add to Methods".
    static constexpr int kMaxText = 1022;
    QDlgNameInfo(TWindow* parent, const std::string& name, const std::string& comment);

    std::string Name;
    std::string Comment;

protected:
    void SetupWindow() override;
    void CmOk() override;

private:
    TEdit* name_;
    TEdit* comment_;
};

}  // namespace vyn
