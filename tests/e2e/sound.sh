#!/usr/bin/env bash
# The sound of the last seconds, heard from the real program on a real sound
# server: each program runs on a display, a profile and a PulseAudio server of
# its own, whose null sink (norewinds=1, so its monitor keeps every sound that
# played) is recorded and searched for the starts of the chosen sound.
# - A one-minute impromptu countdown and a one-minute schedule event with
#   "Tick Tock" and "Last 10 Seconds": ten starts each, on the ticks that show
#   00:10 to 00:01, every one heard from its beginning, one second apart, none
#   more than 100 ms behind the most punctual one; then both again while eight
#   busy loops load the machine.
# - "Clock Chime" with "Last 5 Seconds": each start cuts the ringing chime off
#   and is heard from its own beginning.
# - The Settings window's preview of a chosen sound is heard within 150 ms.
# Where no sound server can be started, the check says so and is skipped.
# labels: real-service
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" || exit 1

skip() {
    echo "SKIPPED: $*"
    exit 77
}

for tool in pulseaudio pactl parec sox; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
done
finder="$TAVRIN_BUILD_DIR/tools/sound_starts"
[ -x "$finder" ] || fail "the sound finder $finder is not built"
sink=tavrin_test

# clip NAME: the first 200 ms of a program sound, raw, as the finder wants it.
clip() {
    local raw="$E2E_TMP/$1.raw"
    [ -f "$raw" ] || sox "$TAVRIN_PROGRAM_DIR/sound_files/$1.wav" -t raw -r 44100 -e signed -b 16 -c 1 "$raw" \
        trim 0 0.2
    echo "$raw"
}

