#!/usr/bin/env bash
# A choice from an opened list of the real program with a screen reader
# running: orca, on the desktop's accessibility bus of the check's own and
# speaking through speech-dispatcher's dummy module, listens to the keys. In
# Settings the operator Tabs to "Timer mode:", opens it with Alt+Down and
# chooses Count Up with Down and Return, then Count Down again with Alt+Down,
# Up and Return: the store takes each choice once, in that order (a trigger on
# the settings table writes down each change).
# labels: real-service
# resource-lock: screen-reader
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" || exit 1

accessibility_can_run || skip_missing "$a11y_missing"
screen_reader_can_run || skip_missing "$a11y_missing"

start_xvfb
fresh_profile
db="$LOCALAPPDATA/tavrin V2.0.0/tavrindb.db"
seed_profile "CREATE TABLE changes(id INTEGER PRIMARY KEY, setting TEXT, value TEXT);
    CREATE TRIGGER written AFTER UPDATE ON settings
    BEGIN INSERT INTO changes(setting, value) VALUES (new.settings, new.settings_val); END;"
screen_reader_home
start_accessibility_bus
start_screen_reader

start_tavrin
main="$(wait_for_window "Tavrin" 60 | head -n1)" || fail "the main window did not appear"
keys_to "$main" alt+s
settings="$(wait_for_window "Settings" 60 | head -n1)" || fail "Settings did not open"
# The colour button holds the focus first; three Tabs reach the mode list.
keys_to "$settings" Tab Tab Tab alt+Down Down Return
keys_to "$settings" alt+Down Up Return
# Every key has been handled once the second choice is stored.
wait_for_store "$db" "SELECT settings_val FROM settings WHERE settings = 'selected_mode'" "Count Down " 120
changes="$(sqlite3 "$db" "SELECT setting || '=' || value FROM changes ORDER BY id" | tr '\n' ' ')"
[ "$changes" = "selected_mode=Count Up selected_mode=Count Down " ] ||
    fail "two choices from the list changed the store as: $changes"
echo "the store took each choice once: $changes"
echo "screen_reader_choice: ok"
