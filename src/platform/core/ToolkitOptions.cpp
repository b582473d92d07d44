#include "platform/core/ToolkitOptions.h"

#include <cstring>
#include <string_view>

namespace vyn {

namespace {

struct Option {
    std::string_view name;
    bool value;  // the next argument is the option's value
};

// The options the toolkit on X takes, with one dash or two: the platform's, the X connection's,
// the widgets' and the session's.
constexpr Option kOptions[] = {
    {"display", true},         {"session", true},      {"platform", true},      {"platformpluginpath", true},
    {"platformtheme", true},   {"plugin", true},       {"style", true},         {"stylesheet", true},
    {"name", true},            {"title", true},        {"geometry", true},      {"icon", true},
    {"qwindowgeometry", true}, {"qwindowtitle", true}, {"qwindowicon", true},   {"visual", true},
    {"qmljsdebugger", true},   {"reverse", false},     {"nograb", false},       {"dograb", false},
    {"widgetcount", false},    {"testability", false}, {"qdevel", false},
};
// Also taken with their value after "=".
constexpr std::string_view kJoined[] = {"style=", "stylesheet=", "qmljsdebugger="};

std::string_view OptionName(const char* arg)
{
    if (!arg || arg[0] != '-') return {};
    return std::string_view(arg + (arg[1] == '-' ? 2 : 1));
}

}  // namespace

int ToolkitOptionLength(int argc, char** argv, int i)
{
    if (i <= 0 || i >= argc) return 0;
    const std::string_view name = OptionName(argv[i]);
    if (name.empty()) return 0;
    for (const Option& o : kOptions)
        if (name == o.name) return o.value && i + 1 < argc ? 2 : 1;
    for (const std::string_view j : kJoined)
        if (name.substr(0, j.size()) == j) return 1;
    return 0;
}

std::string SessionArgument(int argc, char** argv)
{
    for (int i = 1; i < argc;) {
        const int n = ToolkitOptionLength(argc, argv, i);
        if (n == 2 && OptionName(argv[i]) == "session") return argv[i + 1] ? argv[i + 1] : "";
        i += n ? n : 1;
    }
    return {};
}

}  // namespace vyn
