#!/usr/bin/env bash
# The real program on a healthy session bus of the check's own, with the
# desktop's accessibility bus running and switched on: an accessibility client
# finds the program with its main window and the "Add Event" button, as it
# finds a plain toolkit program started beside it.
# labels: real-service
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" || exit 1

launcher=""
for candidate in /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher; do
    [ -x "$candidate" ] && launcher="$candidate" && break
done
[ -n "$launcher" ] || skip_missing "at-spi-bus-launcher is not installed (at-spi2-core)"
command -v dbus-daemon >/dev/null || skip_missing "dbus-daemon is not installed"
# The system's own python3, which the packages extend.
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null ||
    skip_missing "pyatspi is not importable by /usr/bin/python3 (python3-pyatspi, gir1.2-atspi-2.0)"
plain="$TAVRIN_BUILD_DIR/tools/plain_window"
[ -x "$plain" ] || fail "the plain toolkit program $plain was not built"
find_app() {
    /usr/bin/python3 "$TAVRIN_SOURCE_DIR/tests/tools/atspi_find.py" "$@" 2>"$E2E_TMP/client.err"
}

start_xvfb
fresh_profile
dbus-daemon --session --nofork --nopidfile --print-address=1 >"$E2E_TMP/address" 2>"$E2E_TMP/daemon.log" &
E2E_PIDS+=($!)
poll 30 test -s "$E2E_TMP/address" >/dev/null ||
    skip_missing "no session bus daemon could be started: $(cat "$E2E_TMP/daemon.log")"
DBUS_SESSION_BUS_ADDRESS="$(head -n1 "$E2E_TMP/address")"
export DBUS_SESSION_BUS_ADDRESS
"$launcher" --launch-immediately >"$E2E_TMP/launcher.log" 2>&1 &
E2E_PIDS+=($!)
# Once the launcher owns its name, the desktop's accessibility goes on.
switch_on() {
    dbus-send --session --dest=org.a11y.Bus --print-reply /org/a11y/bus org.freedesktop.DBus.Properties.Set \
        string:org.a11y.Status string:IsEnabled variant:boolean:true
}
poll 60 switch_on >/dev/null || fail "the accessibility bus did not come up: $(cat "$E2E_TMP/launcher.log")"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

"$plain" >"$E2E_TMP/plain.log" 2>&1 &
E2E_PIDS+=($!)
start_tavrin
wait_for_window "Plain Window" 60 >/dev/null || fail "the plain program shows no window"
wait_for_window "Tavrin" 60 >/dev/null || fail "no main window"

poll 60 find_app "Plain Window" "Plain Button" >/dev/null ||
    fail "the client does not find the plain program either, so the accessibility bus does not work here:" \
        "$(cat "$E2E_TMP/client.err")"
echo "plain program: found"
app="$(poll 60 find_app "Tavrin" "Add Event")" ||
    fail "the client finds the plain program but not the main window with \"Add Event\": $(cat "$E2E_TMP/client.err")"
echo "program: found as \"$app\", main window with \"Add Event\""
