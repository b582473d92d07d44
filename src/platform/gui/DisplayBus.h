#pragma once
#include <string>

namespace vyn {

// The accessibility bus a desktop names on the X display's root window, which the toolkit
// connects to on X, without asking whether it answers; empty when there is none, or the
// program will not run on X (its arguments and environment say which).
std::string AccessibilityBusOnDisplay(int argc, char** argv);

}  // namespace vyn
