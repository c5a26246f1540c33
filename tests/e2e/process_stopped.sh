#!/usr/bin/env bash
# Both timers with the whole program stopped (kill -STOP, then kill -CONT)
# while they count down a minute. For a 5 s stop, idle and then under eight
# busy loops: the clock read from the control window after the stop shows the
# time that passed on the check's wall clock (within 1 s), and the schedule
# timer's record holds the time from the start to the close. With the sound of
# the last ten seconds on a sound server of the check's own: an 8 s stop over
# its first starts brings no burst of starts, at most one for the tick that
# runs after the stop and then one a second, the last on the tick due to show
# 00:01; an 8 s stop over the time-up moment brings no start at all after it,
# and the record counts the overrun from when it was due.
# Where no sound server can be started, the sound cases are skipped.
# labels: real-service
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" || exit 1

start_xvfb
fresh_profile
export HOME="$E2E_TMP/home"
mkdir -p "$HOME"
sound=yes
if ! { sound_can_run && start_sound_server "$E2E_TMP/pulse.log"; }; then
    skip_case_missing "the sound cases: $sound_missing"
    sound=""
fi
db="$LOCALAPPDATA/tavrin V2.0.0/tavrindb.db"
seed_profile "
    INSERT INTO tavrin(title, time) VALUES ('TALK', 1);
    UPDATE settings SET settings_val = 'Time Only - Fullscreen' WHERE settings = 'selected_labels';
    UPDATE settings SET settings_val = 'Tick Tock' WHERE settings = 'enable_sound';"
start_tavrin
# A failing check must not leave the program stopped: it would never end.
undo_at_exit kill -CONT "$TAVRIN_PID"
main="$(wait_for_window "Tavrin" 60 | head -n1)" || fail "the main window did not appear"
locate_main_window_controls "$main"

click_in "$main" $((ix + iw / 2)) $((iy + ih / 2))
control="$(wait_for_window "Impromptu" 60 | head -n1)" || fail "\"Impromptu\" opened no window"
learn_digits "$control"
keys_to "$control" Escape
wait_for_no_window "Impromptu" || fail "Escape left the impromptu timer open"

# start TIMER: starts a one-minute countdown on TIMER (Impromptu or Timer);
# $t0 is the wall clock just before the key press or click that starts it,
# $control its control window, $title the title of its windows.
one_minute() { [ "$(clock_of "$control" set)" = "01:00" ]; }
start() {
    title="$1"
    if [ "$1" = Impromptu ]; then
        click_in "$main" $((ix + iw / 2)) $((iy + ih / 2))
        control="$(wait_for_window "Impromptu" 60 | head -n1)" || fail "\"Impromptu\" opened no window"
        keys_to "$control" Up
        poll 60 one_minute >/dev/null || fail "the impromptu timer is not set to 01:00"
        xdotool windowfocus --sync "$control"
        t0="$(now)"
        xdotool key space
    else
        run_first_event_timed "$main"
        t0="$t_run"
    fi
}

# stop_program FROM FOR: stops the program FROM seconds after $t0 for FOR
# seconds; $stopped and $continued are the wall clock beside the two signals,
# in seconds after $t0.
stop_program() {
    sleep_until "$(calc "$t0 + $1")"
    kill -STOP "$TAVRIN_PID"
    stopped="$(calc "$(now) - $t0")"
    sleep_until "$(calc "$t0 + $1 + $2")"
    kill -CONT "$TAVRIN_PID"
    continued="$(calc "$(now) - $t0")"
}

# clock_follows_wall NAME AT: the control window's clock read AT seconds after
# $t0 shows the seconds that passed: never more gone than the wall clock saw
# from the start to after the picture, at most one fewer than it saw before it.
clock_follows_wall() {
    local ts te shown lowest highest window
    sleep_until "$(calc "$t0 + $2")"
    ts="$(now)"
    import -window "$control" "$E2E_TMP/clock.png"
    te="$(now)"
    shown="$(read_clock "$E2E_TMP/clock.png")"
    lowest=$((60 - $(calc "int($te - $t0)")))
    highest=$((60 - $(calc "int($ts - $t0)") + 1))
    window="$(printf '00:%02d..00:%02d' "$lowest" "$highest")"
    printf '%s: stopped %.2f to %.2f s, at %.2f s the clock shows %s (%s allowed)\n' "$1" "$stopped" "$continued" \
        "$(calc "$ts - $t0")" "$shown" "$window"
    case "$shown" in *\?*) fail "$1: the clock could not be read" ;; esac
    [ "$(seconds "$shown")" -ge "$lowest" ] && [ "$(seconds "$shown")" -le "$highest" ] ||
        fail "$1: after the stop the clock shows $shown, not the wall clock's $window"
}

# close_at NAME AT: Escape in the control window AT seconds after $t0; $closed
# is the wall clock beside it, in seconds after $t0.
close_at() {
    sleep_until "$(calc "$t0 + $2")"
    xdotool windowfocus --sync "$control"
    closed="$(calc "$(now) - $t0")"
    xdotool key Escape
    wait_for_no_window "$title" || fail "$1: Escape left the timer open"
}

