#!/usr/bin/env bash
# The program's end on a session bus that stalls after the start-up: a real
# bus daemon behind a relay (platform/testing/bus_proxy.py) that passes every
# connection until the check tells it to stall, with the toolkit's own
# connection made. Then a time-up with the main window in front sends a
# notification, whose connection stalls (during the authentication, or after
# it), either at once or after one connection that passes; File > Exit, No,
# Yes must end the program with status 0 within 2 s of Yes, with no complaint
# of the bus library, and leave nothing of it on the bus. The bus is reached
# by its path as the relay bound it, through a symlink, with a doubled slash,
# and through a runtime folder written with a closing slash. Each case runs
# three times, the third while 8 busy loops load the machine; the cases of a
# round run side by side, each on a display of its own, and end one by one.
# labels: real-service
# run-alone: it loads the machine on purpose (sixteen programs, then eight
# busy loops), which no other check should share
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" || exit 1

command -v python3 >/dev/null || skip_missing "python3 is not installed (it plays the relay)"
command -v dbus-daemon >/dev/null || skip_missing "dbus-daemon is not installed"
RELAY="${TAVRIN_SOURCE_DIR:?set by CTest}/platform/testing/bus_proxy.py"
# The longest the end may take after the last Yes.
END_BOUND=2

# relay_has DIR PATTERN: the relay's log holds a line matching PATTERN.
relay_has() { grep -qE "$2" "$1/relay.log" 2>/dev/null; }
accepted_count() {
    local n=0
    [ ! -f "$1/relay.log" ] || n="$(grep -c '^accepted ' "$1/relay.log")" || true
    echo "$n"
}
at_least_accepted() { [ "$(accepted_count "$1")" -ge "$2" ]; }

# run_case DIR NAME HOW PASS PATH: one run, in a subshell of its own with its
# own display, bus, relay and profile; "NAME: ..." on success in DIR/result.
run_case() {
    local dir="$1" name="$2" how="$3" pass="$4" path="$5"
    E2E_TMP="$dir"
    E2E_PIDS=()
    trap 'for p in "${E2E_PIDS[@]}"; do kill "$p" 2>/dev/null || true; done' EXIT
    start_xvfb
    export LOCALAPPDATA="$dir/appdata" XDG_RUNTIME_DIR="$dir/runtime" QT_QPA_PLATFORM=xcb
    mkdir -p "$LOCALAPPDATA" "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"

    setsid dbus-daemon --session --nofork --nopidfile --print-address=1 >"$dir/address" 2>"$dir/daemon.log" &
    E2E_PIDS+=($!)
    poll 60 test -s "$dir/address" >/dev/null || fail "$name: no session bus daemon: $(cat "$dir/daemon.log")"
    local socket="$dir/bus"
    [ "$path" != runtime-slash ] || socket="$XDG_RUNTIME_DIR/bus"
    python3 "$RELAY" "$socket" "$(head -n1 "$dir/address")" "$dir/relay.log" stall-when "$dir/stall" \
        "$how" "$pass" 2>"$dir/relay.err" &
    E2E_PIDS+=($!)
    poll 60 test -S "$socket" >/dev/null || fail "$name: the relay made no socket: $(cat "$dir/relay.err")"
    case "$path" in
        bound) export DBUS_SESSION_BUS_ADDRESS="unix:path=$socket" ;;
        symlink)
            ln -s "$socket" "$dir/link"
            export DBUS_SESSION_BUS_ADDRESS="unix:path=$dir/link"
            ;;
        doubled-slash) export DBUS_SESSION_BUS_ADDRESS="unix:path=$dir//bus" ;;
        runtime-slash)
            unset DBUS_SESSION_BUS_ADDRESS
            export XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR/"
            ;;
    esac

    seed_profile "
        INSERT INTO tavrin(title, time) VALUES ('Q&A', 1);
        UPDATE settings SET settings_val = 'disable' WHERE settings = 'extend_screen';
        UPDATE settings SET settings_val = 'No' WHERE settings = 'flash_time_up';"
    start_tavrin
    local main control
    main="$(wait_for_window "Tavrin" 90)" || fail "$name: no main window"
    main="$(echo "$main" | head -n1)"
    # The start-up's probe and the toolkit's own connection pass.
    poll 60 at_least_accepted "$dir" 2 >/dev/null ||
        fail "$name: the toolkit made no connection of its own to the bus ($(accepted_count "$dir") in all)"
    control="$(run_first_event "$main")" || fail "$name: no timer window after \"Run Schedule\""
    focus_window "$main" || fail "$name: the main window could not be given the focus"
    touch "$dir/stall"

    # The time-up's notification: PASS connections pass, the next one stalls.
    local first stalled
    first="$(poll 180 awk '/^triggered / { print $2; found = 1 } END { exit !found }' "$dir/relay.log")" ||
        fail "$name: no notification was tried at the time-up"
    stalled=$((first + pass))
    if [ "$pass" -eq 0 ]; then
        poll 60 relay_has "$dir" "^held $stalled\$" >/dev/null || fail "$name: the notification's connection did not stall"
    else
        poll 60 relay_has "$dir" "^closed $first\$" >/dev/null || fail "$name: the connection that passes did not end"
        # One that comes right after it stalls: the end is asked while it does.
        poll 10 relay_has "$dir" "^held $stalled\$" >/dev/null || true
    fi

    # One end at a time: the cases' programs must not all end in the same
    # moment and make the load that the bound is measured under.
    local turn
    exec {turn}>"$E2E_TMP/../exit-turn"
    flock "$turn"
    keys_to "$main" alt+f e || fail "$name: File > Exit could not be pressed"
    local box t_yes t_end status=0
    box="$(box_of "$TAVRIN_PID" Save 60)" || fail "$name: Exit asked no \"Save\" question"
    keys_to "$box" n || fail "$name: No could not be pressed in the \"Save\" question"
    box="$(box_of "$TAVRIN_PID" Close 60)" || fail "$name: Exit asked no \"Close\" question"
    focus_window "$box" || fail "$name: the \"Close\" question could not be given the focus"
    # From the moment the key is with the display (xdotool's own start is the
    # check's, not the program's) to the moment the shell reaps the program,
    # read from the shell's own clock; a watchdog ends a program that hangs.
    xdotool key y || fail "$name: Yes could not be pressed in the \"Close\" question"
    t_yes="$EPOCHREALTIME"
    local watchdog
    (
        trap 'kill "$nap" 2>/dev/null; exit 0' TERM
        sleep 60 &
        nap=$!
        wait "$nap" || true
        kill -KILL "$TAVRIN_PID" 2>/dev/null || true
    ) &
    watchdog=$!
    wait "$TAVRIN_PID" || status=$?
    t_end="$EPOCHREALTIME"
    kill "$watchdog" 2>/dev/null || true
    wait "$watchdog" 2>/dev/null || true
    flock -u "$turn"
    local took
    took="$(calc "$t_end - $t_yes")"
    awk -v t="$took" 'BEGIN { exit !(t < 60) }' || fail "$name: the program had not ended 60 s after Yes"
    [ "$status" -eq 0 ] || fail "$name: exit status $status, $took s after Yes"
    awk -v t="$took" -v b="$END_BOUND" 'BEGIN { exit !(t < b) }' ||
        fail "$name: the program ended $took s after Yes, not within $END_BOUND s"
    ! grep -i 'dbus' "$dir"/tavrin-*.log >"$dir/complaints" ||
        fail "$name: a complaint of the bus library: $(cat "$dir/complaints")"
    # Nothing the program started still holds a connection to the bus.
    local pid
    for pid in $(awk '/^accepted / && $2 >= '"$first"' { print $3 }' "$dir/relay.log"); do
        poll 30 process_ended "$pid" >/dev/null || fail "$name: process $pid still holds the bus after the end"
    done
    echo "$name: status 0, ended $took s after Yes" >"$dir/result"
}

