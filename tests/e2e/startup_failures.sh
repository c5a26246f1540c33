#!/usr/bin/env bash
# A failure that ends the start-up is reported on standard error and in an
# "Error" box, the program exits non-zero, and existing files stay as they were.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" || exit 1

start_xvfb
fresh_profile

# The icon missing from the program folder.
no_icon="$E2E_TMP/no_icon"
cp -r "$TAVRIN_PROGRAM_DIR" "$no_icon"
rm "$no_icon/logo.ico"
expect_failure "$no_icon" "\"$no_icon/logo.ico\" is missing"

# Started from another folder, the program looks there for its files, and the
# text names that folder, not the one the program lies in.
elsewhere="$E2E_TMP/elsewhere"
mkdir -p "$elsewhere"
expect_failure "$elsewhere" "\"$elsewhere/logo.ico\" is missing: the program reads its files from the folder it is started in" \
    "$TAVRIN_PROGRAM_DIR/tavrin"

# A per-user database that is not SQLite is reported and left as it was.
folder="$LOCALAPPDATA/tavrin V2.0.0"
mkdir -p "$folder"
head -c 4096 /dev/urandom >"$folder/tavrindb.db"
sum_before="$(sha256sum "$folder/tavrindb.db")"
expect_failure "$TAVRIN_PROGRAM_DIR" "not a database"
[ "$(sha256sum "$folder/tavrindb.db")" = "$sum_before" ] || fail "the damaged database was changed"
rm "$folder/tavrindb.db"

# The single-instance lock, beside the data it guards, cannot be taken: the
# start-up ends naming the lock file, since the guard could no longer keep a
# second instance away.
lock="$folder/NORVATH DEVELOPMENT TAVRIN APP.lock"
echo "not a lock" >"$E2E_TMP/lock_target"
rm -f "$lock"
ln -s "$E2E_TMP/lock_target" "$lock"
expect_failure "$TAVRIN_PROGRAM_DIR" "lock \"$lock\": it is a symbolic link"
[ "$(cat "$E2E_TMP/lock_target")" = "not a lock" ] || fail "the lock was written through its symbolic link"
[ -z "$(find "$folder" -name tavrindb.db)" ] || fail "a store was made without the lock"
rm "$lock"
if make_immutable "$folder"; then
    expect_failure "$TAVRIN_PROGRAM_DIR" "lock \"$lock\": Operation not permitted"
    [ -z "$(ls -A "$folder")" ] || fail "a store was made without the lock: $(ls -A "$folder")"
    chattr -i "$folder"
else
    skip_case_missing "the data folder that takes no file: chattr +i does not work here"
fi

start_tavrin
wait_for_window "Tavrin" 60 >/dev/null || fail "no main window on a fresh profile"
kill "$TAVRIN_PID"
wait "$TAVRIN_PID" 2>/dev/null || true

# A per-user database that another program holds (BEGIN EXCLUSIVE) is named
# as in use, not as damaged, and left untouched.
sum_before="$(sha256sum "$folder/tavrindb.db")"
hold_store "$folder/tavrindb.db" 3600
expect_failure "$TAVRIN_PROGRAM_DIR" "database \"$folder/tavrindb.db\" cannot be used: database is locked. Another program is using the database: close that program and start again\. The file is left as it is\.$"
! grep -q "Move the file away" "$E2E_TMP/err.log" || fail "a held database was called damaged: $(cat "$E2E_TMP/err.log")"
kill "$holder"
wait "$holder" 2>/dev/null || true
[ "$(sha256sum "$folder/tavrindb.db")" = "$sum_before" ] || fail "the held database was changed"

# The same when another program takes the database after the store has opened
# it, before the main window's first reads: gdb stops the program as the main
# window is made, a holder takes the lock (BEGIN EXCLUSIVE), and the program
# goes on. The report gives the held store's advice, not the damaged file's.
late="$E2E_TMP/late_holder"
cat >"$E2E_TMP/take_lock.sh" <<'SCRIPT'
#!/usr/bin/env bash
# take_lock.sh DB NAME: a holder of DB's lock in the background, its pid in
# NAME.pid; returns once the lock is held.
python3 -c '
import sqlite3, sys, time
store = sqlite3.connect(sys.argv[1], isolation_level=None, timeout=60)
store.execute("BEGIN EXCLUSIVE")
print("locked", flush=True)
time.sleep(3600)' "$1" >"$2.out" 2>&1 &
echo $! >"$2.pid"
for _ in $(seq 1200); do
    grep -q '^locked$' "$2.out" && exit 0
    sleep 0.1
