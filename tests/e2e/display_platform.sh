#!/usr/bin/env bash
# The display platform in a Wayland session (XDG_SESSION_TYPE=wayland, a
# desktop other than GNOME) with the toolkit's Wayland platform installed and a
# headless compositor running: with an X display there the program runs on X
# (its main window is an X window, no Wayland plugin is loaded); without one it
# runs on Wayland; an empty QT_QPA_PLATFORM counts as unset;
# QT_QPA_PLATFORM=wayland is obeyed, on the compositor and,
# with none behind WAYLAND_DISPLAY, as the toolkit's own failure.
# labels: real-service
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" || exit 1

plugins="$(qtpaths6 -query QT_INSTALL_PLUGINS 2>/dev/null)" || fail "qtpaths6 cannot name the toolkit's plugin folder"
compgen -G "$plugins/platforms/libqwayland-*.so" >/dev/null ||
    skip_missing "the toolkit's Wayland platform is not installed (qt6-wayland)"

start_xvfb
x_display="$DISPLAY"
fresh_profile
unset QT_QPA_PLATFORM
export XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=KDE XDG_SESSION_DESKTOP=KDE

# A compositor of the check's own, with no screen: kiosk-shell starts no
# desktop clients of its own.
compositor=""
if command -v weston >/dev/null; then
    weston --backend=headless-backend.so --shell=kiosk-shell.so --socket=tavrin-check --no-config \
        --idle-time=0 >"$E2E_TMP/weston.log" 2>&1 &
    E2E_PIDS+=($!)
    poll 60 test -S "$XDG_RUNTIME_DIR/tavrin-check" >/dev/null ||
        fail "the headless compositor did not come up: $(tail -n 5 "$E2E_TMP/weston.log")"
    compositor=tavrin-check
else
    skip_case_missing "weston is not installed: the cases on a running compositor"
fi

# run_case NAME: starts the program with the environment as the case set it,
# its output in $case_log.
run_case() {
    case_name="$1"
    case_log="$E2E_TMP/tavrin-$1.log"
    (cd "$TAVRIN_PROGRAM_DIR" && exec ./tavrin) >"$case_log" 2>&1 &
    TAVRIN_PID=$!
    E2E_PIDS+=("$TAVRIN_PID")
}

# end_case: the case's program ended, its single-instance lock with it.
end_case() {
    kill "$TAVRIN_PID" 2>/dev/null || true
    wait "$TAVRIN_PID" 2>/dev/null || true
}

# plugins_loaded: the toolkit's platform plugins in the program's memory.
plugins_loaded() {
    grep -o 'libq[a-z-]*\.so' "/proc/$TAVRIN_PID/maps" 2>/dev/null | grep -E '^libq(xcb|wayland)' | sort -u | tr '\n' ' '
}
has_plugin() { plugins_loaded | grep -q "$1"; }
x_window_of_program() {
    DISPLAY="$x_display" xdotool search --onlyvisible --pid "$TAVRIN_PID" --name '^Tavrin$' 2>/dev/null
}
# On Wayland the main window's title goes to the compositor (WAYLAND_DEBUG).
title_on_wayland() { grep -q 'xdg_toplevel@[0-9]*\.set_title("Tavrin")' "$case_log"; }

# 1. Unset QT_QPA_PLATFORM, an X display and the compositor: X.
export DISPLAY="$x_display" WAYLAND_DISPLAY="${compositor:-tavrin-no-compositor}"
run_case x-there
poll 60 x_window_of_program >/dev/null ||
    fail "no main window on the X display (toolkit plugins loaded: $(plugins_loaded))"
has_plugin libqxcb || fail "the main window is on X, yet the xcb plugin is not loaded: $(plugins_loaded)"
! has_plugin libqwayland || fail "a Wayland plugin is loaded beside the X one: $(plugins_loaded)"
echo "X display there: main window on X, plugins $(plugins_loaded)"
end_case

# 1b. QT_QPA_PLATFORM set but empty is no choice, for the toolkit as for the
# program: X, as when it is unset.
export QT_QPA_PLATFORM=
run_case empty-choice
poll 60 x_window_of_program >/dev/null ||
    fail "with QT_QPA_PLATFORM empty, no main window on the X display (toolkit plugins loaded: $(plugins_loaded))"
! has_plugin libqwayland || fail "with QT_QPA_PLATFORM empty, a Wayland plugin is loaded: $(plugins_loaded)"
echo "QT_QPA_PLATFORM empty: main window on X, plugins $(plugins_loaded)"
end_case
unset QT_QPA_PLATFORM

if [ -n "$compositor" ]; then
    export WAYLAND_DEBUG=client WAYLAND_DISPLAY="$compositor"
    # 2. No X display: Wayland.
    unset DISPLAY
    run_case no-x
    poll 60 title_on_wayland >/dev/null ||
        fail "without an X display the main window did not reach the compositor: $(tail -n 5 "$case_log")"
    has_plugin libqwayland || fail "on the compositor without the Wayland plugin: $(plugins_loaded)"
    echo "no X display: main window on Wayland, plugins $(plugins_loaded)"
    end_case

    # 3. QT_QPA_PLATFORM=wayland with an X display there: Wayland, as asked.
    export DISPLAY="$x_display" QT_QPA_PLATFORM=wayland
    run_case asked-wayland
    poll 60 title_on_wayland >/dev/null ||
        fail "with QT_QPA_PLATFORM=wayland the main window did not reach the compositor: $(tail -n 5 "$case_log")"
    has_plugin libqwayland || fail "QT_QPA_PLATFORM=wayland, yet no Wayland plugin: $(plugins_loaded)"
    [ -z "$(x_window_of_program || true)" ] || fail "QT_QPA_PLATFORM=wayland, yet a main window on X"
    echo "QT_QPA_PLATFORM=wayland: main window on Wayland, plugins $(plugins_loaded)"
    end_case
    unset WAYLAND_DEBUG
fi

# 4. QT_QPA_PLATFORM=wayland with no compositor behind WAYLAND_DISPLAY: the
# toolkit tries Wayland alone and ends the program.
export DISPLAY="$x_display" QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=tavrin-no-compositor
run_case wayland-unreachable
wait_for_exit "$TAVRIN_PID" 60 || fail "with QT_QPA_PLATFORM=wayland and no compositor the program still runs"
status=0
wait "$TAVRIN_PID" || status=$?
[ "$status" -ne 0 ] || fail "with QT_QPA_PLATFORM=wayland and no compositor the program ended with status 0"
grep -q 'platform plugin "wayland"' "$case_log" ||
    fail "the toolkit did not say that it tried the Wayland platform: $(tail -n 5 "$case_log")"
echo "QT_QPA_PLATFORM=wayland, no compositor: the toolkit's own failure (status $status)"

end_check display_platform
