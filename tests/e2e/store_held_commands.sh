#!/usr/bin/env bash
# The main window's commands while a timer runs and another process holds the
# store's write lock from 3 s into the run, for 40 s and until the last
# command has been given: Ctrl+O, Tools > Analysis, Add Event and a Settings
# choice in turn. Each ends at once with its "Error" box naming the lock, the
# control window's clock changes every second through all of them (watched
# by its pixels), and the store holds afterwards what it held before.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" || exit 1

start_xvfb
fresh_profile
db="$LOCALAPPDATA/tavrin V2.0.0/tavrindb.db"
# The clock alone, as large as the screen allows: its seconds stand right of
# the middle, where no dialog of the main window comes.
seed_profile "INSERT INTO tavrin(title, time) VALUES ('ALPHA', 5), ('BETA', 5);
    INSERT INTO tavrin(title, time, category) VALUES ('GALA', 3, 'evening');
    INSERT INTO analysis VALUES (NULL, '01/12/2026', 'GALA', 180, 200, 20);
    UPDATE settings SET settings_val = 'Time Only - Fullscreen' WHERE settings = 'selected_labels';"
held() {
    sqlite3 "$db" "SELECT group_concat(title || ':' || time || ':' || category, ' ') FROM tavrin;
        SELECT group_concat(date || ':' || title, ' ') FROM analysis;
        SELECT group_concat(settings || '=' || settings_val, ' ') FROM settings"
}
before="$(held)"
start_tavrin
main="$(wait_for_window "Tavrin" 60 | head -n1)" || fail "the main window did not appear"
locate_main_window_controls "$main"
run_first_event_timed "$main"

sleep_until "$(calc "$t_run + 3")"
hold_store "$db" 40 "$E2E_TMP/release"
t_locked="$(now)"

# The region watched: the right of the control window, beside the centred
# dialogs and boxes (at most some 600 px wide). Its pixels must change with
# the seconds, or the check would watch nothing.
region="$((SCREEN_W - 1400))x${SCREEN_H}+1400+0"
first="$(region_checksum "$control" "$region")"
changed() { [ "$(region_checksum "$control" "$region")" != "$first" ]; }
poll 30 changed || fail "the control window's right side shows no changing seconds"
watch="$E2E_TMP/watch"
watch_region "$control" "$region" "$watch" &
E2E_PIDS+=($!)

locked="database is locked (the database \"$db\"): another program holds the database's lock, and while a timer runs no command waits for it. Nothing was changed; try again once the other program lets the database go."

# command_fails NAME: the command's "Error" box says that the store is locked;
# the box is answered. Prints how long after $t_key the box came.
command_fails() {
    local box
    box="$(box_of "$TAVRIN_PID" Error 60)" || fail "$1 showed no \"Error\" box on the locked store"
    t_box="$(now)"
    kill -0 "$holder" 2>/dev/null || fail "$1: the lock ended before its box came"
    box_says "$box" "$locked" >/dev/null || fail "$1: the box does not say: $locked"
    wait_for_no_window "Error" || fail "$1: the box stayed open"
    printf '%s: its box %.2f s after the key\n' "$1" "$(calc "$t_box - $t_key")"
}

# Ctrl+O: the Open window, and the box; Escape closes the window.
t_key="$(now)"
keys_to "$main" ctrl+o
command_fails "Ctrl+O"
open="$(wait_for_window "Open" | head -n1)" || fail "Ctrl+O opened no Open window"
keys_to "$open" Escape
wait_for_no_window "Open" || fail "Escape left the Open window open"

# Tools > Analysis.
t_key="$(now)"
keys_to "$main" alt+t a
command_fails "Tools > Analysis"
analysis="$(wait_for_window "Analysis" | head -n1)" || fail "Tools > Analysis opened no Analysis window"
keys_to "$analysis" Escape
wait_for_no_window "Analysis" || fail "Escape left the Analysis window open"

# Add Event: the title and minutes typed, Return in the minutes. The focus is
# in the event list, whose row was clicked before "Run Schedule"; the two
# entries stand before it in the focus chain.
xdotool windowfocus --sync "$main"
xdotool key shift+Tab shift+Tab
xdotool type --delay 30 "gamma"
xdotool key Tab
xdotool type --delay 30 "7"
t_key="$(now)"
xdotool key Return
command_fails "Add Event"

# Settings: the mode list from Count Down to Count Up; Escape closes the window.
keys_to "$main" alt+s
settings="$(wait_for_window "Settings" | head -n1)" || fail "Settings did not open"
t_key="$(now)"
keys_to "$settings" Tab Tab Tab Down Down Return
command_fails "the Settings choice"
keys_to "$settings" Escape
wait_for_no_window "Settings" || fail "Escape left the Settings window open"

touch "$E2E_TMP/release" "$watch.stop"
t_done="$(now)"
wait "$holder" || fail "the lock did not end cleanly: $(cat "$E2E_TMP/holder.out")"
printf 'lock held %.1f s from %.1f s into the run; the four commands took %.1f s\n' \
    "$(calc "$(now) - $t_locked")" "$(calc "$t_locked - $t_run")" "$(calc "$t_done - $t_locked")"
# The pictures taken while the lock held, from its start to the last command.
awk -v a="$t_locked" -v b="$t_done" '$1 >= a && $2 <= b' "$watch" >"$watch.locked"
status=0
still_stretches "$watch.locked" "$t_locked" "from the lock on" || status=$?
[ "$status" -ne 2 ] || fail "the machine let fewer than two pictures be taken while the lock was held"
[ "$status" -eq 0 ] || fail "the control window's clock stood still while a command met the locked store"

# Nothing half-written: the store holds what it held before the run, once the
# lock has gone as after the program's end.
[ "$(held)" = "$before" ] || fail "the store changed: $(held), before: $before"

# Exit, not saving the working list and closing.
keys_to "$main" alt+f e
box="$(box_of "$TAVRIN_PID" Save 60)" || fail "Exit asked no \"Save\" question"
keys_to "$box" n
box="$(box_of "$TAVRIN_PID" Close 60)" || fail "Exit asked no \"Close\" question"
keys_to "$box" y
wait_for_exit "$TAVRIN_PID" 60 || fail "the program did not end after Exit"
[ "$(held)" = "$before" ] || fail "the store changed by the program's end: $(held), before: $before"
echo "store held through commands: ok"
