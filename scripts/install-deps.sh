#!/usr/bin/env bash
# Installs the Debian packages the project needs, when any is missing. Run as root.
set -euo pipefail
packages=(
  g++ cmake ninja-build pkg-config mold
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  qt6-base-dev qt6-base-private-dev libgl-dev libcups2-dev
  libmuparser-dev libcminpack-dev
  fonts-liberation2 fonts-dejavu-core
  xvfb xauth xdotool x11-utils x11-xkb-utils openbox wmctrl poppler-utils xclip libxcb1-dev
  # xset: a journey turns on the X server's repeat of a key held down, as a desktop has it
  x11-xserver-utils
  libsm-dev libice-dev
  # dead keys and compose sequences typed while the input method's daemon does not answer
  libxkbcommon-dev
  ibus dbus dbus-x11 at-spi2-core iproute2
  cups-daemon cups-client cups-filters
  imagemagick
  locales
  clang libclang-rt-14-dev
  python3
  # gdb: a journey that fails keeps where each thread of the program stood, with the screen
  gdb
)
# python3: the export tests read the exported files back with Python's csv module, an RFC-4180
# reader this program did not write, as a laboratory system reads them.
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The bus library finds a bus through the display only on a machine with an id, as desktops
# have; a bare container may have none.
if [[ ! -s /etc/machine-id && ! -s /var/lib/dbus/machine-id ]]; then
  dbus-uuidgen --ensure || echo "warning: could not make a machine id" >&2
fi

# The number tests prove that reading and writing numbers ignores the process locale;
# they need one locale whose decimal separator is a comma.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  localedef -i de_DE -f UTF-8 de_DE.UTF-8 || echo "warning: could not generate de_DE.UTF-8" >&2
fi
