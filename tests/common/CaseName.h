#pragma once
// The name of a case of a table of tests, made from the words that describe it: each word begins
// with a capital, everything but letters and digits is left out ("the frame's close box" gives
// TheFrameSCloseBox), as a test's name may hold nothing else.
#include <cctype>
#include <string>

namespace vyn::test {

inline std::string CaseName(const std::string& words)
{
    std::string name;
    bool wordStart = true;
    for (const char ch : words) {
        const bool alnum = std::isalnum(static_cast<unsigned char>(ch)) != 0;
        if (alnum) name += wordStart ? static_cast<char>(std::toupper(static_cast<unsigned char>(ch))) : ch;
        wordStart = !alnum;
    }
    return name;
}

}  // namespace vyn::test
