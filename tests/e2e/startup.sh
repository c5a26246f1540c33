#!/usr/bin/env bash
# A first start creates the per-user database; a second start is refused with
# "App is Already Running" and ends after OK, leaving the first one running.
# Then a table of start-up cases, each on a profile of its own.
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
[ -z "$(xdotool search --all --onlyvisible --pid "$second" --name '^Tavrin$' 2>/dev/null || true)" ] ||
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
kill "$TAVRIN_PID"
wait "$TAVRIN_PID" 2>/dev/null || true

# ---- the table of start-up cases ----

CASE_DIR=""
CASE_FIRST_PID=${#E2E_PIDS[@]}
# new_case: a profile of its own under $CASE_DIR; the programs that the case
# before started are ended.
new_case() {
    local pid
    for pid in "${E2E_PIDS[@]:$CASE_FIRST_PID}"; do kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true; done
    CASE_FIRST_PID=${#E2E_PIDS[@]}
    CASE_DIR="$(mktemp -d "$E2E_TMP/case.XXXXXX")"
    export LOCALAPPDATA="$CASE_DIR/appdata" XDG_RUNTIME_DIR="$CASE_DIR/runtime"
    mkdir -p "$LOCALAPPDATA" "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
}

# leftmost_label_x ID: the left edge of the leftmost grey entry label: in a
# window laid out left to right "ENTER TITLE:", centred in the first of the
# four equal columns.
leftmost_label_x() {
    import -window "$1" "$CASE_DIR/labels.png"
    white_blobs "$CASE_DIR/labels.png" -fill black +opaque '#BEBEBE' -fill white -opaque '#BEBEBE' |
        awk '$1 > 30 && $2 > 8 { print $3 }' | sort -n | head -n1 | grep .
}

# Toolkit options on the command line change nothing: one window titled
# "Tavrin", 550x400, centred on the screen, its entry row from the left.
case_toolkit_options() {
    local id geometry x
    start_tavrin "$@"
    id="$(wait_for_window "Tavrin" 60)" || fail "no window titled \"Tavrin\" with $*"
    [ "$(echo "$id" | wc -l)" -eq 1 ] || fail "more than one window titled \"Tavrin\" with $*"
    no_window X || fail "a window titled \"X\" with $*"
    geometry="$(window_geometry "$id")"
    [ "$geometry" = "550x400+$(((SCREEN_W - 550) / 2))+$(((SCREEN_H - 400) / 2))" ] ||
        fail "the main window stands at $geometry with $*"
    x="$(poll 30 leftmost_label_x "$id")" || fail "no entry label found in the main window with $*"
    [ "$x" -lt $((550 / 4)) ] || fail "the entry row is mirrored with $*: its leftmost label starts at x=$x"
}

# A "logo.ico" of garbage bytes ends the start-up like a missing one.
case_garbage_icon() {
    local folder="$CASE_DIR/program"
    cp -r "$TAVRIN_PROGRAM_DIR" "$folder"
    head -c 4096 /dev/urandom >"$folder/logo.ico"
    expect_failure "$folder" "$folder/logo.ico\" cannot be read as an icon"
}

# One data folder, three runtime folders (R1, R2, none): one instance runs,
# the other two are told "App is Already Running" and end.
case_runtime_folders() {
    local first second box runtime
    export XDG_RUNTIME_DIR="$CASE_DIR/R1"
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    start_tavrin
    first=$TAVRIN_PID
    wait_for_window "Tavrin" 60 >/dev/null || fail "the first instance showed no main window"
    for runtime in R2 unset; do
        if [ "$runtime" = unset ]; then
            unset XDG_RUNTIME_DIR
        else
            export XDG_RUNTIME_DIR="$CASE_DIR/$runtime"
            mkdir -m 700 "$XDG_RUNTIME_DIR"
        fi
        start_tavrin
        second=$TAVRIN_PID
        box="$(wait_for_window "App Running" 60)" || fail "XDG_RUNTIME_DIR $runtime: no \"App Running\" box"
        [ "$(window_ids "Tavrin" | wc -l)" -eq 1 ] || fail "XDG_RUNTIME_DIR $runtime: two main windows"
        keys_to "$(echo "$box" | head -n1)" Return
        wait_for_exit "$second" || fail "XDG_RUNTIME_DIR $runtime: the refused start did not end"
        kill -0 "$first" 2>/dev/null || fail "XDG_RUNTIME_DIR $runtime: the first instance ended"
    done
}

# Under umask 000 the folders a first start makes are its owner's alone, and
# so is the database.
case_umask() {
    local folder mask
    export LOCALAPPDATA="$CASE_DIR/appdata/made"
    folder="$LOCALAPPDATA/tavrin V2.0.0"
    mask="$(umask)"
    umask 000
    start_tavrin
    umask "$mask"
    wait_for_window "Tavrin" 60 >/dev/null || fail "no main window under umask 000"
    [ "$(stat -c '%a' "$LOCALAPPDATA" "$folder" "$folder/tavrindb.db" | tr '\n' ' ')" = "700 700 600 " ] ||
        fail "under umask 000: $(stat -c '%a %n' "$LOCALAPPDATA" "$folder" "$folder/tavrindb.db" | tr '\n' ' ')"
}

# A first-start copy killed part-way left its temporary file: the next start
# removes it, and copies the template.
case_leftover_part() {
    local folder="$LOCALAPPDATA/tavrin V2.0.0"
    mkdir -p "$folder"
    head -c 8192 "$TAVRIN_PROGRAM_DIR/tavrindb.db" >"$folder/tavrindb.db.part.Qx7Tz2"
    start_tavrin
    wait_for_window "Tavrin" 60 >/dev/null || fail "no main window with a leftover copy"
    [ ! -e "$folder/tavrindb.db.part.Qx7Tz2" ] || fail "the leftover copy is still there"
    [ "$(sqlite3 "$folder/tavrindb.db" "SELECT count(*) FROM settings")" = 11 ] ||
        fail "the database is not the template's copy"
}

# NAME|COMMAND: each row runs on a profile of its own.
CASES=(
    "-reverse changes nothing|case_toolkit_options -reverse"
    "-qwindowtitle X -qwindowgeometry 300x200+0+0 change nothing|case_toolkit_options -qwindowtitle X -qwindowgeometry 300x200+0+0"
    "a logo.ico of garbage ends the start-up with its box|case_garbage_icon"
    "XDG_RUNTIME_DIR R1, R2, unset on one LOCALAPPDATA: one instance|case_runtime_folders"
    "umask 000: folders 0700, database 0600|case_umask"
    "a leftover .part copy is gone after the next start|case_leftover_part"
)
for row in "${CASES[@]}"; do
    new_case
    eval "${row#*|}"
    echo "startup: ok: ${row%%|*}"
done
echo "startup: ok"
