/*
 * Serves the compiled string table: a binary search finds an entry by id, and the getters copy it
 * into a shared buffer, a caller's buffer or a std::string, cutting with CutUtf8 so that no UTF-8
 * character is split. A small formatter fills each "%s" in turn. FormatResString runs an entry
 * through it into a second shared buffer, so its result survives a later GetResString but not
 * another FormatResString.
 */
#include "platform/core/StringTable.h"

#include <algorithm>
#include <cstring>

#include "platform/core/ResStrings.h"
#include "platform/core/Utf8Text.h"

namespace vyn {

namespace {
char gResText[1024];
char gResFmtText[256];

}  // namespace

const char* FindResString(int id)
{
    const res::StringEntry* begin = res::kStringTable;
    const res::StringEntry* end = res::kStringTable + res::kStringCount;
    // lower_bound needs kStringTable sorted by ascending id; a missing id lands on the next larger
    // id or on end, hence the equality check.
    auto it = std::lower_bound(begin, end, static_cast<long>(id),
                               [](const res::StringEntry& e, long key) { return e.id < key; });
    return (it != end && it->id == id) ? it->text : nullptr;
}

// Without '\n', find gives npos and substr(0, npos) is the whole entry.
std::string StatusHintPart(const std::string& entry) { return entry.substr(0, entry.find('\n')); }

std::string ToolTipPart(const std::string& entry)
{
    const std::size_t nl = entry.find('\n');
    return nl == std::string::npos ? entry : entry.substr(nl + 1);
}

std::string CutUtf8(const std::string& text, std::size_t maxBytes) { return FittingText(text, ByteLimit(maxBytes)); }

int CopyTextToBuffer(const std::string& text, char* buffer, int size)
{
    if (!buffer || size <= 0) return 0;
    // size - 1 leaves room for the terminator; size 1 copies nothing and writes only '\0'.
    const std::string cut = CutUtf8(text, static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, cut.data(), cut.size());
    buffer[cut.size()] = '\0';
    return static_cast<int>(cut.size());
}

const char* GetResString(int id)
{
    const char* t = FindResString(id);
    CopyTextToBuffer(t ? t : "", gResText, sizeof gResText);
    return gResText;
}

char* GetResStringBuf(int id, char* buffer, int size)
{
    if (!buffer || size <= 0) return buffer;
    const char* t = FindResString(id);
    CopyTextToBuffer(t ? t : "", buffer, size);
    return buffer;
}

std::string GetResStringStd(int id)
{
    const char* t = FindResString(id);
    return t ? t : "";
}

std::string FormatWithArgs(const char* pattern, std::initializer_list<const char*> args)
{
    std::string out;
    auto next = args.begin();
    for (const char* p = pattern; *p; ++p) {
        if (*p != '%') {
            out += *p;
            continue;
        }
        if (p[1] == '%') {
            out += '%';
            ++p;
        } else if (p[1] == 's') {
            // A "%s" without an argument of its own stays empty.
            if (next != args.end()) {
                // A null argument still uses up its place but adds nothing.
                out += *next ? *next : "";
                ++next;
            }
            ++p;
        } else {
            // Any other character after '%' is copied on the next pass, so "%d" stays "%d" and a
            // trailing '%' stays too.
            out += '%';
        }
    }
    return out;
}

std::string FormatWithArg(const char* pattern, const char* arg) { return FormatWithArgs(pattern, {arg}); }

const char* FormatResString(int id, const char* arg)
{
    const char* t = FindResString(id);
    // The pattern is cut to 255 bytes before formatting, and the result is cut again to 255 by
    // CopyTextToBuffer.
    std::string pattern = CutUtf8(t ? t : "", 255);
    CopyTextToBuffer(FormatWithArg(pattern.c_str(), arg), gResFmtText, sizeof gResFmtText);
    return gResFmtText;
}

}  // namespace vyn
