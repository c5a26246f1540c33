#!/usr/bin/env bash
# Schedules through the real windows: three events typed in, saved as
# "morning", the list cleared, "morning" opened again and the program closed;
# the next start shows the working list and still offers "morning".
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" || exit 1

start_xvfb
fresh_profile
db="$LOCALAPPDATA/tavrin V2.0.0/tavrindb.db"

events() { wait_for_store "$db" "SELECT title || ':' || category FROM tavrin ORDER BY id" "$1"; }

# type_event WINDOW TITLE MINUTES: types into the two entries, Return adds.
type_event() {
    xdotool windowfocus --sync "$1"
    xdotool type --delay 30 "$2"
    xdotool key Tab
    xdotool type --delay 30 "$3"
    xdotool key Return
}

# answer TITLE KEY: presses KEY in the box titled TITLE once it is shown.
answer() {
    local box
    box="$(wait_for_window "$1")" || fail "no \"$1\" box"
    keys_to "$(echo "$box" | head -n1)" "$2"
    wait_for_no_window "$1" || fail "the \"$1\" box stayed open"
}

# open_first_schedule WINDOW: File > "Open Schedule" by its keys, the first
# row chosen with the keys, then "OK".
open_first_schedule() {
    keys_to "$1" ctrl+o
    local open
    open="$(wait_for_window "Open")" || fail "no \"Open\" window"
    keys_to "$(echo "$open" | head -n1)" Tab Down Tab space
    wait_for_no_window "Open" || fail "\"OK\" left the Open window open"
}

# quit WINDOW: File > "Exit" by its keys, with the answers to the boxes.
quit() {
    keys_to "$1" alt+f e
}

# ---- first run ----
start_tavrin
first=$TAVRIN_PID
main="$(wait_for_window "Tavrin" 60 | head -n1)" || fail "the main window did not appear"

type_event "$main" "welcome" 5
events "WELCOME:uncategorized "
type_event "$main" "talk" 10
type_event "$main" "closing" 3
events "WELCOME:uncategorized TALK:uncategorized CLOSING:uncategorized "

keys_to "$main" ctrl+s
save="$(wait_for_window "Save Schedule" | head -n1)" || fail "no \"Save Schedule\" window"
xdotool windowfocus --sync "$save"
xdotool type --delay 30 "Morning"
xdotool key Return
answer "Save" Return
wait_for_no_window "Save Schedule" || fail "the Save Schedule window stayed open"
events "WELCOME:morning TALK:morning CLOSING:morning "

# "Clear / New", reached with the keys from the title entry: a saved schedule
# is cleared without a question, and the next event goes into the working list.
keys_to "$main" Tab Tab Tab Tab Tab space
type_event "$main" "note" 2
events "WELCOME:morning TALK:morning CLOSING:morning NOTE:uncategorized "

# "morning" opened again: the next event joins it.
open_first_schedule "$main"
type_event "$main" "extra" 1
events "WELCOME:morning TALK:morning CLOSING:morning NOTE:uncategorized EXTRA:morning "

# A saved schedule is shown: only "Close" is asked.
quit "$main"
answer "Close" y
wait_for_exit "$first" || fail "the program did not end after Yes to \"Close\""
wait "$first" || fail "the program exited with an error"

# ---- second run ----
start_tavrin
second=$TAVRIN_PID
main="$(wait_for_window "Tavrin" 60 | head -n1)" || fail "the main window did not appear on the second start"

# The working list is shown: closing offers to save it first.
quit "$main"
answer "Save" n
answer "Close" n
kill -0 "$second" 2>/dev/null || fail "the program ended after No to \"Close\""

# "morning" is still in the Open list, first of "morning" and "uncategorized".
open_first_schedule "$main"
type_event "$main" "late" 4
events "WELCOME:morning TALK:morning CLOSING:morning NOTE:uncategorized EXTRA:morning LATE:morning "

quit "$main"
answer "Close" y
wait_for_exit "$second" || fail "the second run did not end after Yes to \"Close\""
wait "$second" || fail "the second run exited with an error"
echo "schedules: ok"
