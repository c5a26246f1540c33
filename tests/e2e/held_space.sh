#!/usr/bin/env bash
# One press of space is one action however long it is held, with the X
# server's own key repeat: the impromptu timer set to 03:00 and started by
# space held for 3 s counts on without a pause and without losing a second
# (five runs), and the schedule timer's pause key held for 3 s pauses once.
# The clock is read from the window's picture, digit by digit, against the
# digits the impromptu timer shows while its minutes are set.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" || exit 1

start_xvfb
fresh_profile
seed_profile "
    INSERT INTO tavrin(title, time) VALUES ('TALK', 3);
    UPDATE settings SET settings_val = 'Time Only - Fullscreen' WHERE settings = 'selected_labels';"

start_tavrin
main="$(wait_for_window "Tavrin" 60 | head -n1)" || fail "the main window did not appear"
locate_main_window_controls "$main"

set_to_three() { set_to="$(clock_of "$control" set)" && [ "$set_to" = "03:00" ]; }

# ---- the digits, from the impromptu timer's setting phase: 0d:00 shows d second ----
click_in "$main" $((ix + iw / 2)) $((iy + ih / 2))
control="$(wait_for_window "Impromptu" 60 | head -n1)" || fail "\"Impromptu\" opened no window"
learn_digits "$control"

# ---- five runs of the impromptu timer, each started by space held for 3 s ----
printf '%-4s %-7s %-8s %-13s %s\n' run set elapsed window shown
for run in 1 2 3 4 5; do
    keys_to "$control" Delete Up Up Up
    set_to=""
    poll 60 set_to_three >/dev/null || fail "run $run: the clock is set to $set_to, not 03:00"
    xdotool windowfocus --sync "$control"
    t0="$(now)"
    xdotool keydown space
    sleep 3
    xdotool keyup space
    # Ten seconds after the press, measured on the wall clock.
    sleep "$(calc "($t0 + 10 - $(now) > 0) ? $t0 + 10 - $(now) : 0")"
    ts="$(now)"
    import -window "$control" "$E2E_TMP/run.png"
    te="$(now)"
    shown="$(read_clock "$E2E_TMP/run.png")"
    # Never more seconds gone than the wall clock saw from before the press
    # to after the picture; at most one second fewer than it saw before the
    # picture (the press and the ticks may come late, a tick never early).
    lowest=$((180 - $(calc "int($te - $t0)")))
    highest=$((180 - $(calc "int($ts - $t0)") + 1))
    window="$(printf '%02d:%02d..%02d:%02d' $((lowest / 60)) $((lowest % 60)) $((highest / 60)) $((highest % 60)))"
    printf '%-4s %-7s %-8.2f %-13s %s\n' "$run" "$set_to" "$(calc "$ts - $t0")" "$window" "$shown"
    case "$shown" in *\?*) fail "run $run: the clock could not be read (picture $E2E_TMP/run.png)" ;; esac
    value="$(seconds "$shown")"
    [ "$value" -ge "$lowest" ] && [ "$value" -le "$highest" ] ||
        fail "run $run: 10 s after space was held the clock shows $shown, outside $window"
done
keys_to "$control" Escape
wait_for_no_window "Impromptu" || fail "Escape left the impromptu timer open"

# ---- the schedule timer: space held for 3 s pauses once ----
click_in "$main" $((row_x + row_w / 2)) $((row_y + row_h / 2))
t_run="$(now)"
click_in "$main" $((bx + bw / 2)) $((by + bh / 2))
control="$(wait_for_window "Timer" 60 | head -n1)" || fail "no timer window after \"Run Schedule\""
xdotool windowfocus --sync "$control"
xdotool keydown space
t1="$(now)"
sleep 3
xdotool keyup space
paused="$(clock_of "$control" paused)"
sleep 2
still="$(clock_of "$control" still)"
# Paused at the press: at most the seconds from the click to the press gone,
# with one more for a press that came late.
lowest=$((180 - $(calc "int($t1 - $t_run)") - 1))
printf 'schedule timer: paused at %s, 2 s later %s, lowest allowed %02d:%02d\n' "$paused" "$still" \
    $((lowest / 60)) $((lowest % 60))
[ "$paused" = "$still" ] || fail "the schedule timer runs after space was held (shows $paused, then $still)"
[ "$(seconds "$paused")" -ge "$lowest" ] && [ "$(seconds "$paused")" -le 180 ] ||
    fail "the schedule timer paused at $paused: seconds were lost to the held key"
keys_to "$control" Escape
wait_for_no_window "Timer" || fail "Escape left the timer open"
kill -0 "$TAVRIN_PID" 2>/dev/null || fail "the program ended"
echo "held space: ok"
