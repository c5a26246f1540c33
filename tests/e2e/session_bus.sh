#!/usr/bin/env bash
# The real program with a session bus that misbehaves: a socket of the check's
# own that accepts connections and never answers, on a unix path or a tcp port,
# a real bus daemon stopped with SIGSTOP, and a real bus daemon behind a relay
# that passes Hello and nothing after it. Each start still gives the main
# window, the start-up's probe alone reaching the bus (the toolkit is kept off
# it), and on the silent socket the probe gives up by its own limit. A list
# whose first entry is a socket that is not there and whose second a working
# bus gives the main window and the toolkit on the bus. A timer run on the
# silent socket reaches its time-up, tries the notification (the socket sees
# its connection after the start-up's probe) and goes on ticking.
# labels: real-service
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" || exit 1

command -v python3 >/dev/null || skip_missing "python3 is not installed (it plays the silent bus)"
command -v dbus-daemon >/dev/null || skip_missing "dbus-daemon is not installed"

start_xvfb

# silent_bus DIR [tcp]: a socket DIR/bus or, with tcp, a tcp port of
# 127.0.0.1 that accepts and never answers; each connection it accepts adds a
# line "accepted TIME" to DIR/accepted, and "closed TIME" once its client has
# hung up (TIME in seconds, of one clock).
silent_bus() {
    local where="$1/bus"
    [ "${2:-}" != tcp ] || where="tcp:$1/port"
    python3 -c '
import os, socket, sys, threading, time
def note(line):
    with open(sys.argv[2], "a") as log:
        log.write("%s %.3f\n" % (line, time.monotonic()))
def watch(client):
    while client.recv(4096):
        pass
    note("closed")
tcp = sys.argv[1].startswith("tcp:")
s = socket.socket(socket.AF_INET if tcp else socket.AF_UNIX)
s.bind(("127.0.0.1", 0) if tcp else sys.argv[1])
s.listen(64)
if tcp:
    with open(sys.argv[1][4:] + ".new", "w") as out:
        out.write("%d\n" % s.getsockname()[1])
    os.rename(sys.argv[1][4:] + ".new", sys.argv[1][4:])
held = []
while True:
    client, _ = s.accept()
    held.append(client)
    note("accepted")
    threading.Thread(target=watch, args=(client,), daemon=True).start()
' "$where" "$1/accepted" &
    E2E_PIDS+=($!)
    if [ "${2:-}" = tcp ]; then
        poll 30 test -s "$1/port" >/dev/null || fail "the silent tcp bus did not listen"
        export DBUS_SESSION_BUS_ADDRESS="tcp:host=127.0.0.1,port=$(cat "$1/port")"
    else
        poll 30 test -S "$1/bus" >/dev/null || fail "the silent bus socket did not appear"
        export DBUS_SESSION_BUS_ADDRESS="unix:path=$1/bus"
    fi
}

silent_tcp_bus() { silent_bus "$1" tcp; }

# stopped_bus DIR: a real session bus daemon, stopped (continued at the end,
# so that it can be ended).
stopped_bus() {
    local address=""
    # In a session of its own: when a group loses its last process whose parent
    # is outside it (a run whose starting shell has ended), the system
    # continues every stopped process of the group, the whole run's here.
    setsid dbus-daemon --session --nofork --nopidfile --print-address=1 >"$1/address" 2>"$1/daemon.log" &
    local pid=$!
    E2E_PIDS+=("$pid")
    undo_at_exit kill -CONT "$pid"
    poll 30 test -s "$1/address" >/dev/null || skip_missing "no session bus daemon could be started: $(cat "$1/daemon.log")"
    address="$(head -n1 "$1/address")"
    kill -STOP "$pid"
    export DBUS_SESSION_BUS_ADDRESS="$address"
}

# relayed_bus DIR MODE: a real session bus daemon behind a relay at DIR/bus
# that misbehaves as MODE of platform/testing/bus_proxy.py says; DIR/accepted
# gets a line "accepted ..." for each connection.
relayed_bus() {
    setsid dbus-daemon --session --nofork --nopidfile --print-address=1 >"$1/address" 2>"$1/daemon.log" &
    E2E_PIDS+=($!)
    poll 30 test -s "$1/address" >/dev/null || skip_missing "no session bus daemon could be started: $(cat "$1/daemon.log")"
    python3 "$TAVRIN_SOURCE_DIR/platform/testing/bus_proxy.py" "$1/bus" "$(head -n1 "$1/address")" "$1/accepted" \
        "$2" 2>"$1/relay.log" &
    E2E_PIDS+=($!)
    poll 30 test -S "$1/bus" >/dev/null || fail "the relay made no socket: $(cat "$1/relay.log")"
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$1/bus"
}

# hello_bus DIR: the relay passes the authentication and the client's first
# call (Hello), and nothing the client sends after it.
hello_bus() { relayed_bus "$1" stall-after-hello; }

# missing_first_bus DIR: a list whose first entry is a socket that is not
# there, and whose second a relay that passes everything.
missing_first_bus() {
    relayed_bus "$1" pass
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$1/none;$DBUS_SESSION_BUS_ADDRESS"
}

