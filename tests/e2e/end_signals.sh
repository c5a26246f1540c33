#!/usr/bin/env bash
# The program ended by the system (a logout, a shutdown, `kill`, a hang-up,
# Ctrl+C) ends as its close does, without the questions: status 0, promptly.
# - SIGTERM while another process holds the store's lock and two records are
#   kept (ALPHA left with Next and BETA closed with Escape, each after 12.5 s;
#   the signal comes while the "Error" box that names them is open): standard
#   error names both records with their values, and the store holds neither.
# - SIGTERM, SIGHUP and SIGINT with no record kept, the main window idle, its
#   "Save" question open, or a timer running: a clean end, nothing said about
#   records.
# - Started with SIGHUP ignored (as nohup starts it), a hang-up leaves it
#   running, and File > Exit still ends it.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" || exit 1

start_xvfb
fresh_profile
db="$LOCALAPPDATA/tavrin V2.0.0/tavrindb.db"

# start_program [ENV OPTION]: the program from its program folder with the
# three signals at their defaults (a shell's background job starts with
# SIGINT ignored), or as the env OPTION sets them; its standard error in
# $err, its pid in $TAVRIN_PID, its main window in $main.
start_program() {
    err="$E2E_TMP/tavrin-err-$RANDOM.log"
    (cd "$TAVRIN_PROGRAM_DIR" && exec env --default-signal=TERM,HUP,INT "$@" ./tavrin) \
        >"$E2E_TMP/tavrin-out-$RANDOM.log" 2>"$err" &
    TAVRIN_PID=$!
    E2E_PIDS+=("$TAVRIN_PID")
    main="$(wait_for_window "Tavrin" 60 | head -n1)" || fail "the main window did not appear"
}

# end_by SIGNAL CASE: sends SIGNAL and fails unless the program ends with
# status 0; prints how long the end took.
end_by() {
    local sent status=0
    sent="$(now)"
    kill -s "$1" "$TAVRIN_PID"
    wait_for_exit "$TAVRIN_PID" 60 || fail "$2: SIG$1 did not end the program"
    wait "$TAVRIN_PID" || status=$?
    [ "$status" -eq 0 ] || fail "$2: SIG$1 ended the program with status $status"
    printf '%s: SIG%s ended it with status 0, %.2f s after the signal\n' "$2" "$1" "$(calc "$(now) - $sent")"
}

# ---- two records kept on a locked store, then SIGTERM ----
seed_profile "INSERT INTO tavrin(title, time) VALUES ('ALPHA', 1), ('BETA', 1);"
start_program
locate_main_window_controls "$main"
run_first_event_timed "$main"
date_before="$(date +%d/%m/%Y)"
sleep_until "$(calc "$t_run + 3")"
# Another process holds the write lock (BEGIN EXCLUSIVE) until its input ends.
mkfifo "$E2E_TMP/hold"
sqlite3 "$db" <"$E2E_TMP/hold" >"$E2E_TMP/holder.out" 2>&1 &
holder=$!
E2E_PIDS+=("$holder")
exec 7>"$E2E_TMP/hold"
echo "BEGIN EXCLUSIVE;" >&7
locked() { ! sqlite3 "$db" "BEGIN IMMEDIATE; ROLLBACK;" 2>/dev/null; }
poll 60 locked || fail "the lock was not taken: $(cat "$E2E_TMP/holder.out")"
sleep_until "$(calc "$t_run + 12.5")"
xdotool windowfocus --sync "$control"
t_next="$(now)"
xdotool key Right
sleep_until "$(calc "$t_next + 12.5")"
xdotool windowfocus --sync "$control"
t_close="$(now)"
xdotool key Escape
box_of "$TAVRIN_PID" Error 60 >/dev/null || fail "no \"Error\" box after the timer closed on a locked store"
end_by TERM "two records kept"
date_after="$(date +%d/%m/%Y)"
echo "standard error:"
sed 's/^/  | /' "$err"
grep -qxF "Tavrin: 2 analysis record(s) could not be stored in the database \"$db\": database is locked. They are lost:" \
    "$err" || fail "standard error does not say that the two records are lost"
# Each record with its values: the run's date, time given 60 s, no extra time,
# and a time used of more than 10 s (a record at all) and at most 2 s more
# than the wall clock gave the event (a busy machine handles a key late).
awk -v alpha="$(calc "$t_next - $t_run")" -v beta="$(calc "$t_close - $t_next")" \
    -v d1="$date_before" -v d2="$date_after" '
    /^  [0-9]+\/[0-9]+\/[0-9]+ "[A-Z]+": time given [0-9]+ s, time used [0-9]+ s, extra time [0-9]+ s$/ {
        title = $2
        gsub(/[":]/, "", title)
        titles = titles title " "
        ran = title == "ALPHA" ? alpha : beta
        if (($1 != d1 && $1 != d2) || $5 != 60 || $9 <= 10 || $9 > ran + 2 || $13 != 0) {
            printf "%s: not the values of the event, which ran %.2f s\n", $0, ran; bad = 1
        }
    }
    END { if (titles != "ALPHA BETA ") { printf "records named: \"%s\"\n", titles; bad = 1 }; exit bad }' "$err" ||
    fail "standard error does not name ALPHA and BETA with their values"
exec 7>&-
wait "$holder" 2>/dev/null || true
store_is "$db" "SELECT count(*) FROM analysis" "0 " || fail "the store holds records it should have lost"

# ---- no record kept: each signal ends it cleanly, whatever is open ----
seed_profile "INSERT INTO tavrin(title, time) VALUES ('ALPHA', 1);"
clean_end() {
    local signal="$1" state="$2"
    start_program
    case "$state" in
    "the main window idle") ;;
    "its \"Save\" question open")
        keys_to "$main" alt+f e
        box_of "$TAVRIN_PID" Save 60 >/dev/null || fail "Exit asked no \"Save\" question"
        ;;
    "a timer running")
        run_first_event "$main" >/dev/null || fail "\"Run Schedule\" opened no timer"
        sleep 3
        ;;
    esac
    end_by "$signal" "$state"
    if grep -q "record" "$err"; then fail "$state: standard error speaks of records: $(cat "$err")"; fi
}
clean_end TERM "the main window idle"
clean_end HUP "its \"Save\" question open"
clean_end INT "a timer running"
store_is "$db" "SELECT count(*) FROM analysis" "0 " || fail "a record was stored although no event ran 10 s"

# ---- started with SIGHUP ignored: a hang-up leaves it running ----
start_program --ignore-signal=HUP
kill -s HUP "$TAVRIN_PID"
keys_to "$main" alt+f e 2>/dev/null || true
if ! box="$(box_of "$TAVRIN_PID" Save 60)"; then
    process_ended "$TAVRIN_PID" && fail "a hang-up ended the program, which was started with SIGHUP ignored"
    fail "after a hang-up it ignores, Exit asked no \"Save\" question"
fi
keys_to "$box" n
box="$(box_of "$TAVRIN_PID" Close 60)" || fail "Exit asked no \"Close\" question"
keys_to "$box" y
wait_for_exit "$TAVRIN_PID" 60 || fail "Yes did not end the program"
status=0
wait "$TAVRIN_PID" || status=$?
[ "$status" -eq 0 ] || fail "File > Exit after an ignored hang-up ended with status $status"
echo "end signals: ok"
