#!/usr/bin/env bash
# The impromptu timer in the real program: "Impromptu" opens the control
# window and the display window beside the screen, both titled "Impromptu";
# Up three times shows 03:00, space starts the countdown from there, and
# Escape closes both windows and gives the main window its run buttons back.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" || exit 1

start_xvfb
fresh_profile

# A profile whose extended screen is enabled, so the display window is shown.
seed_profile "UPDATE settings SET settings_val='enable' WHERE settings='extend_screen'"

start_tavrin
main="$(wait_for_window "Tavrin" 15)" || fail "the main window did not appear"

# The keyboard way to "Impromptu": from the title entry past the time entry,
# the list and four buttons.
press_impromptu() {
    keys_to "$main" "$@" space
}

# geometry ID: "X,Y WxH" of a window.
geometry() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
        /Width:/ {w=$NF} /Height:/ {h=$NF} END {print x "," y " " w "x" h}'
}

# shot ID NAME: the window's pixels, as a checksum.
shot() {
    import -window "$1" "$E2E_TMP/$2.png"
    convert "$E2E_TMP/$2.png" rgb:- | md5sum | cut -d' ' -f1
}

press_impromptu Tab Tab Tab Tab Tab Tab Tab
wait_for_window "Impromptu" 10 >/dev/null || fail "\"Impromptu\" opened no window"
sleep 0.3
control="" display=""
for id in $(xdotool search --onlyvisible --name '^Impromptu$'); do
    case "$(geometry "$id")" in
        "0,0 ${SCREEN_W}x${SCREEN_H}") control=$id ;;
        "${SCREEN_W},0 ${SCREEN_W}x${SCREEN_H}") display=$id ;;
    esac
done
[ -n "$control" ] || fail "no control window at 0,0 of the screen's size"
[ -n "$display" ] || fail "no display window beside the screen"

# 00:00 once the window is painted: two shots alike.
zero="$(shot "$control" zero)"
for i in $(seq 1 10); do
    again="$(shot "$control" zero)"
    [ "$again" = "$zero" ] && break
    zero=$again
done
keys_to "$control" Up Up Up
for i in $(seq 1 10); do
    three="$(shot "$control" three)"
    [ "$three" != "$zero" ] && break
    sleep 0.2
done
[ "$three" != "$zero" ] || fail "Up changed nothing on the clock"
# The first shot after space must come within the countdown's first second;
# on a machine too busy for that, reset and start again.
for attempt in 1 2 3; do
    begun=$(date +%s%N)
    keys_to "$control" space
    started="$(shot "$control" started)"
    [ $(($(date +%s%N) - begun)) -lt 900000000 ] && break
    keys_to "$control" Delete Up Up Up
done
[ "$started" = "$three" ] || fail "the countdown did not start at 03:00"
sleep 1.5
counted="$(shot "$control" counted)"
[ "$counted" != "$started" ] || fail "the clock did not count"

keys_to "$control" Escape
wait_for_no_window "Impromptu" 5 || fail "Escape left an impromptu window open"

# Usable run buttons: "Impromptu", one step back from where the focus went
# when the buttons were disabled, opens the timer again.
press_impromptu shift+Tab
wait_for_window "Impromptu" 10 >/dev/null || fail "the run buttons were not usable again"
kill -0 "$TAVRIN_PID" 2>/dev/null || fail "the program ended"
echo "impromptu: ok"
