#!/usr/bin/env bash
# The sound of the last seconds, heard from the real program on a real sound
# server: each program runs on a display, a profile and a PulseAudio server of
# its own, whose null sink (norewinds=1, so its monitor keeps every sound that
# played) is recorded and searched for the starts of the chosen sound.
# - A one-minute impromptu countdown and a one-minute schedule event with
#   "Tick Tock" and "Last 10 Seconds": ten starts each, on the ticks that show
#   00:10 to 00:01, every one heard once from its beginning, in order, one
#   second apart; then both again while eight busy loops load the machine.
# - "Clock Chime" with "Last 5 Seconds": each start cuts the ringing chime off
#   and is heard from its own beginning.
# - The Settings window's preview of a chosen sound is heard once, soon after
#   the choice.
# Only what holds on any machine is checked, each once: "one second apart" is
# 1000 +- 400 ms and "soon" is within seconds. How late a start comes after
# its tick, and the preview after the choice, is measured by
# bench/sound_latency. Where no sound server can be started, the check is
# skipped (skip_missing).
# labels: real-service
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" || exit 1

sound_can_run || skip_missing "$sound_missing"

# setup NAME SQL [schedule]: a display, profile, sound server and running
# program for NAME (with "schedule": its first row selected and "Run Schedule"
# found, at bx by bw bh); `use NAME` later puts its environment in place.
setup() {
    local name="$1" sql="$2"
    rm -f "$E2E_TMP/displayfd"
    start_xvfb
    fresh_profile
    export LOCALAPPDATA="$E2E_TMP/$name/appdata" XDG_RUNTIME_DIR="$E2E_TMP/$name/runtime" HOME="$E2E_TMP/$name/home"
    mkdir -p "$LOCALAPPDATA" "$XDG_RUNTIME_DIR" "$HOME"
    chmod 700 "$XDG_RUNTIME_DIR"
    start_sound_server "$E2E_TMP/$name/pulse.log" || skip_missing "$sound_missing"
    seed_profile "UPDATE settings SET settings_val = 'disable' WHERE settings = 'extend_screen'; $sql"
    start_tavrin
    main="$(wait_for_window "Tavrin" 30)" || fail "$name: the main window did not appear"
    main="$(echo "$main" | head -n1)"
    bx=0 by=0 bw=0 bh=0
    if [ "${3:-}" = schedule ]; then
        locate_main_window_controls "$main"
        click_in "$main" $((row_x + row_w / 2)) $((row_y + 4))
    fi
    declare -p DISPLAY LOCALAPPDATA XDG_RUNTIME_DIR HOME main bx by bw bh | sed 's/^declare -x /declare -gx /; s/^declare -- /declare -g /' \
        >"$E2E_TMP/$name/env"
}

use() {
    # shellcheck disable=SC1090
    source "$E2E_TMP/$1/env"
}

# heard_in_the_last_seconds NAME STARTED CLIP COUNT: records the monitor over
# the sound window of a one-minute countdown whose tick 0 ran at STARTED and
# fails unless CLIP starts COUNT times from its beginning, on the ticks of the
# last COUNT seconds (the first start 60 - COUNT seconds after tick 0, with
# half a second before and two and a half after allowed: a first tick armed a
# second after the start, and a busy machine), each start 1000 +- 400 ms after
# the one before.
heard_in_the_last_seconds() {
    local name="$1" started="$2" clip="$3" count="$4" found
    found="$E2E_TMP/$name/starts.$RANDOM"
    sleep_until "$(awk -v s="$started" -v c="$count" 'BEGIN { printf "%.3f", s + 60 - c - 5 }')"
    "$FINDER" "$SINK.monitor" $((count + 12)) "$clip" >"$found" || fail "$name: nothing recorded"
    awk -v name="$name" -v started="$started" -v count="$count" '
        { t[NR] = $1 }
        END {
            line = ""
            for (i = 1; i <= NR; i++) line = line sprintf(" %.3f", t[i] - started)
            if (NR != count) { printf "%s: %d starts heard, %d expected, at (s after tick 0):%s\n", name, NR, count, line; exit 1 }
            first = t[1] - started
            if (first < 60 - count - 0.5 || first > 60 - count + 2.5) { printf "%s: the first start came %.3f s after tick 0, not on the tick that shows 00:%02d\n", name, first, count; exit 1 }
            gaps = ""; bad = ""
            for (i = 2; i <= NR; i++) {
                gap = (t[i] - t[i - 1]) * 1000
                gaps = gaps sprintf(" %.0f", gap)
                if (gap < 600 || gap > 1400) bad = bad sprintf(" start %d came %.0f ms after start %d;", i, gap, i - 1)
            }
            printf "%s: %d starts, the first %.3f s after tick 0; ms between starts:%s\n", name, NR, first, gaps
            if (bad != "") { printf "%s: not one a second:%s\n", name, bad; exit 1 }
        }' "$found" || fail "$name: the starts were not heard as they should be"
}

# hear_and_close NAME STARTED CLIP COUNT CONTROL TITLE: hears the countdown
# out, then closes the timer whose control window is CONTROL with Escape.
hear_and_close() {
    heard_in_the_last_seconds "$1" "$2" "$3" "$4"
    keys_to "$5" Escape
    wait_for_no_window "$6" 10 || fail "$1: Escape left the timer open"
}

