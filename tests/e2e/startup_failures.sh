#!/usr/bin/env bash
# A failure that ends the start-up is reported on standard error and in an
# "Error" box, the program exits non-zero, and existing files stay as they were.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" || exit 1

start_xvfb
fresh_profile

# expect_failure FOLDER TEXT: starts the program in FOLDER, answers its "Error"
# box, and checks the exit status and standard error.
expect_failure() {
    local folder="$1" text="$2" pid box status
    (cd "$folder" && exec ./tavrin) >"$E2E_TMP/out.log" 2>"$E2E_TMP/err.log" &
    pid=$!
    E2E_PIDS+=("$pid")
    box="$(wait_for_window "Error" 60)" || fail "no \"Error\" box ($text)"
    keys_to "$(echo "$box" | head -n1)" Return
    wait_for_exit "$pid" || fail "the program did not end after the box ($text)"
    status=0
    wait "$pid" || status=$?
    [ "$status" -ne 0 ] || fail "exit status 0 after a failed start ($text)"
    grep -q "$text" "$E2E_TMP/err.log" || fail "standard error does not name \"$text\": $(cat "$E2E_TMP/err.log")"
}

# The icon missing from the program folder.
no_icon="$E2E_TMP/no_icon"
cp -r "$TAVRIN_PROGRAM_DIR" "$no_icon"
rm "$no_icon/logo.ico"
expect_failure "$no_icon" "logo.ico"

# A per-user database that is not SQLite is reported and left as it was.
folder="$LOCALAPPDATA/tavrin V2.0.0"
mkdir -p "$folder"
head -c 4096 /dev/urandom >"$folder/tavrindb.db"
sum_before="$(sha256sum "$folder/tavrindb.db")"
expect_failure "$TAVRIN_PROGRAM_DIR" "not a database"
[ "$(sha256sum "$folder/tavrindb.db")" = "$sum_before" ] || fail "the damaged database was changed"
echo "startup_failures: ok"
