#pragma once
// The clipboard: plain text, the program's own registered formats and the desktop's types. A
// registered format is carried under a MIME type made from its name, so that two running
// copies of the program exchange it while other programs leave it alone. Setting data
// replaces everything the clipboard held, as emptying and then setting does.
//
// What the clipboard offers is learnt when it changes hands, without waiting on the program
// that holds it: the Offers questions answer at once from what is known, so that enablers and
// idle work never wait. Only a read asks that program for the data; it waits a moment at most
// for a holder that has not yet told what it offers, and a holder that does not answer is
// told to the user ("does not answer; nothing was pasted"), the read then giving nothing.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vyn::Clipboard {

// The MIME type that stands for a registered format name.
std::string FormatMimeType(const std::string& formatName);

bool SetText(const std::string& text);
// False when the clipboard holds no text, or its holder did not answer.
bool GetText(std::string& text);
bool OffersText();

// Replaces the clipboard's contents with the bytes under the registered format.
bool SetData(const std::string& formatName, const std::vector<std::uint8_t>& bytes);
// The same with further MIME types beside it, each with its own bytes.
bool SetData(const std::string& formatName, const std::vector<std::uint8_t>& bytes,
             const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& alsoAs);
bool HasFormat(const std::string& formatName);
// False when the format is not offered or its holder did not answer; bytes are then left empty.
bool GetData(const std::string& formatName, std::vector<std::uint8_t>& bytes);

// The same for a MIME type as other programs name it.
bool Offers(const std::string& mimeType);
bool GetMimeData(const std::string& mimeType, std::vector<std::uint8_t>& bytes);
// The first of the types in order that the clipboard offers: which one was read, -1 for none.
int GetFirstOf(const std::vector<std::string>& mimeTypes, std::vector<std::uint8_t>& bytes);

void Clear();

// Waits, a moment at most, for a holder that took the clipboard a moment ago to tell what it
// offers, so that the Offers questions answer for it: a paste key typed just after another
// program copied finds what it copied. Returns at once when that is known, or the holder has had
// its moment since the change.
void AwaitOffers();

// The paste key, the menu and the middle button of every edit field read through here too;
// the application installs them.
void InstallEditPaste();

}  // namespace vyn::Clipboard
