# Shared by scripts/run and scripts/test: installs what is missing and builds.
set -euo pipefail

TAVRIN_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# Debian packages needed to build and run the program.
BUILD_PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-multimedia-dev qt6-qpa-plugins libqt6multimedia6
                libsqlite3-dev libx11-dev libpulse-dev gstreamer1.0-plugins-base gstreamer1.0-plugins-good fonts-liberation2)
# Further packages the tests need: clang-format for the house rules, a display
# server, a bus and a notification server, the desktop's accessibility bus and a
# client of it, a sound server, python3 for the misbehaving buses, the tools
# that look at what the program did (strace among them) or stop it at a moment
# of its start (gdb), the cross compiler
# and Wine that build and run the Windows side of the platform layer, the
# toolkit's Wayland platform with a compositor that runs without a screen, and
# a screen reader with its speech server, which listen to the keys.
TEST_PACKAGES=(clang-format xvfb xauth x11-utils xdotool imagemagick dbus dbus-daemon at-spi2-core python3-pyatspi gir1.2-atspi-2.0
               pulseaudio pulseaudio-utils sox sqlite3 strace gdb dunst python3 mingw-w64 g++-mingw-w64-x86-64 wine wine64
               qt6-wayland weston orca speech-dispatcher)

ensure_packages() {
    local missing=()
    local package
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$package")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# build_preset NAME: configures and builds one CMake preset. The build
# re-runs the configure step itself when a CMakeLists.txt changed, so the
# preset is configured only for a new build folder, a changed CMakePresets.json
# or a folder made by another generator. TAVRIN_JOBS caps the parallel jobs.
build_preset() {
    local preset="$1" dir="$TAVRIN_ROOT/build/$1" fresh=()
    if [ -f "$dir/CMakeCache.txt" ] && ! grep -q '^CMAKE_GENERATOR:INTERNAL=Ninja$' "$dir/CMakeCache.txt"; then
        fresh=(--fresh)
    fi
    if [ ${#fresh[@]} -gt 0 ] || [ ! -f "$dir/build.ninja" ] || [ "$TAVRIN_ROOT/CMakePresets.json" -nt "$dir/CMakeCache.txt" ]; then
        (cd "$TAVRIN_ROOT" && cmake --preset "$preset" "${fresh[@]}" >/dev/null)
    fi
    (cd "$TAVRIN_ROOT" && cmake --build --preset "$preset" -j"${TAVRIN_JOBS:-$(nproc)}")
}

# require_display: succeeds where the program has a display to show its
# windows on: an X display (DISPLAY) or a Wayland compositor (WAYLAND_DISPLAY,
# a socket in XDG_RUNTIME_DIR or an absolute path, that exists). Elsewhere it
# says there is none and how to run the program under a virtual display.
require_display() {
    [ -z "${DISPLAY:-}" ] || return 0
    local socket="${WAYLAND_DISPLAY:-}"
    if [ -n "$socket" ]; then
        [ "${socket:0:1}" = / ] || socket="${XDG_RUNTIME_DIR:-}/$socket"
        [ ! -S "$socket" ] || return 0
    fi
    echo "There is no display here, so Tavrin cannot show its windows." >&2
    [ -z "${WAYLAND_DISPLAY:-}" ] || echo "(DISPLAY is empty, and WAYLAND_DISPLAY names no socket: $socket)" >&2
    echo "Run it under a virtual display instead:" >&2
    echo "    xvfb-run -a -s '-screen 0 1920x1080x24' bash scripts/run" >&2
    return 1
}
