#!/usr/bin/env bash
# The schedule timer while another process holds the store's write lock: the
# control window's clock goes on every second through a 20 s lock that begins
# before Next, and the store then holds both events' records in order, each
# with the time it really ran by the check's wall clock (within 1 s). With the
# lock held past the timer's close, the timer's close and the program's close
# each show the box that names the record and the lock; the program is closed
# over a timer run again, whose windows are gone while the box is up (no clock
# stands still through the last try's wait); the lock goes while the
# program's box is open, and still the record is lost as the box says:
# standard error names it with its values, and the store never takes it.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" || exit 1

start_xvfb
fresh_profile
db="$LOCALAPPDATA/tavrin V2.0.0/tavrindb.db"
seed_profile "INSERT INTO tavrin(title, time) VALUES ('ALPHA', 1), ('BETA', 1);"
start_tavrin
main="$(wait_for_window "Tavrin" 60 | head -n1)" || fail "the main window did not appear"
locate_main_window_controls "$main"

# press_at SECONDS KEY: presses KEY in the control window at that moment of the
# wall clock and prints the moment it was pressed.
press_at() {
    sleep_until "$1"
    xdotool windowfocus --sync "$control"
    now
    xdotool key "$2"
}

# ---- a 20 s lock from 11 s into ALPHA; Next at 13.5 s ----
run_first_event_timed "$main"
sleep_until "$(calc "$t_run + 11")"
hold_store "$db" 20
t_locked="$(now)"
t_next="$(press_at "$(calc "$t_run + 13.5")" Right)"

# The control window's picture, as often as the machine lets it be taken,
# while the lock holds: for 8 s after Next and until six pictures came, never
# past 16 s after Next (the lock ends about 17.5 s after it). Only pictures
# taken count: two alike show that the window held still from the end of the
# first to the start of the second; a gap between pictures proves nothing.
watch="$E2E_TMP/watch"
: >"$watch"
while kill -0 "$holder" 2>/dev/null && [ "$(calc "$(now) < $t_next + 16")" = 1 ] &&
    { [ "$(calc "$(now) < $t_next + 8")" = 1 ] || [ "$(wc -l <"$watch")" -lt 6 ]; }; do
    before="$(now)"
    sum="$(region_checksum "$control" "${SCREEN_W}x${SCREEN_H}+0+0")"
    kill -0 "$holder" 2>/dev/null || break
    echo "$before $(now) $sum" >>"$watch"
done
status=0
still_stretches "$watch" "$t_next" "after Next" || status=$?
[ "$status" -ne 2 ] || fail "the machine let fewer than two pictures be taken while the lock was held"
[ "$status" -eq 0 ] || fail "the control window froze on the locked store"

# The lock ends; BETA runs on until 21.5 s after Next.
wait "$holder" || fail "the lock did not end cleanly: $(cat "$E2E_TMP/holder.out")"
t_free="$(now)"
t_close="$(press_at "$(calc "$t_next + 21.5")" Escape)"
wait_for_no_window "Timer" || fail "Escape left the timer open"
wait_for_store "$db" "SELECT title FROM analysis ORDER BY id" "ALPHA BETA " 120
printf 'lock held %.1f s, from %.1f s into ALPHA to %.1f s into BETA\n' "$(calc "$t_free - $t_locked")" \
    "$(calc "$t_locked - $t_run")" "$(calc "$t_free - $t_next")"
sqlite3 "$db" "SELECT title, time_used FROM analysis ORDER BY id" | tr '|' ' ' |
    awk -v alpha="$(calc "$t_next - $t_run")" -v beta="$(calc "$t_close - $t_next")" '
        { ran = $1 == "ALPHA" ? alpha : beta; off = $2 - ran
          printf "%s: %d s used in the record, %.2f s by the wall clock\n", $1, $2, ran
          if (off > 1 || off < -1) { bad = 1 } }
        END { exit bad }' || fail "a record does not hold the time its event ran"

# ---- the lock held past the close: ALPHA closed 12.5 s in, then the program ----
run_first_event_timed "$main"
sleep_until "$(calc "$t_run + 3")"
hold_store "$db" 3600
t_close="$(press_at "$(calc "$t_run + 12.5")" Escape)"
box="$(box_of "$TAVRIN_PID" Error 60)" || fail "no \"Error\" box after the timer closed on a locked store"
kept='The analysis record of "ALPHA" is not stored yet: database is locked. It is kept and stored as soon as the database allows.'
box_says "$box" "$kept" >/dev/null || fail "the box on the timer's close does not say: $kept"
wait_for_no_window "Error" || fail "the box stayed open"
# ALPHA runs again; Exit over it, not saving the working list and closing.
t_kept="$t_run"
run_first_event_timed "$main"
keys_to "$main" alt+f e
box="$(box_of "$TAVRIN_PID" Save 60)" || fail "Exit asked no \"Save\" question"
keys_to "$box" n
box="$(box_of "$TAVRIN_PID" Close 60)" || fail "Exit asked no \"Close\" question"
keys_to "$box" y
box="$(box_of "$TAVRIN_PID" Error 60)" || fail "no \"Error\" box when the program closed with a record unstored"
timer_windows="$(xdotool search --name '^Timer$' 2>/dev/null || true)"
[ -z "$timer_windows" ] || fail "the timer's windows ($(echo $timer_windows)) are still there with the close's box up"
# The lock goes while the box is open, and the retry of every second has time
# to come round before the box is answered.
kill "$holder"
wait "$holder" 2>/dev/null || true
unlocked() { sqlite3 "$db" "BEGIN IMMEDIATE; ROLLBACK;" 2>/dev/null; }
poll 60 unlocked || fail "the lock did not go"
sleep 3
lost='The analysis record of "ALPHA" could not be stored: database is locked. It is lost when the program closes.'
box_says "$box" "$lost" >/dev/null || fail "the box on the program's close does not say: $lost"
wait_for_exit "$TAVRIN_PID" 60 || fail "the program did not end after its box"
status=0
wait "$TAVRIN_PID" || status=$?
[ "$status" -eq 0 ] || fail "the program ended with status $status"
grep -qxF "Tavrin: 1 analysis record could not be stored in the database \"$db\": database is locked. It is lost:" \
    "$TAVRIN_LOG" || fail "standard error does not say that the record is lost"
# Its values: time given 60 s, no extra time, and more than 10 s used, at most
# 2 s more than the wall clock gave it (a busy machine handles a key late).
awk -v ran="$(calc "$t_close - $t_kept")" '
    /^  [0-9]+\/[0-9]+\/[0-9]+ "ALPHA": time given 60 s, time used [0-9]+ s, extra time 0 s$/ {
        if ($9 > 10 && $9 <= ran + 2) found = 1 }
    END { exit !found }' "$TAVRIN_LOG" ||
    fail "standard error does not name ALPHA with its values"
store_is "$db" "SELECT title FROM analysis ORDER BY id" "ALPHA BETA " ||
    fail "the store holds \"$(sqlite3 "$db" "SELECT title FROM analysis ORDER BY id" | tr '\n' ' ')\": it took the record that the box called lost"
echo "store held: ok"
