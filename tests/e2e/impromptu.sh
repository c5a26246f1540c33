#!/usr/bin/env bash
# The impromptu timer in the real program: "Impromptu" opens the control
# window and the display window beside the screen, both titled "Impromptu";
# Up three times shows 03:00, space starts the countdown from there, and
# Escape closes both windows and gives the main window its run buttons back.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" || exit 1

start_xvfb
fresh_profile

# A profile whose extended screen is enabled, so the display window is shown.
seed_profile "UPDATE settings SET settings_val='enable' WHERE settings='extend_screen'"

start_tavrin
main="$(wait_for_window "Tavrin" 60)" || fail "the main window did not appear"

# The keyboard way to "Impromptu": from the title entry past the time entry,
# the list and four buttons.
press_impromptu() {
    keys_to "$main" "$@" space
}

# changed_from CHECKSUM NAME: the control window's picture is no longer CHECKSUM.
changed_from() {
    [ "$(window_checksum "$control" "$E2E_TMP/$2.png")" != "$1" ]
}

press_impromptu Tab Tab Tab Tab Tab Tab Tab
wait_for_window "Impromptu" >/dev/null || fail "\"Impromptu\" opened no window"
wait_for_clock_windows "Impromptu"

zero="$(steady_checksum "$control" "$E2E_TMP/zero.png")" || fail "the control window never held still"
# The picture of 03:00 to compare with, reached another way: Up four times
# and Down once. Delete then sets the clock back to 00:00.
keys_to "$control" Up Up Up Up Down
poll 30 changed_from "$zero" reference || fail "Up changed nothing on the clock"
reference="$(steady_checksum "$control" "$E2E_TMP/reference.png")" || fail "the clock never held still after Up"
keys_to "$control" Delete
poll 30 changed_from "$reference" reset || fail "Delete did not set the clock back"
[ "$(steady_checksum "$control" "$E2E_TMP/reset.png")" = "$zero" ] || fail "Delete did not set the clock back to 00:00"

keys_to "$control" Up Up Up
poll 30 changed_from "$zero" three || fail "Up changed nothing on the clock"
three="$(steady_checksum "$control" "$E2E_TMP/three.png")" || fail "the clock never held still after Up"
[ "$three" = "$reference" ] ||
    fail "Up three times does not show 03:00: the clock differs from its picture after Up four times and Down once"

# The moment the countdown starts is caught by pausing it at once: both
# presses are queued before the first tick is due, so that tick finds the
# pause and the clock stays on the picture it started with.
keys_to "$control" space space
sleep 2  # past the first tick
started="$(steady_checksum "$control" "$E2E_TMP/started.png")" || fail "the paused clock never held still"
[ "$started" = "$three" ] || fail "the countdown did not start at 03:00 (or the pause did not hold it)"
# Resumed, it counts on.
keys_to "$control" space
poll 30 changed_from "$three" counted || fail "the clock did not count"

keys_to "$control" Escape
wait_for_no_window "Impromptu" || fail "Escape left an impromptu window open"

# Usable run buttons: the focus went back to the title entry when the buttons
# were disabled, and "Impromptu", reached from there again, opens the timer.
press_impromptu Tab Tab Tab Tab Tab Tab Tab
wait_for_window "Impromptu" >/dev/null || fail "the run buttons were not usable again"
kill -0 "$TAVRIN_PID" 2>/dev/null || fail "the program ended"
echo "impromptu: ok"
