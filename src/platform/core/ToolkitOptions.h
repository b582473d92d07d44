#pragma once
// The window toolkit's own command-line options (-display, -session, -style, ...): the toolkit
// takes them from the command line, and the program never reads them as names of its files.
#include <string>

namespace vyn {

// How many arguments from argv[i] on are one of the toolkit's own options, its value included:
// 0 when argv[i] is none. An option that wants a value and is the last argument is one alone.
int ToolkitOptionLength(int argc, char** argv, int i);
// The session the desktop restarts the program in (the value of -session); empty for none.
std::string SessionArgument(int argc, char** argv);

}  // namespace vyn
