#!/usr/bin/env bash
# The schedule timer in the real program: "Run Schedule" on a three-event list
# opens the control window and the display window, both titled "Timer", the
# display one at (screen width, 0) with the screen's size; Escape closes both
# and gives the run buttons back.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" || exit 1

start_xvfb
fresh_profile

# A per-user database with three events and the extended screen on.
profile="$LOCALAPPDATA/tavrin V2.0.0"
mkdir -p "$profile"
cp "$TAVRIN_PROGRAM_DIR/tavrindb.db" "$profile/tavrindb.db"
sqlite3 "$profile/tavrindb.db" "
    INSERT INTO tavrin(title, time) VALUES ('WELCOME ADDRESS', 5), ('SERMON', 30), ('CLOSING PRAYER', 2);
    UPDATE settings SET settings_val = 'enable' WHERE settings = 'extend_screen';"

start_tavrin
main="$(wait_for_window "Tavrin" 15)" || fail "the main window did not appear"
main="$(echo "$main" | head -n1)"
sleep 0.5  # let it draw

# Where things are in the main window, found in a picture of it.
# white_blobs IMAGE OPTIONS...: "w h x y" of each white area of IMAGE after
# OPTIONS, from the top.
white_blobs() {
    local image="$1"
    shift
    convert "$image" "$@" -define connected-components:verbose=true -connected-components 4 null: |
        awk '$NF ~ /gray\(255\)|white|#FFFFFF/ { split($2, g, /[x+]/); print g[1], g[2], g[3], g[4] }' | sort -k4,4n
}
import -window "$main" "$E2E_TMP/main.png"
# The first list row is the topmost wide silver strip.
read -r row_w row_h row_x row_y < <(white_blobs "$E2E_TMP/main.png" -fill black +opaque '#C0C0C0' \
    -fill white -opaque '#C0C0C0' | awk '$1 > 300 && $2 > 8' | head -n1)
[ "${row_w:-0}" -gt 0 ] || fail "no list row found in the main window"
# The buttons are the same-sized light blocks of the right-hand half: Add,
# Update, Clear / New, Run Schedule, Impromptu, Delete from the top.
run_schedule_button() {
    local half=$(($(identify -format '%w' "$E2E_TMP/main.png") / 2)) size
    white_blobs "$E2E_TMP/main.png" -crop "${half}x+${half}+0" +repage -colorspace gray -threshold 60% |
        awk -v off="$half" '$1 > 60 && $2 > 15 && $2 < 60 { print $1, $2, $3 + off, $4 }' >"$E2E_TMP/blobs"
    size="$(awk '{print $1 "x" $2}' "$E2E_TMP/blobs" | sort | uniq -c | sort -rn | awk 'NR == 1 {print $2}')"
    awk -v size="$size" '$1 "x" $2 == size' "$E2E_TMP/blobs" | sed -n 4p
}
click_at() {
    xdotool mousemove --window "$main" "$1" "$2" click 1
    sleep 0.3
}

click_at $((row_x + row_w / 2)) $((row_y + 4))
read -r bw bh bx by < <(run_schedule_button)
[ -n "${by:-}" ] || fail "no \"Run Schedule\" button found in the main window"
click_at $((bx + bw / 2)) $((by + bh / 2))

wait_for_window "Timer" 10 >/dev/null || fail "no timer window after \"Run Schedule\""
sleep 0.5
ids="$(xdotool search --onlyvisible --name '^Timer$')"
[ "$(echo "$ids" | wc -l)" -eq 2 ] || fail "expected two \"Timer\" windows, found: $ids"
control=""
display=""
for id in $ids; do
    geometry="$(xwininfo -id "$id" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
        /Width:/ {w=$NF} /Height:/ {h=$NF} END {print w "x" h "+" x "+" y}')"
    case "$geometry" in
        "${SCREEN_W}x${SCREEN_H}+${SCREEN_W}+0") display="$id" ;;
        "${SCREEN_W}x${SCREEN_H}+0+0") control="$id" ;;
        *) fail "a \"Timer\" window at an unexpected place: $geometry" ;;
    esac
done
[ -n "$display" ] || fail "no display window at ${SCREEN_W}x${SCREEN_H}+${SCREEN_W}+0"
[ -n "$control" ] || fail "no control window at ${SCREEN_W}x${SCREEN_H}+0+0"

# A picture of the control window for the record (TIMER_SHOT keeps it).
import -window "$control" "$E2E_TMP/timer.png"
[ -z "${TIMER_SHOT:-}" ] || cp "$E2E_TMP/timer.png" "$TIMER_SHOT"

keys_to "$control" Escape
wait_for_no_window "Timer" 10 || fail "the timer windows are still there after Escape"
[ -z "$(xdotool search --name '^Timer$' 2>/dev/null || true)" ] || fail "a timer window still exists after Escape"

# The run buttons are usable again: the same selection starts a new run.
click_at $((bx + bw / 2)) $((by + bh / 2))
wait_for_window "Timer" 10 >/dev/null || fail "\"Run Schedule\" did not act after the timer closed"
kill -0 "$TAVRIN_PID" || fail "the program ended"
echo "timer: ok"
