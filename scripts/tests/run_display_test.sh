#!/usr/bin/env bash
# The display check of scripts/run (require_display in scripts/common.sh): a
# Wayland compositor of the test's own, headless, is a display with DISPLAY
# unset, named as a socket in XDG_RUNTIME_DIR or by its absolute path; with
# neither an X display nor a live Wayland socket the check says there is no
# display.
# labels: real-service
set -euo pipefail

: "${TAVRIN_SOURCE_DIR:?set by CTest}"
source "$TAVRIN_SOURCE_DIR/scripts/common.sh"

if ! command -v weston >/dev/null 2>&1; then
    if [ "${TAVRIN_REQUIRE_SERVICES:-}" = 1 ]; then
        echo "FAIL: TAVRIN_REQUIRE_SERVICES=1 forbids skipping this: weston is not installed" >&2
        exit 1
    fi
    echo "SKIPPED [missing service] weston is not installed"
    exit 77
fi

SCRATCH="$(mktemp -d)"
compositor=""
trap '[ -z "$compositor" ] || { kill "$compositor" 2>/dev/null; wait "$compositor" 2>/dev/null; }; rm -rf "$SCRATCH"' EXIT
FAILED=0
fail() {
    echo "FAIL: $*" >&2
    FAILED=1
}

export XDG_RUNTIME_DIR="$SCRATCH/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
weston --backend=headless-backend.so --shell=kiosk-shell.so --socket=tavrin-run-check --no-config \
    --idle-time=0 >"$SCRATCH/weston.log" 2>&1 &
compositor=$!
# A busy machine can take long to start it.
for _ in $(seq 1 300); do
    [ -S "$XDG_RUNTIME_DIR/tavrin-run-check" ] && break
    kill -0 "$compositor" 2>/dev/null || break
    sleep 0.2
done
[ -S "$XDG_RUNTIME_DIR/tavrin-run-check" ] || {
    echo "FAIL: the headless compositor did not come up: $(tail -n 5 "$SCRATCH/weston.log")" >&2
    exit 1
}

# check CASE WANT DISPLAY WAYLAND_DISPLAY: the check in that environment (an
# empty value unsets the variable) passes (WANT=display) or refuses, saying
# there is no display (WANT=none).
check() {
    local case="$1" want="$2" status=0 out
    out="$(
        if [ -n "$3" ]; then export DISPLAY="$3"; else unset DISPLAY; fi
        if [ -n "$4" ]; then export WAYLAND_DISPLAY="$4"; else unset WAYLAND_DISPLAY; fi
        require_display 2>&1
    )" || status=$?
    case "$want" in
        display) [ "$status" = 0 ] || fail "$case: refused (status $status): $out" ;;
        none)
            [ "$status" != 0 ] || fail "$case: passed, with no display there"
            grep -qF "There is no display here" <<<"$out" || fail "$case: did not say there is no display: $out"
            ;;
    esac
}

check "the compositor's socket by name, no X display" display "" tavrin-run-check
check "the compositor's socket by absolute path, no X display" display "" "$XDG_RUNTIME_DIR/tavrin-run-check"
check "an X display named" display :99 ""
check "neither an X display nor a Wayland one" none "" ""
check "a Wayland socket that does not exist" none "" tavrin-no-compositor
check "a Wayland path that is no socket" none "" "$SCRATCH/weston.log"

[ "$FAILED" = 0 ] || exit 1
echo "run's display check: ok"