# Case | how the notification's connection stalls | connections that pass first | how the bus is reached.
CASES="$(
    for path in bound symlink doubled-slash runtime-slash; do
        for how in after-auth during-auth; do
            for pass in 0 1; do echo "$path.$how.pass$pass|$how|$pass|$path"; done
        done
    done
)"

# round N [LOAD]: every case side by side, under LOAD busy loops; a case that
# failed sets ROUNDS_FAILED. A round is called as a plain command, never as a
# condition: there a failing step would not end its case (errexit is ignored
# in all that a condition runs, the cases' subshells too).
ROUNDS_FAILED=0
round() {
    local number="$1" load="${2:-0}" i pids=() loops=() name how pass path
    for ((i = 0; i < load; i++)); do
        (while :; do :; done) &
        loops+=($!)
        E2E_PIDS+=($!)
    done
    while IFS='|' read -r name how pass path; do
        mkdir -p "$E2E_TMP/$number/$name"
        (run_case "$E2E_TMP/$number/$name" "$name" "$how" "$pass" "$path") >"$E2E_TMP/$number/$name/out" 2>&1 &
        pids+=("$!:$name")
    done <<<"$CASES"
    local entry status out
    for entry in "${pids[@]}"; do
        status=0
        wait "${entry%%:*}" || status=$?
        out="$E2E_TMP/$number/${entry#*:}/out"
        if [ "$status" -eq 0 ]; then
            echo "round $number (load $load): $(cat "$E2E_TMP/$number/${entry#*:}/result")"
        else
            # A case killed from outside says nothing itself: its status says it.
            echo "round $number (load $load): ${entry#*:} FAILED with status $status$([ "$status" -le 128 ] ||
                echo " (signal $((status - 128)))"):" >&2
            if [ -s "$out" ]; then sed 's/^/    /' "$out" >&2; else echo "    (the case printed nothing)" >&2; fi
            ROUNDS_FAILED=1
        fi
    done
    for i in "${loops[@]}"; do kill "$i" 2>/dev/null || true; done
}

round 1
round 2
round 3 8
[ "$ROUNDS_FAILED" -eq 0 ] || fail "the end was not prompt and clean on a stalled bus in every case"
echo "bus stalled at the end: ok"