# connections DIR: how many connections the bus of DIR has taken.
connections() {
    local n=0
    [ ! -f "$1/accepted" ] || n="$(grep -c '^accepted' "$1/accepted")" || true
    echo "$n"
}

# The longest the start-up's probe may keep the silent socket, in seconds: its
# limit is 1.5 s, and a busy machine may be slow to close the socket and to
# see it closed.
PROBE_BOUND=5

# profile NAME: a data root and runtime folder of the case's own.
profile() {
    fresh_profile
    export LOCALAPPDATA="$E2E_TMP/$1/appdata" XDG_RUNTIME_DIR="$E2E_TMP/$1/runtime"
    mkdir -p "$LOCALAPPDATA" "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
}

# Start-up: case | how the bus misbehaves | whether the toolkit reaches it.
while IFS='|' read -r name bus toolkit; do
    mkdir -p "$E2E_TMP/$name"
    profile "$name"
    "$bus" "$E2E_TMP/$name"
    start_tavrin
    main="$(wait_for_window "Tavrin" 60)" || fail "$name: no main window (the start-up waits on the bus)"
    said="main window"
    if [ "$toolkit" = reached ]; then
        # The toolkit's own connections beside the probe's.
        more_than_one() { [ "$(connections "$E2E_TMP/$name")" -gt 1 ]; }
        poll 60 more_than_one >/dev/null ||
            fail "$name: the toolkit made no connection to the bus ($(connections "$E2E_TMP/$name") in all)"
        said="$said, the toolkit on the bus"
    elif [ -f "$E2E_TMP/$name/accepted" ]; then
        # The probe alone: a bus that answers part of the way is a silent one.
        [ "$(connections "$E2E_TMP/$name")" -eq 1 ] ||
            fail "$name: $(connections "$E2E_TMP/$name") connections to the bus, expected the start-up's probe alone"
        said="$said, the probe's connection alone"
    fi
    if [ "$bus" = silent_bus ] || [ "$bus" = silent_tcp_bus ]; then
        poll 30 grep -q '^closed' "$E2E_TMP/$name/accepted" || fail "$name: the start-up's probe never let the bus go"
        held="$(awk '$1 == "accepted" && !a { a = $2 } $1 == "closed" && !c { c = $2 } END { printf "%.3f", c - a }' \
            "$E2E_TMP/$name/accepted")"
        awk -v h="$held" -v b="$PROBE_BOUND" 'BEGIN { exit !(h < b) }' ||
            fail "$name: the start-up's probe kept the bus $held s; it gives up after 1.5 s"
        said="$said, the probe gave up after $held s"
    fi
    kill "$TAVRIN_PID"
    wait "$TAVRIN_PID" 2>/dev/null || true
    echo "$name: $said"
done <<'CASES'
silent-socket|silent_bus|kept off
silent-tcp|silent_tcp_bus|kept off
stopped-daemon|stopped_bus|kept off
answers-hello|hello_bus|kept off
missing-first|missing_first_bus|reached
CASES

# A timer run on the silent socket: a one-minute event with the main window in
# front, so that its time-up sends a notification.
mkdir -p "$E2E_TMP/timer"
profile timer
silent_bus "$E2E_TMP/timer"
seed_profile "
    INSERT INTO tavrin(title, time) VALUES ('Q&A', 1);
    UPDATE settings SET settings_val = 'disable' WHERE settings = 'extend_screen';
    UPDATE settings SET settings_val = 'No' WHERE settings = 'flash_time_up';"
start_tavrin
main="$(wait_for_window "Tavrin" 60)" || fail "timer: no main window"
main="$(echo "$main" | head -n1)"
control="$(run_first_event "$main")" || fail "timer: no timer window after \"Run Schedule\""
xdotool windowfocus --sync "$main"

# Before the time-up the socket sees one connection, the start-up's probe: the
# toolkit, kept away, makes none. The next one is the time-up's notification.
accepted() { connections "$E2E_TMP/timer"; }
more_than() { [ "$(accepted)" -gt "$1" ]; }
poll 30 more_than 0 >/dev/null || fail "timer: the start-up did not probe the bus"
[ "$(accepted)" -eq 1 ] || fail "timer: $(accepted) connections before the time-up, expected the probe's alone"
poll 180 more_than 1 >/dev/null || fail "timer: no notification was tried at the time-up"

# The clock goes on: the control window's picture changes, again and again.
last="$(window_checksum "$control" "$E2E_TMP/timer/shot.png")"
changed() {
    local now
    now="$(window_checksum "$control" "$E2E_TMP/timer/shot.png")"
    [ "$now" != "$last" ] && last="$now"
}
for tick in 1 2 3 4 5; do
    poll 30 changed >/dev/null || fail "timer: the clock stopped after the time-up's notification (change $tick)"
done
kill -0 "$TAVRIN_PID" || fail "timer: the program ended"
echo "timer: time-up reached, notification tried, clock ticking"
