#!/usr/bin/env bash
# The schedule timer on a store that stops taking writes while the timer runs:
# the database made immutable (chattr +i), and the data root a small tmpfs
# filled up. ALPHA is left with Next and BETA closed with Escape, each after
# 12.5 s; the main window's "Error" box then names both records as not stored
# yet, with SQLite's reason (and the system's after "disk I/O error"), and
# once the store takes writes again (chattr -i, the filler removed) both
# records land in order: nothing is lost. Where
# chattr +i or the mount is refused here, that case is skipped.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" || exit 1

start_xvfb
fresh_profile

# refused_run NAME REFUSE ALLOW REASON...: ALPHA and BETA run on a fresh
# profile under $LOCALAPPDATA, the command REFUSE run 2 s after the start (a
# case skipped where it fails) and ALLOW once the box has been read; the box
# must name the records with one of the REASONs (SQLite's messages for such a
# refusal).
refused_run() {
    local name="$1" refuse="$2" allow="$3" reason texts=() box said
    shift 3
    for reason in "$@"; do
        texts+=("The analysis records of \"ALPHA\", \"BETA\" are not stored yet: $reason. They are kept and stored as soon as the database allows.")
    done
    db="$LOCALAPPDATA/tavrin V2.0.0/tavrindb.db"
    seed_profile "INSERT INTO tavrin(title, time) VALUES ('ALPHA', 1), ('BETA', 1);"
    start_tavrin
    main="$(wait_for_window "Tavrin" 60 | head -n1)" || fail "$name: the main window did not appear"
    locate_main_window_controls "$main"
    run_first_event_timed "$main"
    sleep_until "$(calc "$t_run + 2")"
    if ! $refuse; then
        skip_case_missing "$name: \"$refuse\" is refused here"
        kill "$TAVRIN_PID"
        wait "$TAVRIN_PID" 2>/dev/null || true
        return 0
    fi
    sleep_until "$(calc "$t_run + 12.5")"
    keys_to "$control" Right
    sleep_until "$(calc "$t_run + 25")"
    keys_to "$control" Escape
    box="$(box_of "$TAVRIN_PID" Error 60)" || fail "$name: no \"Error\" box after the timer closed"
    said="$(box_says "$box" "${texts[@]}")" ||
        fail "$name: the box does not say that ALPHA's and BETA's records are not stored yet, for any of: $*"
    echo "$name: the box says: $said"
    $allow
    wait_for_store "$db" "SELECT title FROM analysis ORDER BY id" "ALPHA BETA " 120
    echo "$name: both records stored once the store took writes again"
    kill "$TAVRIN_PID"
    wait "$TAVRIN_PID" 2>/dev/null || true
}

# ---- the database made immutable while the timer runs ----
immutable() { make_immutable "$db"; }
mutable() { chattr -i "$db"; }
refused_run "immutable database" immutable mutable "attempt to write a readonly database" \
    "disk I/O error: Operation not permitted"

# ---- the data root a 1 MiB tmpfs, filled while the timer runs ----
small="$E2E_TMP/small"
mkdir "$small"
fill() { head -c 2M /dev/zero >"$small/filler" 2>/dev/null || [ -s "$small/filler" ]; }
empty() { rm "$small/filler"; }
if [ "$(id -u)" -ne 0 ]; then
    skip_case_missing "the full disk: mounting a tmpfs needs root"
elif mount -t tmpfs -o size=1m tmpfs "$small" 2>/dev/null; then
    undo_at_exit umount -l "$small"
    export LOCALAPPDATA="$small"
    refused_run "full disk" fill empty "database or disk is full" "disk I/O error: No space left on device"
else
    skip_case_missing "the full disk: no tmpfs can be mounted here"
fi
end_check store_refusing