# setup NAME SQL [schedule]: a display, profile, sound server and running
# program for NAME (with "schedule": its first row selected and "Run Schedule"
# found, at bx by bw bh); `use NAME` later puts its environment in place.
setup() {
    local name="$1" sql="$2" i
    rm -f "$E2E_TMP/displayfd"
    start_xvfb
    fresh_profile
    export LOCALAPPDATA="$E2E_TMP/$name/appdata" XDG_RUNTIME_DIR="$E2E_TMP/$name/runtime" HOME="$E2E_TMP/$name/home"
    mkdir -p "$LOCALAPPDATA" "$XDG_RUNTIME_DIR" "$HOME"
    chmod 700 "$XDG_RUNTIME_DIR"
    unset PULSE_SERVER
    pulseaudio --daemonize=no --use-pid-file=no --exit-idle-time=-1 --disallow-exit -n \
        --load="module-null-sink sink_name=$sink norewinds=1" --load=module-native-protocol-unix \
        >"$E2E_TMP/$name/pulse.log" 2>&1 &
    E2E_PIDS+=($!)
    for i in $(seq 1 100); do
        pactl info >/dev/null 2>&1 && break
        kill -0 "${E2E_PIDS[-1]}" 2>/dev/null || skip "no sound server can be started: $(tail -n 3 "$E2E_TMP/$name/pulse.log")"
        sleep 0.2
    done
    pactl info >/dev/null 2>&1 || skip "the sound server does not answer"
    pactl set-default-sink "$sink" || fail "the null sink was not loaded"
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

now() { date +%s.%N; }

# sleep_until SECONDS: waits for that moment of the wall clock.
sleep_until() {
    local left
    left="$(awk -v t="$1" -v n="$(now)" 'BEGIN { d = t - n; print (d > 0 ? d : 0) }')"
    sleep "$left"
}

# heard_in_the_last_seconds NAME STARTED CLIP COUNT: records the monitor over
# the sound window of a one-minute countdown whose tick 0 ran at STARTED and
# checks that CLIP starts COUNT times from its beginning, on the ticks of the
# last COUNT seconds (tick 60 - COUNT on; one more second is allowed for a
# first tick armed a second after the start), one second apart: fails when
# not, and returns 2 when a start came more than 100 ms behind the most
# punctual one (which a tick that the busy machine held up also does).
heard_in_the_last_seconds() {
    local name="$1" started="$2" clip="$3" count="$4" found status=0
    found="$E2E_TMP/$name/starts.$RANDOM"
    sleep_until "$(awk -v s="$started" -v c="$count" 'BEGIN { printf "%.3f", s + 60 - c - 5 }')"
    "$finder" "$sink.monitor" $((count + 12)) "$clip" >"$found" || fail "$name: nothing recorded"
    awk -v name="$name" -v started="$started" -v count="$count" '
        { t[NR] = $1; c[NR] = $2 }
        END {
            if (NR != count) { printf "%s: %d starts heard, %d expected:", name, NR, count; for (i = 1; i <= NR; i++) printf " %.3f", t[i] - started; print ""; exit 1 }
            grid = 1e18
            for (i = 1; i <= NR; i++) if (t[i] - (i - 1) < grid) grid = t[i] - (i - 1)
            first = grid - started
            if (first < 60 - count - 0.3 || first > 60 - count + 1.7) { printf "%s: the first start came %.3f s after tick 0\n", name, first; exit 1 }
            worst = 0; line = ""
            for (i = 1; i <= NR; i++) { late = t[i] - (i - 1) - grid; if (late > worst) worst = late; line = line sprintf(" %+.0f", late * 1000) }
            printf "%s: %d starts, the first %.3f s after tick 0; ms behind the most punctual:%s\n", name, NR, first, line
            if (worst > 0.100) { printf "%s: a start %.0f ms late\n", name, worst * 1000; exit 2 }
        }' "$found" || status=$?
    [ "$status" -ne 1 ] || fail "$name: the starts were not all heard ($(tr '\n' ' ' <"$found"))"
    return "$status"
}

# hear_and_close NAME STARTED CLIP COUNT CONTROL TITLE: hears the countdown
# out, then closes the timer whose control window is CONTROL with Escape;
# returns what the hearing found.
hear_and_close() {
    local status=0
    heard_in_the_last_seconds "$1" "$2" "$3" "$4" || status=$?
    keys_to "$5" Escape
    wait_for_no_window "$6" 10 || fail "$1: Escape left the timer open"
    return "$status"
}

# attempts FUNCTION NAME CLIP COUNT: runs the countdown again, up to three
# times in all, while its only fault is a late start.
attempts() {
    local attempt
    for attempt in 1 2 3; do
        "$@" && return 0
        echo "$2: attempt $attempt had a late start"
    done
    fail "$2: a start was late in every attempt"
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

tick_tock="$(clip tick_tock)"
chime="$(clip clock_chime)"
one_minute="INSERT INTO tavrin(title, time) VALUES ('TALK', 1);"
setup quick "UPDATE settings SET settings_val = 'Tick Tock' WHERE settings = 'enable_sound';"
setup stage "$one_minute UPDATE settings SET settings_val = 'Tick Tock' WHERE settings = 'enable_sound';" schedule
setup chime "$one_minute UPDATE settings SET settings_val = 'Clock Chime' WHERE settings = 'enable_sound';
             UPDATE settings SET settings_val = 'Last 5 Seconds' WHERE settings = 'sound_begins';" schedule

side_by_side <<EOF
quick attempts run_impromptu quick $tick_tock 10
stage attempts run_schedule stage $tick_tock 10
chime attempts run_schedule chime $chime 5
EOF

# The same with eight busy loops on the machine.
busy=()
for i in $(seq 1 8); do
    (while :; do :; done) &
    busy+=($!)
    E2E_PIDS+=($!)
done
side_by_side <<EOF
quick attempts run_impromptu quick $tick_tock 10
stage attempts run_schedule stage $tick_tock 10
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
"$finder" "$sink.monitor" 20 "$(clip ticking_clock)" >"$E2E_TMP/preview" &
recording=$!
sleep 1.5
xdotool windowfocus --sync "$settings"
xdotool key Down Down
chosen="$(now)"
xdotool key Return
wait "$recording" || fail "the preview was not recorded"
[ "$(wc -l <"$E2E_TMP/preview")" -eq 1 ] || fail "the preview was heard $(wc -l <"$E2E_TMP/preview") times"
read -r heard _ <"$E2E_TMP/preview"
delay="$(awk -v h="$heard" -v c="$chosen" 'BEGIN { printf "%.0f", (h - c) * 1000 }')"
echo "preview heard $delay ms after the choice"
[ "$delay" -ge 0 ] && [ "$delay" -le 150 ] || fail "the preview was heard $delay ms after the choice"
[ "$(sqlite3 "$LOCALAPPDATA/tavrin V2.0.0/tavrindb.db" "SELECT settings_val FROM settings WHERE settings = 'enable_sound'")" = \
    "Ticking Clock" ] || fail "the chosen sound was not stored"
echo "sound: ok"
