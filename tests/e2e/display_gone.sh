#!/usr/bin/env bash
# The end keeps its word about the kept records when the display goes first
# or the end is cut short. In each case a timer has moved on from ALPHA (a
# minute given, 12.5 s used) while another process holds the store's write
# lock, so that ALPHA's record is kept:
# - the X server ends (as at a logout): the toolkit ends the program, and
#   the store still makes its last try, waiting for the lock: with the lock
#   let go 2.5 s later ALPHA is stored and nothing is said of it; with the
#   lock held on, standard error names ALPHA with its values;
# - the X server stopped a few seconds before SIGTERM: the program, held by
#   the display, is ended by the end's alarm, and standard error names ALPHA
#   with its values;
# - the same end signal again during the end (SIGTERM, SIGINT), in the last
#   try's wait: it still ends the program at once, as that signal does, and
#   names ALPHA.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" || exit 1

fresh_profile
db="$LOCALAPPDATA/tavrin V2.0.0/tavrindb.db"
alpha_line='^  [0-9]+/[0-9]+/[0-9]+ "ALPHA": time given 60 s, time used 1[1-9] s, extra time 0 s$'
report_line="Tavrin: 1 analysis record could not be stored in the database \"$db\": database is locked. It is lost:"

# alpha_kept CASE: a display of its own ($xvfb its server), a fresh store and
# the program ($TAVRIN_PID, its output in $TAVRIN_LOG, its signals at their
# defaults) with ALPHA's record kept behind the lock of $holder, which lets
# it go once the file $release exists.
alpha_kept() {
    start_xvfb
    xvfb="${E2E_PIDS[-1]}"
    seed_profile "INSERT INTO tavrin(title, time) VALUES ('ALPHA', 1), ('BETA', 1);"
    release="$E2E_TMP/release-$RANDOM"
    TAVRIN_LOG="$E2E_TMP/tavrin-$RANDOM.log"
    # A shell's background job starts with SIGINT ignored.
    (cd "$TAVRIN_PROGRAM_DIR" && exec env --default-signal=TERM,HUP,INT ./tavrin) >"$TAVRIN_LOG" 2>&1 &
    TAVRIN_PID=$!
    E2E_PIDS+=("$TAVRIN_PID")
    main="$(wait_for_window "Tavrin" 60 | head -n1)" || fail "$1: the main window did not appear"
    locate_main_window_controls "$main"
    run_first_event_timed "$main"
    sleep_until "$(calc "$t_run + 3")"
    hold_store "$db" 0 "$release"
    sleep_until "$(calc "$t_run + 12.5")"
    keys_to "$control" Right || fail "$1: Right could not be pressed in the timer"
    # BETA's clock runs on with ALPHA kept: no reader gets past the lock.
    sleep 1
}

# ended_with CASE: waits for the program's end; its exit status in $status.
ended_with() {
    wait_for_exit "$TAVRIN_PID" 120 || fail "$1: the program did not end"
    status=0
    wait "$TAVRIN_PID" || status=$?
}

# names_alpha_once CASE: standard error reports ALPHA as lost, once, with its values.
names_alpha_once() {
    [ "$(grep -cxF "$report_line" "$TAVRIN_LOG")" -eq 1 ] && [ "$(grep -cE "$alpha_line" "$TAVRIN_LOG")" -eq 1 ] ||
        fail "$1: standard error does not report ALPHA's record once, with its values: $(cat "$TAVRIN_LOG")"
}

# ---- the X server ends; the lock goes 2.5 s later ----
case="the X server ends, the lock let go 2.5 s later"
alpha_kept "$case"
kill -s TERM "$xvfb"
gone="$(now)"
sleep_until "$(calc "$gone + 2.5")"
touch "$release"
ended_with "$case"
wait "$holder" || fail "$case: the other process could not let the lock go: $(cat "$E2E_TMP/holder.out")"
wait_for_store "$db" "SELECT title, time_given, extra_time FROM analysis" "ALPHA|60|0 " 30
if grep -q "analysis record" "$TAVRIN_LOG"; then fail "$case: standard error speaks of a stored record: $(cat "$TAVRIN_LOG")"; fi
echo "$case: ALPHA stored by the last try, status $status, $(calc "$(now) - $gone") s after the server went"

# ---- the X server ends; the lock stays past the last try's wait ----
case="the X server ends, the lock held on"
alpha_kept "$case"
kill -s TERM "$xvfb"
ended_with "$case"
touch "$release"
wait "$holder" || true
names_alpha_once "$case"
store_is "$db" "SELECT count(*) FROM analysis" "0 " || fail "$case: the store holds a record said to be lost"
echo "$case: ALPHA named on standard error, status $status"

# ---- the X server stopped, then SIGTERM: the alarm ends the program ----
case="the X server stopped, then SIGTERM"
alpha_kept "$case"
kill -s STOP "$xvfb"
undo_at_exit kill -s CONT "$xvfb"
sleep 3
sent="$(now)"
kill -s TERM "$TAVRIN_PID"
ended_with "$case"
kill -s CONT "$xvfb"
touch "$release"
wait "$holder" || true
names_alpha_once "$case"
store_is "$db" "SELECT count(*) FROM analysis" "0 " || fail "$case: the store holds a record said to be lost"
echo "$case: ALPHA named on standard error, status $status, $(calc "$(now) - $sent") s after SIGTERM"

# ---- the same end signal again during the end: the end is cut short ----
for signal in TERM INT; do
    case="SIG$signal again during the end"
    alpha_kept "$case"
    # The second once the first is handled (two sent before the program runs
    # are one): the timer's windows go as the end begins, before the last
    # try's wait for the lock.
    kill -s "$signal" "$TAVRIN_PID"
    wait_for_no_window Timer 60 || fail "$case: the first SIG$signal began no end"
    kill -s "$signal" "$TAVRIN_PID"
    ended_with "$case"
    expected=$((128 + $(kill -l "$signal")))
    [ "$status" -eq "$expected" ] ||
        fail "$case: status $status, not $expected (ended by SIG$signal at once): $(cat "$TAVRIN_LOG")"
    touch "$release"
    wait "$holder" || true
    names_alpha_once "$case"
    echo "$case: ended at once (status $status), ALPHA named on standard error"
done
echo "display gone: ok"
