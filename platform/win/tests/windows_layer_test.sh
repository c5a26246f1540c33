#!/usr/bin/env bash
# Runs the Windows test program of the platform layer under Wine, in a Wine
# prefix of its own that goes with the check.
#   windows_layer_test.sh checks EXE   the table of checks, under Xvfb
#   windows_layer_test.sh sound EXE    a sound of the program folder started
#                                      with PlaySoundW is heard on a PulseAudio
#                                      null sink
# Skipped (skip_missing of tests/e2e/lib.sh) where Wine, the program or the
# sound server is missing.
set -euo pipefail

mode="${1:?checks or sound}"
exe="${2:?the Windows test program}"
source "$TAVRIN_SOURCE_DIR/tests/e2e/lib.sh"

wine="$(command -v wine64 || true)"
[ -n "$wine" ] || wine=/usr/lib/wine/wine64
[ -x "$wine" ] || skip_missing "Wine (wine64) is not installed"
[ -f "$exe" ] || skip_missing "the Windows test program was not built (no cross compiler): $exe"

export WINEPREFIX="$E2E_TMP/wineprefix" WINEARCH=win64 WINEDEBUG=-all HOME="$E2E_TMP/home"
# No runtime or browser engine for other kinds of programs: nothing to install.
export WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$HOME"
wine_cleanup() {
    "$(dirname "$wine")/wineserver" -k 2>/dev/null || true
    e2e_cleanup
}
trap wine_cleanup EXIT

# The path under Wine's drive Z:, which is the Linux root.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

# Making a prefix takes long on a busy machine.
prepare_prefix() {
    timeout 600 "$wine" wineboot --init >"$E2E_TMP/wineboot.log" 2>&1 ||
        fail "the Wine prefix could not be made: $(tail -5 "$E2E_TMP/wineboot.log")"
}

run_checks() {
    start_xvfb
    prepare_prefix
    mkdir "$E2E_TMP/scratch"
    local status=0
    (cd "$TAVRIN_PROGRAM_DIR" &&
        timeout 600 "$wine" "$exe" checks "$(windows_path "$E2E_TMP/scratch")") \
        >"$E2E_TMP/out" 2>"$E2E_TMP/err" || status=$?
    cat "$E2E_TMP/out"
    [ "$status" -eq 0 ] || fail "the Windows test program ended with $status; Wine said: $(tail -5 "$E2E_TMP/err")"
}

# The loudest sample of the recording so far, between 0 and 1.
recorded_peak() {
    sox -t raw -r 44100 -e signed -b 16 -c 1 "$E2E_TMP/rec.raw" -n stat 2>&1 |
        awk '/^Maximum amplitude/ { print $3 }'
}

run_sound() {
    local tool
    for tool in pulseaudio pactl parec sox; do
        command -v "$tool" >/dev/null || skip_missing "$tool is not installed"
    done
    export XDG_RUNTIME_DIR="$E2E_TMP/runtime"
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit \
        --load="module-null-sink sink_name=tavrin_test norewinds=1" --load="module-native-protocol-unix" \
        >"$E2E_TMP/pulse.log" 2>&1 &
    E2E_PIDS+=($!)
    local i
    for i in $(seq 1 300); do
        pactl info >/dev/null 2>&1 && break
        sleep 0.1
    done
    pactl info >/dev/null 2>&1 || skip_missing "no sound server could be started: $(tail -3 "$E2E_TMP/pulse.log")"
    prepare_prefix

    parec -d tavrin_test.monitor --raw --format=s16le --rate=44100 --channels=1 --latency-msec=20 \
        >"$E2E_TMP/rec.raw" 2>"$E2E_TMP/parec.log" &
    E2E_PIDS+=($!)
    mkfifo "$E2E_TMP/stop"
    (cd "$TAVRIN_PROGRAM_DIR" && exec "$wine" "$exe" play 'sound_files\clock_chime.wav') \
        <"$E2E_TMP/stop" >"$E2E_TMP/out" 2>"$E2E_TMP/err" &
    local player=$!
    E2E_PIDS+=($player)
    exec 4>"$E2E_TMP/stop"

    # Wine opens its audio output at the first sound: on a busy machine that
    # takes a while.
    local peak=0 heard="" deadline=$((SECONDS + 180))
    while [ "$SECONDS" -lt "$deadline" ]; do
        peak="$(recorded_peak)"
        if awk -v p="${peak:-0}" 'BEGIN { exit !(p > 0.1) }'; then
            heard=yes
            break
        fi
        kill -0 "$player" 2>/dev/null || break
        sleep 0.2
    done
    echo stop >&4
    exec 4>&-
    local status=0
    wait "$player" || status=$?
    cat "$E2E_TMP/out"
    [ -n "$heard" ] || fail "nothing was heard on the null sink (loudest sample ${peak:-none}); Wine said: $(tail -5 "$E2E_TMP/err")"
    echo "heard on the null sink: loudest sample $peak"
    [ "$status" -eq 0 ] || fail "the Windows test program ended with $status"
}

case "$mode" in
    checks) run_checks ;;
    sound) run_sound ;;
    *) fail "unknown mode $mode" ;;
esac
