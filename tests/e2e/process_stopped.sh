#!/usr/bin/env bash
# Both timers with the whole program stopped (kill -STOP, then kill -CONT)
# while they count down a minute. For a 5 s stop, idle and then under eight
# busy loops: the first clock the control window shows after the stop holds
# the time that passed since the start, and the schedule timer's record holds
# the time from the start to the close. With the sound of the last ten
# seconds on a sound server of the check's own: an 8 s stop over its first
# starts brings no burst of starts, one for the tick that runs after the stop
# and then one a second, the last on the tick due to show 00:01; an 8 s stop
# over the time-up moment brings no start at all after it, and the record
# counts the overrun from when it was due.
# Each of these is measured against what the program was seen to do, so that
# a program merely slow to handle a key or a tick passes, and a clock, record
# or sound seconds off the wall clock fails: the start lies between the key
# press or click and the first picture of a clock that has moved on, the
# close between Escape and the sight of the windows gone, and the tick that
# runs first after the stop after kill -CONT.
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

# The countdown's own moments on the wall clock (seconds since the epoch), as
# the check can bound them from what it saw: $start_lo and $start_hi around
# the start, the moment from which the clock shows 01:00; $stop_at after the
# stop's signal and $cont_at before the signal that ends it; $close_lo and
# $close_hi around the moment the program handles Escape. $t0 is $start_lo, the
# origin of the times printed.

# snap_clock: a picture of the control window, $snap_ts and $snap_te the wall
# clock before and after it was taken, $snap_shown the clock it shows (MM:SS,
# "?" for a digit that could not be read, none where no clock is drawn).
snap_clock() {
    snap_ts="$(now)"
    import -window "$control" "$E2E_TMP/clock.miff"
    snap_te="$(now)"
    snap_shown="$(read_clock "$E2E_TMP/clock.miff")"
}

# clock_below LIMIT: pictures one after the other, as fast as the machine
# allows, until one shows a clock below LIMIT seconds; 60 s at most.
clock_below() {
    local deadline=$((SECONDS + 60))
    while [ "$SECONDS" -lt "$deadline" ]; do
        snap_clock
        # A picture taken before the clock was drawn, or with a digit unread, tells nothing.
        case "$snap_shown" in [0-9][0-9]:[0-9][0-9]) ;; *) continue ;; esac
        [ "$(seconds "$snap_shown")" -ge "$1" ] || return 0
    done
    return 1
}

# start TIMER: starts a one-minute countdown on TIMER (Impromptu or Timer),
# $control its control window and $title the title of its windows, and bounds
# its start: after the key press or click, and, as the clock shows 01:00 from
# the start and a value V only from 60 - V s after it, no later than 60 - V s
# before the end of the first picture that shows one below 01:00.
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
    start_lo="$t0"
    clock_below 60 || fail "$1: the clock never went on from 01:00"
    start_hi="$(calc "$snap_te - (60 - $(seconds "$snap_shown"))")"
    printf '%s: the clock shows %s at %.2f s; it started from 0 to %.2f s\n' "$1" "$snap_shown" \
        "$(calc "$snap_te - $t0")" "$(calc "$start_hi - $t0")"
    [ "$(calc "($start_hi >= $start_lo)")" = 1 ] ||
        fail "$1: the clock shows $snap_shown $(calc "$snap_te - $t0") s after the key press: it runs ahead of the wall clock"
}

# stop_program FROM FOR: stops the program FROM seconds after $t0, or at once
# where the start took longer to be seen, for FOR seconds; $stopped and
# $continued are $stop_at and $cont_at after $t0.
stop_program() {
    sleep_until "$(calc "$t0 + $1")"
    kill -STOP "$TAVRIN_PID"
    stop_at="$(now)"
    sleep_until "$(calc "$stop_at + $2")"
    cont_at="$(now)"
    kill -CONT "$TAVRIN_PID"
    stopped="$(calc "$stop_at - $t0")"
    continued="$(calc "$cont_at - $t0")"
}

