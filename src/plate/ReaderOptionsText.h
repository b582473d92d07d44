#pragma once
// The reader options text a method carries ("SHAKE 20 6", "SHAKE 10 1 STPW"): the whole numbers
// each reader family takes from it. The text travels in plate and method files, which another
// program or a hand may have written: "SHAKE 10 3.5" or "SHAKE 10x 3" must not shake for 10 s
// in the third way, nor for 10 s at all, without a word.
#include <string_view>

namespace vyn {

// Reads up to n whole numbers after the first occurrence of word, blanks before each; stops at
// a word that does not start with a digit (after its sign). Answers how many were read, or
// kCutOption when one of them is followed by more than blanks ("3.5", "10x", "10,5"): such a
// text gives no numbers. Numbers too long for any option saturate.
inline constexpr int kCutOption = -1;
int ScanOptionInts(std::string_view text, std::string_view word, int* out, int n);

// Whether the numbers after "SHAKE" read whole for every reader family (the longest takes three).
bool OptionNumbersWhole(std::string_view options);

}  // namespace vyn
