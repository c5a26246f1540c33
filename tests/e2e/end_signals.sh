#!/usr/bin/env bash
# The program ended by the system (a logout, a shutdown, `kill`, a hang-up,
# Ctrl+C) ends as its close does, without the questions: status 0, promptly.
# - SIGTERM and SIGHUP together, as a logout sends them, while another process
#   holds the store's lock and two records are kept (ALPHA left with Next and
#   BETA closed with Escape, each after 12.5 s; the signals come while the
#   "Error" box that names them is open): one end, whose standard error names
#   both records with their values, and the store holds neither.
# - SIGTERM while a timer runs and a record (ALPHA, left with Next) is kept on
#   a locked store, with the end held where standard error names the record
#   (a pipe left full): by then neither of the timer's windows exists on the
#   X server any more; they go before the main window and the store, as after
#   the close. A SIGHUP then, during the end, is the same request: the end
#   goes on, status 0, ALPHA named.
# - SIGTERM while a record (ALPHA, closed with Escape) is kept on a database
#   removed during the run, with the X server stopped while the end waits to
#   write its report (a pipe left full): the end, past the store, is held in
#   the application's teardown, which waits for the server. A SIGHUP then is still the same
#   request: once the server goes on, status 0, ALPHA named.
# - SIGTERM, SIGHUP and SIGINT with no record kept, the main window idle, its
#   "Save" question open, or a timer running: a clean end, nothing said about
#   records.
# - Started with SIGHUP ignored (as nohup starts it), a hang-up leaves it
#   running, and File > Exit still ends it.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" || exit 1

start_xvfb
xvfb="${E2E_PIDS[0]}"  # the X server, start_xvfb's process
fresh_profile
db="$LOCALAPPDATA/tavrin V2.0.0/tavrindb.db"

# start_program [--error-pipe] [ENV OPTION]: the program from its program
# folder with the three signals at their defaults (a shell's background job
# starts with SIGINT ignored), or as the env OPTION sets them; its standard
# error in $err, its pid in $TAVRIN_PID, its main window in $main. With
# --error-pipe its standard error is a pipe that $reader copies to $err.
start_program() {
    err="$E2E_TMP/tavrin-err-$RANDOM.log"
    local to="$err"
    if [ "${1:-}" = --error-pipe ]; then
        shift
        to="$E2E_TMP/error-pipe"
        rm -f "$to"
        mkfifo "$to"
        cat <"$to" >"$err" &
        reader=$!
        E2E_PIDS+=("$reader")
    fi
    (cd "$TAVRIN_PROGRAM_DIR" && exec env --default-signal=TERM,HUP,INT "$@" ./tavrin) \
        >"$E2E_TMP/tavrin-out-$RANDOM.log" 2>"$to" &
    TAVRIN_PID=$!
    E2E_PIDS+=("$TAVRIN_PID")
    main="$(wait_for_window "Tavrin" 60 | head -n1)" || fail "the main window did not appear"
}

# end_by "SIGNAL..." CASE: sends each SIGNAL, one right after the other, and
# fails unless the program ends with status 0; prints how long the end took.
end_by() {
    local sent status=0 signal names
    names="$(printf 'SIG%s ' $1)"
    sent="$(now)"
    for signal in $1; do kill -s "$signal" "$TAVRIN_PID"; done
    wait_for_exit "$TAVRIN_PID" 60 || fail "$2: ${names}did not end the program"
    wait "$TAVRIN_PID" || status=$?
    [ "$status" -eq 0 ] || fail "$2: ${names}ended the program with status $status"
    printf '%s: %sended it with status 0, %.2f s after the first\n' "$2" "$names" "$(calc "$(now) - $sent")"
}

# fill_error_pipe: stops $reader and fills the pipe of the program's standard
# error (--error-pipe), so that the program's next write there waits until
# $reader goes on; writes_error is true while the program's main thread waits
# in that write.
fill_error_pipe() {
    kill -s STOP "$reader"
    python3 -c '
import os, sys
pipe = os.open(sys.argv[1], os.O_WRONLY | os.O_NONBLOCK)
for size in (4096, 1):
    try:
        while True:
            os.write(pipe, b"\n" * size)
    except BlockingIOError:
        pass' "$E2E_TMP/error-pipe"
}
write_call="$(printf '#include <sys/syscall.h>\nSYS_write\n' | cc -E -P - | tail -n1)"
writes_error() {
    local call fd rest
    read -r call fd rest <"/proc/$TAVRIN_PID/syscall" && [ "$call" = "$write_call" ] && [ "$fd" = 0x2 ]
}

# ---- two records kept on a locked store, then SIGTERM ----
seed_profile "INSERT INTO tavrin(title, time) VALUES ('ALPHA', 1), ('BETA', 1);"
start_program
locate_main_window_controls "$main"
run_first_event_timed "$main"
date_before="$(date +%d/%m/%Y)"
sleep_until "$(calc "$t_run + 3")"
# Another process holds the write lock (BEGIN EXCLUSIVE) until its input ends;
# it waits for a lock that the program holds in that moment.
mkfifo "$E2E_TMP/hold"
sqlite3 "$db" <"$E2E_TMP/hold" >"$E2E_TMP/holder.out" 2>&1 &
holder=$!
E2E_PIDS+=("$holder")
exec 7>"$E2E_TMP/hold"
printf '.timeout 60000\nBEGIN EXCLUSIVE;\n' >&7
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
end_by "TERM HUP" "two records kept"
date_after="$(date +%d/%m/%Y)"
echo "standard error:"
sed 's/^/  | /' "$err"
grep -qxF "Tavrin: 2 analysis records could not be stored in the database \"$db\": database is locked. They are lost:" \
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

