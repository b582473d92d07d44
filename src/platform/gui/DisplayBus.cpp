/*
 * Reads the accessibility bus address a desktop publishes as the AT_SPI_BUS string on the X root
 * window, over XCB. It first decides from QT_QPA_PLATFORM and a -platform or --platform argument
 * whether the program would run on X, and stops early when it would not or DISPLAY is unset. Any
 * failure gives an empty string, and without XCB the function always does.
 */
#include "platform/gui/DisplayBus.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#if VYN_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace vyn {

std::string AccessibilityBusOnDisplay(int argc, char** argv)
{
#if VYN_HAVE_XCB
    std::string platform;
    if (const char* p = std::getenv("QT_QPA_PLATFORM")) platform = p;
    // A later argument overrides the environment, and the i + 1 bound keeps the value's index in
    // range.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0) platform = argv[i + 1];
    // The platform may be a list tried in turn: X among them is enough to look.
    if (!platform.empty() && platform.find("xcb") == std::string::npos) return {};
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return {};
    int screen = 0;
    const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> conn(xcb_connect(nullptr, &screen), xcb_disconnect);
    if (!conn || xcb_connection_has_error(conn.get())) return {};
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(conn.get()));
    // Stepping past the last root leaves rem at zero.
    for (int i = 0; i < screen && it.rem; ++i) xcb_screen_next(&it);
    if (!it.rem) return {};
    const char name[] = "AT_SPI_BUS";
    // With only_if_exists set, an atom no one made is not created and comes back as NONE.
    const auto atomCookie = xcb_intern_atom(conn.get(), 1, sizeof name - 1, name);
    const std::unique_ptr<xcb_intern_atom_reply_t, void (*)(void*)> atom(xcb_intern_atom_reply(conn.get(), atomCookie, nullptr), std::free);
    if (!atom || atom->atom == XCB_ATOM_NONE) return {};
    // At most 1024 32-bit units (4096 bytes) are read, and the property is left in place.
    const auto cookie = xcb_get_property(conn.get(), 0, it.data->root, atom->atom, XCB_ATOM_STRING, 0, 1024);
    const std::unique_ptr<xcb_get_property_reply_t, void (*)(void*)> reply(xcb_get_property_reply(conn.get(), cookie, nullptr), std::free);
    // Only 8-bit data is read as text.
    if (!reply || reply->format != 8) return {};
    const auto* value = static_cast<const char*>(xcb_get_property_value(reply.get()));
    std::string address(value, static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
    // Some desktops end it with a zero byte.
    if (const std::size_t zero = address.find('\0'); zero != std::string::npos) address.resize(zero);
    return address;
#else
    (void)argc;
    (void)argv;
    return {};
#endif
}

}  // namespace vyn