# run_impromptu NAME CLIP COUNT: one minute on the impromptu timer.
run_impromptu() {
    local name="$1" control started
    use "$name"
    # The keyboard way to "Impromptu": seven steps from the title entry, where
    # the focus also goes back when the run buttons are disabled.
    keys_to "$main" Tab Tab Tab Tab Tab Tab Tab space
    control="$(wait_for_window "Impromptu" 30)" || fail "$name: \"Impromptu\" opened no window"
    control="$(echo "$control" | head -n1)"
    sleep 0.5
    keys_to "$control" Up
    sleep 0.5
    xdotool windowfocus --sync "$control"
    started="$(now)"
    xdotool key space
    hear_and_close "$name" "$started" "$2" "$3" "$control" "Impromptu"
}

# run_schedule NAME CLIP COUNT: the one-minute event on the schedule timer.
run_schedule() {
    local name="$1" control started
    use "$name"
    xdotool mousemove --window "$main" $((bx + bw / 2)) $((by + bh / 2))
    sleep 0.3
    started="$(now)"
    xdotool click 1
    control="$(wait_for_window "Timer" 30)" || fail "$name: \"Run Schedule\" opened no timer"
    control="$(echo "$control" | head -n1)"
    hear_and_close "$name" "$started" "$2" "$3" "$control" "Timer"
}

# Runs the commands given as "NAME FUNCTION ARGS..." lines side by side and
# fails when one of them failed.
side_by_side() {
    local pids=() line pid failed=0
    while read -r line; do
        [ -n "$line" ] || continue
        # shellcheck disable=SC2086
        (trap - EXIT; set -- $line; name="$1"; shift; "$@" >"$E2E_TMP/$name/out" 2>&1) &
        pids+=($!)
    done
    for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
    cat "$E2E_TMP"/*/out
    rm -f "$E2E_TMP"/*/out
    [ "$failed" -eq 0 ] || fail "a sound was not heard as it should be"
}

tick_tock="$(sound_clip tick_tock)"
chime="$(sound_clip clock_chime)"
one_minute="INSERT INTO tavrin(title, time) VALUES ('TALK', 1);"
setup quick "UPDATE settings SET settings_val = 'Tick Tock' WHERE settings = 'enable_sound';"
setup stage "$one_minute UPDATE settings SET settings_val = 'Tick Tock' WHERE settings = 'enable_sound';" schedule
setup chime "$one_minute UPDATE settings SET settings_val = 'Clock Chime' WHERE settings = 'enable_sound';
             UPDATE settings SET settings_val = 'Last 5 Seconds' WHERE settings = 'sound_begins';" schedule

side_by_side <<EOF
quick run_impromptu quick $tick_tock 10
stage run_schedule stage $tick_tock 10
chime run_schedule chime $chime 5
EOF

# The same with eight busy loops on the machine.
busy=()
for i in $(seq 1 8); do
    (while :; do :; done) &
    busy+=($!)
    E2E_PIDS+=($!)
done
side_by_side <<EOF
quick run_impromptu quick $tick_tock 10
stage run_schedule stage $tick_tock 10
EOF
for pid in "${busy[@]}"; do kill "$pid"; done

# The preview: the sound list, seven steps from the colour button, opened with
# Down and moved from "Tick Tock" down to "Ticking Clock", which Return
# chooses and plays at once.
use quick
keys_to "$main" alt+s
settings="$(wait_for_window "Settings" 30)" || fail "Settings did not open"
settings="$(echo "$settings" | head -n1)"
keys_to "$settings" Tab Tab Tab Tab Tab Tab Tab
# The recording is long enough for a slow focus and key press to land in it.
"$FINDER" "$SINK.monitor" 20 "$(sound_clip ticking_clock)" >"$E2E_TMP/preview" &
recording=$!
sleep 1.5
xdotool windowfocus --sync "$settings"
xdotool key Down Down
chosen="$(now)"
xdotool key Return
wait "$recording" || fail "the preview was not recorded"
stored="$(sqlite3 "$LOCALAPPDATA/tavrin V2.0.0/tavrindb.db" "SELECT settings_val FROM settings WHERE settings = 'enable_sound'")"
[ "$stored" = "Ticking Clock" ] || fail "the chosen sound was not stored: \"$stored\" is"
[ "$(wc -l <"$E2E_TMP/preview")" -eq 1 ] || fail "the preview was heard $(wc -l <"$E2E_TMP/preview") times"
read -r heard _ <"$E2E_TMP/preview"
delay="$(awk -v h="$heard" -v c="$chosen" 'BEGIN { printf "%.0f", (h - c) * 1000 }')"
# Soon after the choice, and after it: not a sound from before. The frames of
# the recording are put on the wall clock within a few milliseconds (the
# recorder's own latency), so a start heard up to 50 ms "before" the choice is
# the choice's; a sound from before it would lie seconds back.
[ "$delay" -ge -50 ] && [ "$delay" -le 5000 ] || fail "the preview was heard $delay ms after the choice"
echo "sound: ok"
