#!/usr/bin/env bash
# A first start creates the per-user database; a second start is refused with
# "App is Already Running" and ends after OK, leaving the first one running.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" || exit 1

start_xvfb
fresh_profile

start_tavrin
first=$TAVRIN_PID
wait_for_window "Tavrin" 60 >/dev/null || fail "the main window did not appear"

db="$LOCALAPPDATA/tavrin V2.0.0/tavrindb.db"
[ -f "$db" ] || fail "no database at $db"
tables="$(sqlite3 "$db" "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name" | tr '\n' ' ')"
[ "$tables" = "analysis settings tavrin " ] || fail "tables: $tables"
keys="$(sqlite3 "$db" "SELECT id || '=' || settings FROM settings ORDER BY id" | tr '\n' ' ')"
expected="1=selected_theme 2=timer_foreground 3=selected_font 4=selected_labels 5=selected_mode 6=time_up_text 7=flash_time_up 8=enable_sound 9=sound_begins 10=extend_screen 11=time_up_sign "
[ "$keys" = "$expected" ] || fail "settings rows: $keys"

start_tavrin
second=$TAVRIN_PID
box="$(wait_for_window "App Running" 60)" || fail "the second start showed no \"App Running\" box"
[ -z "$(xdotool search --onlyvisible --name '^Tavrin$' --pid "$second" 2>/dev/null || true)" ] ||
    fail "the second start showed a main window"
keys_to "$(echo "$box" | head -n1)" Return
wait_for_exit "$second" || fail "the second start did not end after OK"
wait "$second" || fail "the refused start exited with an error"
kill -0 "$first" 2>/dev/null || fail "the first instance ended"

# A start after the first instance was killed runs normally.
kill -9 "$first"
wait "$first" 2>/dev/null || true
start_tavrin
wait_for_window "Tavrin" 60 >/dev/null || fail "no main window after the first instance was killed"
echo "startup: ok"
