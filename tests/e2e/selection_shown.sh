#!/usr/bin/env bash
# The row that "Delete Event", "Update Event" and "Run Schedule" act on is the
# highlighted one: a clicked row keeps its highlight through a click on the
# empty part of the list and through an add, which rebuilds the list; the
# row's pixels stay as they were right after the click.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" || exit 1

start_xvfb
fresh_profile
db="$LOCALAPPDATA/tavrin V2.0.0/tavrindb.db"
seed_profile "INSERT INTO tavrin(title, time) VALUES ('WELCOME', 5), ('SERMON', 30), ('CLOSING', 2);"

start_tavrin
main="$(wait_for_window "Tavrin" 60 | head -n1)" || fail "the main window did not appear"
locate_main_window_controls "$main"

# row_pixels: a checksum of the pixels of the second row (position 1) once the
# window holds still; the row's picture is kept in $E2E_TMP/row.png.
row_pixels() {
    steady_checksum "$main" "$E2E_TMP/main.png" >/dev/null || fail "the main window never held still"
    convert "$E2E_TMP/main.png" -crop "${row_w}x${row_h}+${row_x}+$((row_y + row_h))" +repage "$E2E_TMP/row.png"
    convert "$E2E_TMP/row.png" rgb:- | md5sum | cut -d' ' -f1
}

# highlighted: the row's picture differs from the plain row in most of its
# pixels (a frame of the current row alone changes only a few).
highlighted() {
    local differ
    differ="$(compare -metric AE "$E2E_TMP/row.png" "$E2E_TMP/plain_row.png" null: 2>&1 || true)"
    [ "${differ%%[!0-9]*}" -gt $((row_w * row_h / 2)) ]
}

# row_is REFERENCE STEP: prints the line of STEP in the table; fails unless the
# row's pixels are REFERENCE.
row_is() {
    local now seen
    now="$(row_pixels)"
    [ "$now" = "$1" ] && seen=same || seen=changed
    printf '%-44s %s\n' "$2" "$seen"
    [ "$seen" = same ] || fail "$2: the chosen row's look changed (picture $E2E_TMP/main.png)"
}

plain="$(row_pixels)"
cp "$E2E_TMP/row.png" "$E2E_TMP/plain_row.png"
click_in "$main" $((row_x + row_w / 2)) $((row_y + row_h + row_h / 2))
# The list has the focus now, which frames the current row as well.
chosen="$(row_pixels)"
highlighted || fail "the clicked row is not highlighted"
printf '%-44s %s\n' step "row pixels"
click_in "$main" $((row_x + row_w / 2)) $((row_y + 7 * row_h))
row_is "$chosen" "click on the empty list"

# From the list back to the title entry: the highlight without the frame.
keys_to "$main" shift+Tab shift+Tab
away="$(row_pixels)"
highlighted || fail "the chosen row is not highlighted once the list has lost the focus"
# An event typed in and added; the focus is back in the title entry.
xdotool type --delay 30 "added"
xdotool key Tab
xdotool type --delay 30 "1"
xdotool key Return
wait_for_store "$db" "SELECT count(*) FROM tavrin" "4 " 60
row_is "$away" "an add (focus in the title entry before and after)"

# The highlighted row is the one deleted: "Delete Event", eight Tabs on from
# the title entry, where the add left the focus.
keys_to "$main" Tab Tab Tab Tab Tab Tab Tab Tab space
box="$(wait_for_window "Delete" 60 | head -n1)" || fail "\"Delete Event\" asked nothing"
keys_to "$box" alt+y
wait_for_store "$db" "SELECT title FROM tavrin ORDER BY id" "WELCOME CLOSING ADDED " 60
kill -0 "$TAVRIN_PID" 2>/dev/null || fail "the program ended"
echo "selection shown: ok"