# clock_after_stop NAME: the first clock the control window shows that the
# program counted after the stop, in $after_shown (the end of its picture in
# $after_te), holds the seconds that passed: the tick that counted it ran after
# kill -CONT and before the picture ended, so never more gone than from the
# earliest start to the picture's end, never less than from the latest start
# to kill -CONT. A clock drawn before the stop but shown only after it shows
# at least as much as was left when the stop came, and is passed over.
clock_after_stop() {
    local before lowest highest window
    before=$((60 - $(calc "int($stop_at - $start_lo)")))
    clock_below "$before" || fail "$1: the clock never went on after the stop"
    lowest=$((60 - $(calc "int($snap_te - $start_lo)")))
    highest=$((60 - $(calc "int($cont_at - $start_hi)")))
    window="$(printf '00:%02d..00:%02d' "$lowest" "$highest")"
    after_shown="$(seconds "$snap_shown")"
    after_te="$snap_te"
    printf '%s: stopped %.2f to %.2f s, the clock shows %s first after it, at %.2f s (%s allowed)\n' "$1" \
        "$stopped" "$continued" "$snap_shown" "$(calc "$snap_te - $t0")" "$window"
    [ "$after_shown" -ge "$lowest" ] && [ "$after_shown" -le "$highest" ] ||
        fail "$1: after the stop the clock shows $snap_shown, not the $window that passed"
}

# close_at NAME AT: Escape in the control window AT seconds after $t0, and the
# timer's windows gone; $closed is $close_lo after $t0.
close_at() {
    sleep_until "$(calc "$t0 + $2")"
    xdotool windowfocus --sync "$control"
    close_lo="$(now)"
    xdotool key Escape
    wait_for_no_window "$title" 60 || fail "$1: Escape left the timer open"
    close_hi="$(now)"
    closed="$(calc "$close_lo - $t0")"
}

# record_follows_wall NAME [OVERRUN]: the newest analysis record holds the
# seconds from the start to the close, counted as the clock counts them (the
# start's second is the first): from the latest start to Escape, at least,
# from the earliest start to the windows gone, at most; with OVERRUN, its
# overrun is the same less the event's 60 s.
records=0
record_follows_wall() {
    local used extra lowest highest
    records=$((records + 1))
    wait_for_store "$db" "SELECT count(*) FROM analysis" "$records " 60
    IFS='|' read -r used extra < <(sqlite3 "$db" "SELECT time_used, extra_time FROM analysis ORDER BY id DESC LIMIT 1")
    lowest="$(calc "int($close_lo - $start_hi) + 1")"
    highest="$(calc "int($close_hi - $start_lo) + 1")"
    printf '%s: the record holds %s s used, %s s extra; Escape at %.2f s, the windows gone at %.2f s: %s..%s s used\n' \
        "$1" "$used" "$extra" "$closed" "$(calc "$close_hi - $t0")" "$lowest" "$highest"
    [ "$used" -ge "$lowest" ] && [ "$used" -le "$highest" ] ||
        fail "$1: the record holds $used s used, the event ran $lowest..$highest s"
    [ -z "${2:-}" ] || { [ "$extra" -ge $((lowest - 60)) ] && [ "$extra" -le $((highest - 60)) ]; } ||
        fail "$1: the record holds $extra s of overrun, the event ran $((lowest - 60))..$((highest - 60)) s over"
}

