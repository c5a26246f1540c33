#!/usr/bin/env bash
# The schedule timer in the real program: "Run Schedule" on a three-event list
# opens the control window and the display window, both titled "Timer", the
# display one at (screen width, 0) with the screen's size; Escape closes both
# and gives the run buttons back.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" || exit 1

start_xvfb
fresh_profile

# A per-user database with three events and the extended screen on.
seed_profile "
    INSERT INTO tavrin(title, time) VALUES ('WELCOME ADDRESS', 5), ('SERMON', 30), ('CLOSING PRAYER', 2);
    UPDATE settings SET settings_val = 'enable' WHERE settings = 'extend_screen';"

start_tavrin
main="$(wait_for_window "Tavrin" 60)" || fail "the main window did not appear"
main="$(echo "$main" | head -n1)"

locate_main_window_controls "$main"

click_in "$main" $((row_x + row_w / 2)) $((row_y + 4))
click_in "$main" $((bx + bw / 2)) $((by + bh / 2))

wait_for_window "Timer" >/dev/null || fail "no timer window after \"Run Schedule\""
wait_for_clock_windows "Timer"

# A picture of the control window for the record (TIMER_SHOT keeps it).
import -window "$control" "$E2E_TMP/timer.png"
[ -z "${TIMER_SHOT:-}" ] || cp "$E2E_TMP/timer.png" "$TIMER_SHOT"

keys_to "$control" Escape
wait_for_no_window "Timer" || fail "the timer windows are still there after Escape"
# Hidden at once, and then gone altogether.
no_timer_window_left() { [ -z "$(xdotool search --name '^Timer$' 2>/dev/null || true)" ]; }
poll 30 no_timer_window_left || fail "a timer window still exists after Escape"

# The run buttons are usable again: the same selection starts a new run.
click_in "$main" $((bx + bw / 2)) $((by + bh / 2))
wait_for_window "Timer" >/dev/null || fail "\"Run Schedule\" did not act after the timer closed"
kill -0 "$TAVRIN_PID" || fail "the program ended"
echo "timer: ok"