done
exit 1
SCRIPT
cat >"$E2E_TMP/at_first_reads.gdb" <<GDB
set breakpoint pending on
set pagination off
break TavrinWindow::TavrinWindow
run
shell bash "$E2E_TMP/take_lock.sh" "$folder/tavrindb.db" "$late"
delete
continue
GDB
cat >"$E2E_TMP/at_first_reads" <<SCRIPT
#!/bin/sh
exec gdb -q -nx -batch -return-child-result -x "$E2E_TMP/at_first_reads.gdb" --args "$TAVRIN_PROGRAM_DIR/tavrin"
SCRIPT
chmod +x "$E2E_TMP/at_first_reads"
if ! command -v gdb >/dev/null; then
    skip_case_missing "the lock taken before the main window's first reads: gdb is missing (package gdb)"
elif ! gdb -q -nx -batch -ex run --args /bin/true >"$E2E_TMP/gdb_check.log" 2>&1 ||
    grep -q "ptrace" "$E2E_TMP/gdb_check.log"; then
    skip_case_missing "the lock taken before the main window's first reads: gdb cannot run a program here: $(cat "$E2E_TMP/gdb_check.log")"
else
    undo_at_exit bash -c "kill \$(cat '$late.pid')"
    expect_failure "$TAVRIN_PROGRAM_DIR" "^Tavrin cannot start: database is locked (the database \"$folder/tavrindb.db\")\. Another program is using the database: close that program and start again\. The file is left as it is\.$" \
        "$E2E_TMP/at_first_reads"
    [ -s "$late.pid" ] || fail "the program was not stopped before the main window's first reads: $(cat "$E2E_TMP/err.log")"
    kill "$(cat "$late.pid")"
fi

# A per-user database that cannot be written is named and left untouched.
sum_before="$(sha256sum "$folder/tavrindb.db")"
if make_immutable "$folder/tavrindb.db"; then
    expect_failure "$TAVRIN_PROGRAM_DIR" "database \"$folder/tavrindb.db\" cannot be written: Operation not permitted"
    [ "$(sha256sum "$folder/tavrindb.db")" = "$sum_before" ] || fail "the read-only database was changed"
    chattr -i "$folder/tavrindb.db"
else
    skip_case_missing "the read-only database: chattr +i does not work here"
fi

# A first start on a full disk: a real 64 KiB tmpfs as the data root, filled.
# Nothing is left at the database's path, and the next start, with space
# again, runs.
small="$E2E_TMP/small"
mkdir "$small"
if [ "$(id -u)" -ne 0 ]; then
    skip_case_missing "the full disk: mounting a tmpfs needs root"
elif mount -t tmpfs -o size=64k tmpfs "$small" 2>/dev/null; then
    undo_at_exit umount -l "$small"
    export LOCALAPPDATA="$small"
    mkdir "$small/tavrin V2.0.0"
    head -c 1M /dev/zero >"$small/filler" 2>/dev/null || true
    expect_failure "$TAVRIN_PROGRAM_DIR" "folder \"$small/tavrin V2.0.0\": No space left on device"
    left="$(ls -A "$small/tavrin V2.0.0" | grep -v '^NORVATH DEVELOPMENT TAVRIN APP\.lock$' || true)"
    [ -z "$left" ] || fail "the failed copy left $left"
    rm "$small/filler"
    start_tavrin
    wait_for_window "Tavrin" 60 >/dev/null || fail "no main window once the disk had space again"
    [ "$(sqlite3 "$small/tavrin V2.0.0/tavrindb.db" "SELECT count(*) FROM settings")" = 11 ] ||
        fail "the copy made once the disk had space is not the template"
else
    skip_case_missing "the full disk: no tmpfs can be mounted here"
fi
end_check startup_failures