# ---- a 5 s stop 4.5 s into the countdown, idle and under load ----
stopped_for_five() {
    local load="$1" timer
    for timer in Impromptu Timer; do
        start "$timer"
        stop_program 4.5 5
        clock_after_stop "$timer, $load"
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
# heard_around_stop NAME [SEEN]: the starts of "Tick Tock" recorded from 44 to
# 70 s after $t0 (in $E2E_TMP/starts) against the stop: none while stopped.
# Each other start is the sound of one tick, the tick due K s after the start
# (K from 50, showing 00:10, to 59, showing 00:01), which runs from its due
# moment until the next is due (a tick later than that stands for both): so
# its start lies from the earliest start + K s (less 0.5 s for the recording's
# timing) to the latest start + K + 1 s (and 0.5 s for the sound's way
# through the server). Before the stop, the ticks from 50 s on, one start
# each, at least those due to have run before the stop. After it, with SEEN
# the end of a picture of a clock counted after the stop: the tick that runs
# first after it, late, ran after kill -CONT and by SEEN (and by its own
# start), and it and each tick after it to the one due at 59 s, while the
# clock shows 00:10 or less, gives one start; without SEEN the stop lasted
# past the time-up moment, and no start comes after it.
heard_around_stop() {
    awk -v name="$1" -v t0="$t0" -v lo="$start_lo" -v hi="$start_hi" -v stop="$stop_at" -v cont="$cont_at" \
        -v seen="${2:-}" '
        function window(t, k, what, i) {
            if (t < lo + k - 0.5 || t > hi + k + 1.5)
                { printf "%s: start %d %s the stop, at %.3f s, is not on the tick due at %d s (%.3f..%.3f s)\n",
                    name, i, what, t - t0, k, lo + k - 0.5 - t0, hi + k + 1.5 - t0; bad = 1 }
        }
        { t = $1; heard = heard sprintf(" %.3f", t - t0)
          if (t < stop + 0.2) before[++nb] = t; else if (t > cont - 0.2) after[++na] = t; else { during++ } }
        END {
            printf "%s: started by %.2f s, stopped %.2f to %.2f s; starts heard at (s after the key press):%s\n",
                name, hi - t0, stop - t0, cont - t0, heard
            if (during) { printf "%s: %d starts while the program was stopped\n", name, during; bad = 1 }
            for (i = 1; i <= nb; i++) window(before[i], 49 + i, "before", i)
            for (k = 50; k <= 59 && hi + k + 1 <= stop; k++) due++
            if (nb < due) { printf "%s: %d starts before the stop, for %d ticks due by then\n", name, nb, due; bad = 1 }
            if (seen != "") {
                ran_by = na > 0 && after[1] + 0.5 < seen ? after[1] + 0.5 : seen
                most = 60 - int(cont - hi); least = 60 - int(ran_by - lo)
                most = most > 10 ? 10 : most < 0 ? 0 : most; least = least > 10 ? 10 : least < 0 ? 0 : least
                if (na < least || na > most)
                    { printf "%s: %d starts after the stop, for %d..%d ticks left from the one that ran first after it\n",
                        name, na, least, most; bad = 1 }
                if (na > 0 && after[1] > seen + 0.5)
                    { printf "%s: the first start after the stop came at %.3f s, later than a clock counted after it was seen (%.3f s)\n",
                        name, after[1] - t0, seen - t0; bad = 1 }
                for (i = 2; i <= na; i++) window(after[i], 59 - na + i, "after", i)
            } else if (cont < hi + 60) {
                printf "%s: the stop ended %.2f s after the start, before the time-up moment\n", name, cont - hi; bad = 1
            } else if (na > 0) { printf "%s: %d starts after the time was up\n", name, na; bad = 1 }
            exit bad
        }' "$E2E_TMP/starts" || fail "$1: the last seconds were not heard as the clock has them"
}

# sound_case TIMER STOP_FROM NAME: a one-minute countdown with an 8 s stop
# from STOP_FROM s, heard, and closed 70.5 s after its start; where the stop
# ends before the clock's last second, the first clock after it is read too.
sound_case() {
    local recording
    start "$1"
    sleep_until "$(calc "$t0 + 44")"
    "$FINDER" "$SINK.monitor" 26 "$(sound_clip tick_tock)" >"$E2E_TMP/starts" &
    recording=$!
    stop_program "$2" 8
    if [ "$(calc "($cont_at < $start_lo + 59)")" = 1 ]; then
        clock_after_stop "$3"
        wait "$recording" || fail "$3: nothing recorded"
        heard_around_stop "$3" "$after_te"
    else
        wait "$recording" || fail "$3: nothing recorded"
        heard_around_stop "$3"
    fi
    close_at "$3" 70.5
    [ "$1" = Impromptu ] || record_follows_wall "$3" overrun
}
if [ -n "$sound" ]; then
    sound_case Impromptu 47.5 "Impromptu, sound starts in the stop"
    sound_case Timer 55.5 "Timer, time up in the stop"
fi
kill -0 "$TAVRIN_PID" 2>/dev/null || fail "the program ended"
end_check process_stopped
