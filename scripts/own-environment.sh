# Sourced by the test scripts: the tests run in an environment of their own, whatever session
# starts them. Nothing of the caller's print server, input method, buses, session manager,
# locale, time zone, display or folders reaches them (each test program sets the same again,
# for a run without these scripts). HOME becomes a new empty folder, removed when the script
# that sourced this ends.
for var in $(compgen -e); do
  case "$var" in
    CUPS_*|IPP_PORT|PRINTER|LPDEST|QT_*|XMODIFIERS|GTK_*|CLUTTER_IM_MODULE|SDL_IM_MODULE|IBUS_*|DBUS_*_BUS_ADDRESS|\
    AT_SPI_*|NO_AT_BRIDGE|SESSION_MANAGER|DESKTOP_SESSION|GNOME_*|KDE_*|DISPLAY|WAYLAND_DISPLAY|XAUTHORITY|XCOMPOSE*|\
    XKB_*|LANG|LANGUAGE|LOCPATH|LC_*|TZ|TZDIR|XDG_*|VYN_*|TMPDIR|MAIL)
      unset "$var" ;;
  esac
done
own_home=$(mktemp -d /tmp/vyn-test-run.XXXXXX)
trap 'rm -rf "$own_home"' EXIT
export LANG=C.UTF-8 TZ=UTC TMPDIR=/tmp HOME="$own_home"
export QT_QPA_PLATFORM=offscreen
