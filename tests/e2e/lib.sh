# Helpers for end-to-end checks of the real program under Xvfb. Each check
# gets its own display, data root and runtime folder, and cleans up after itself.
set -euo pipefail

: "${TAVRIN_PROGRAM_DIR:?set by CTest}"
E2E_TMP="$(mktemp -d)"
E2E_PIDS=()
SCREEN_W=1920
SCREEN_H=1080

e2e_cleanup() {
    local pid
    for pid in "${E2E_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${E2E_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$E2E_TMP"
}
trap e2e_cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Starts Xvfb on a display it picks itself (so parallel checks never share
# one) and exports DISPLAY.
start_xvfb() {
    local fifo="$E2E_TMP/displayfd" n="" i
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 "${SCREEN_W}x${SCREEN_H}x24" -nolisten tcp 3>"$fifo" >"$E2E_TMP/xvfb.log" 2>&1 &
    E2E_PIDS+=($!)
    read -r -t 15 n <"$fifo" || true
    [ -n "$n" ] || fail "no Xvfb display could be started: $(cat "$E2E_TMP/xvfb.log")"
    export DISPLAY=":$n"
    for i in $(seq 1 50); do
        xdpyinfo >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    fail "Xvfb on $DISPLAY does not answer"
}

# A fresh data root and runtime folder for the program.
fresh_profile() {
    export LOCALAPPDATA="$E2E_TMP/appdata"
    export XDG_RUNTIME_DIR="$E2E_TMP/runtime"
    mkdir -p "$LOCALAPPDATA" "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
    export QT_QPA_PLATFORM=xcb
    # No desktop session bus: notifications are simply not sent.
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$E2E_TMP/no-bus"
}

# Starts the program from its program folder; its pid lands in $TAVRIN_PID.
start_tavrin() {
    (cd "$TAVRIN_PROGRAM_DIR" && exec ./tavrin) >"$E2E_TMP/tavrin-$#-$RANDOM.log" 2>&1 &
    TAVRIN_PID=$!
    E2E_PIDS+=("$TAVRIN_PID")
}

# wait_for_window TITLE [SECONDS]: prints the ids of the windows with exactly that title.
wait_for_window() {
    local title="$1" seconds="${2:-10}" ids i
    for i in $(seq 1 $((seconds * 10))); do
        ids="$(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null || true)"
        if [ -n "$ids" ]; then
            echo "$ids"
            return 0
        fi
        sleep 0.1
    done
    return 1
}

# wait_for_no_window TITLE [SECONDS]
wait_for_no_window() {
    local title="$1" seconds="${2:-10}" i
    for i in $(seq 1 $((seconds * 10))); do
        [ -z "$(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null || true)" ] && return 0
        sleep 0.1
    done
    return 1
}

# wait_for_exit PID [SECONDS]: succeeds once the process has ended.
wait_for_exit() {
    local pid="$1" seconds="${2:-10}" i
    for i in $(seq 1 $((seconds * 10))); do
        kill -0 "$pid" 2>/dev/null || return 0
        sleep 0.1
    done
    return 1
}

# Presses keys in the window with id $1.
keys_to() {
    local id="$1"
    shift
    # No window manager runs here: focus the window, then type through XTEST.
    xdotool windowfocus --sync "$id"
    xdotool key --delay 50 "$@"
}

screenshot() {
    import -window root "$1"
}