# record_follows_wall NAME [EXTRA]: the newest analysis record holds the time
# from the start to the close by the wall clock (and, with EXTRA, an overrun of
# EXTRA seconds), each within 1 s.
records=0
record_follows_wall() {
    local used extra
    records=$((records + 1))
    wait_for_store "$db" "SELECT count(*) FROM analysis" "$records " 60
    IFS='|' read -r used extra < <(sqlite3 "$db" "SELECT time_used, extra_time FROM analysis ORDER BY id DESC LIMIT 1")
    printf '%s: the record holds %s s used, %s s extra; the wall clock saw %.2f s\n' "$1" "$used" "$extra" "$closed"
    [ "$(calc "$used - $closed <= 1 && $closed - $used <= 1")" = 1 ] ||
        fail "$1: the record holds $used s used, the event ran $closed s"
    [ -z "${2:-}" ] || [ "$(calc "$extra - ($2) <= 1 && ($2) - $extra <= 1")" = 1 ] ||
        fail "$1: the record holds $extra s of overrun, $(calc "$2") s by the wall clock"
}

# ---- a 5 s stop 4.5 s into the countdown, idle and under load ----
stopped_for_five() {
    local load="$1" timer
    for timer in Impromptu Timer; do
        start "$timer"
        stop_program 4.5 5
        clock_follows_wall "$timer, $load" 12.5
        close_at "$timer, $load" 18.5
        [ "$timer" = Impromptu ] || record_follows_wall "$timer, $load"
    done
}
stopped_for_five idle
busy=()
for i in 1 2 3 4 5 6 7 8; do
    (while :; do :; done) &
    busy+=($!)
    E2E_PIDS+=($!)
done
stopped_for_five "eight busy loops"
for pid in "${busy[@]}"; do kill "$pid"; done

# ---- the last ten seconds' sound with the program stopped through part of it ----
# heard_around_stop NAME: the starts of "Tick Tock" recorded from 44 to 70 s
# after $t0 (in $E2E_TMP/starts) against the stop from $stopped to $continued:
# none while stopped; before the stop one a second from the tick due at 50 s;
# after it, while the countdown has seconds left, the first within 2.5 s of the
# stop's end, then one a second, the last on the tick due at 59 s, and no more
# than one more than the seconds due; once it has none left, none.
heard_around_stop() {
    awk -v name="$1" -v t0="$t0" -v stop="$stopped" -v cont="$continued" '
        function check(list, n, what,   i, gap) {
            for (i = 2; i <= n; i++) {
                gap = (list[i] - list[i - 1]) * 1000
                if (gap > 1400 || (gap < 600 && !(what == "after" && i == 2)))
                    { printf "%s: start %d %s the stop came %.0f ms after the one before\n", name, i, what, gap; bad = 1 }
            }
        }
        { t = $1 - t0; heard = heard sprintf(" %.3f", t)
          if (t < stop + 0.2) before[++nb] = t; else if (t > cont - 0.2) after[++na] = t; else { during++ } }
        END {
            printf "%s: stopped %.2f to %.2f s; starts heard at (s after the start):%s\n", name, stop, cont, heard
            if (during) { printf "%s: %d starts while the program was stopped\n", name, during; bad = 1 }
            if (stop > 50.5 && (nb == 0 || before[1] < 49.5 || before[1] > 52.5))
                { printf "%s: the first start before the stop is not on the tick due at 50 s\n", name; bad = 1 }
            check(before, nb, "before")
            if (cont < 59) {
                if (na == 0 || after[1] > cont + 2.5)
                    { printf "%s: no start within 2.5 s after the stop\n", name; bad = 1 }
                else if (after[na] < 58.5 || after[na] > 61.5)
                    { printf "%s: the last start came at %.3f s, not on the tick due at 59 s\n", name, after[na]; bad = 1 }
                if (na > 1 + 59 - int(cont))
                    { printf "%s: %d starts after the stop, for %d seconds due\n", name, na, 59 - int(cont); bad = 1 }
                check(after, na, "after")
            } else if (na > 0) { printf "%s: %d starts after the time was up\n", name, na; bad = 1 }
            exit bad
        }' "$E2E_TMP/starts" || fail "$1: the last seconds were not heard as the wall clock has them"
}

# sound_case TIMER STOP_FROM NAME: a one-minute countdown with an 8 s stop
# from STOP_FROM s, heard, and closed 70.5 s after its start.
sound_case() {
    local recording
    start "$1"
    sleep_until "$(calc "$t0 + 44")"
    "$FINDER" "$SINK.monitor" 26 "$(sound_clip tick_tock)" >"$E2E_TMP/starts" &
    recording=$!
    stop_program "$2" 8
    wait "$recording" || fail "$3: nothing recorded"
    heard_around_stop "$3"
    close_at "$3" 70.5
    [ "$1" = Impromptu ] || record_follows_wall "$3" "$closed - 60"
}
if [ -n "$sound" ]; then
    sound_case Impromptu 47.5 "Impromptu, sound starts in the stop"
    sound_case Timer 55.5 "Timer, time up in the stop"
fi
kill -0 "$TAVRIN_PID" 2>/dev/null || fail "the program ended"
end_check process_stopped