# ---- a record kept, then SIGTERM; SIGHUP with the end past the store ----
seed_profile "INSERT INTO tavrin(title, time) VALUES ('ALPHA', 1), ('BETA', 1);"
start_program --error-pipe
locate_main_window_controls "$main"
run_first_event_timed "$main"
sleep_until "$(calc "$t_run + 3")"
rm -f "$db"
sleep_until "$(calc "$t_run + 12.5")"
keys_to "$control" Escape || fail "Escape could not be pressed in the timer"
box_of "$TAVRIN_PID" Error 60 >/dev/null || fail "no \"Error\" box after the timer closed on a removed database"
fill_error_pipe
kill -s TERM "$TAVRIN_PID"
poll 60 writes_error ||
    fail "the end did not come to write on standard error (its main thread: $(cat "/proc/$TAVRIN_PID/syscall" 2>&1))"
# The X server stopped while the end waits to write its report: past the
# store, the application's teardown waits for the server.
kill -s STOP "$xvfb"
kill -s CONT "$reader"
futex_call="$(printf '#include <sys/syscall.h>\nSYS_futex\n' | cc -E -P - | tail -n1)"
waits() {
    local call rest
    read -r call rest <"/proc/$TAVRIN_PID/syscall" && [ "$call" = "$futex_call" ]
}
poll 60 waits || {
    kill -s CONT "$xvfb"
    fail "the end does not wait for the X server (its main thread: $(cat "/proc/$TAVRIN_PID/syscall" 2>&1))"
}
kill -s HUP "$TAVRIN_PID"
kill -s CONT "$xvfb"
wait_for_exit "$TAVRIN_PID" 60 || fail "the program did not end once the X server went on"
status=0
wait "$TAVRIN_PID" || status=$?
wait "$reader" || true
[ "$status" -eq 0 ] || fail "SIGTERM with ALPHA kept, SIGHUP in the application's teardown: status $status"
grep -qE '^  [0-9/]+ "ALPHA": time given 60 s' "$err" || fail "standard error does not name ALPHA: $(cat "$err")"
echo "SIGHUP in the application's teardown changed nothing"

# ---- a timer running and a record kept on a locked store, then SIGTERM ----
# The extended screen on: the timer has its display window as well.
seed_profile "INSERT INTO tavrin(title, time) VALUES ('ALPHA', 1), ('BETA', 1);
    UPDATE settings SET settings_val = 'enable' WHERE settings = 'extend_screen';"
start_program --error-pipe
locate_main_window_controls "$main"
run_first_event_timed "$main"
sleep_until "$(calc "$t_run + 3")"
hold_store "$db" 0 "$E2E_TMP/release"
sleep_until "$(calc "$t_run + 12.5")"
keys_to "$control" Right || fail "Right could not be pressed in the timer"
# ALPHA is kept, not stored; BETA's clock runs on, in the timer's two windows.
timer_windows="$(xdotool search --name '^Timer$' 2>/dev/null || true)"
[ "$(echo "$timer_windows" | wc -w)" -eq 2 ] || fail "not two timer windows but: $timer_windows"
# The pipe is left full, its reader stopped: the program's next write to
# standard error waits until the reader goes on.
fill_error_pipe
kill -s TERM "$TAVRIN_PID"
poll 60 writes_error ||
    fail "the end did not come to write on standard error (its main thread: $(cat "/proc/$TAVRIN_PID/syscall" 2>&1))"
left="$(xdotool search --name '^Timer$' 2>/dev/null || true)"
kill -s HUP "$TAVRIN_PID"
kill -s CONT "$reader"
touch "$E2E_TMP/release"
wait_for_exit "$TAVRIN_PID" 60 || fail "the program did not end once standard error was read"
status=0
wait "$TAVRIN_PID" || status=$?
wait "$reader" || true
# What the program wrote after the pipe was filled (the lines after the
# filler's empty ones): the report first.
said="$(awk 'NF == 0 { said = ""; next } { said = said $0 "\n" } END { printf "%s", said }' "$err")"
[ -z "$left" ] || fail "the timer's windows ($(echo $left)) still exist when the end writes on standard error: $said"
[ "$status" -eq 0 ] || fail "SIGTERM with a timer running, SIGHUP during the end: status $status"
head -n1 <<<"$said" | grep -q '^Tavrin: 1 analysis record could not be stored' &&
    grep -qE '^  [0-9/]+ "ALPHA": time given 60 s' <<<"$said" ||
    fail "standard error does not begin with the store's report that names ALPHA: $said"
echo "a timer running: its windows were gone before the store's report; SIGHUP during the end changed nothing"
wait "$holder" 2>/dev/null || true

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
