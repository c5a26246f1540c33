#!/usr/bin/env bash
# The first start's copy of the template database, as the system calls of a
# real run under strace show it: the bytes go to a temporary file beside the
# database, that file is flushed (fsync) after its last write, renamed onto
# the database's name, nothing writes to it after the rename, and the folder
# is flushed after the rename.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" || exit 1

command -v strace >/dev/null || fail "strace is missing (package strace)"
start_xvfb
fresh_profile

folder="$LOCALAPPDATA/tavrin V2.0.0"
target="$folder/tavrindb.db"
trace="$E2E_TMP/trace"
# One file a thread (-ff), so that no call is split across lines; each
# descriptor is printed with the file it stands for (-y), as it is at the call.
(cd "$TAVRIN_PROGRAM_DIR" &&
    exec strace -f -ff -y -qq -e signal=none -o "$trace" \
        -e trace=openat,close,write,pwrite64,writev,fsync,fdatasync,rename,renameat,renameat2,unlink ./tavrin) \
    >"$E2E_TMP/tavrin.log" 2>&1 &
E2E_PIDS+=($!)
main="$(wait_for_window "Tavrin" 120)" || fail "the main window did not appear: $(cat "$E2E_TMP/tavrin.log")"
[ -f "$target" ] || fail "no database at $target"
kill "$(xdotool getwindowpid "$(echo "$main" | head -n1)")"

# The thread that made the temporary file holds the whole copy.
copier="$(grep -l -F "\"$target.part." "$trace".* | head -n1)" || fail "no temporary file beside \"$target\" was opened"

# Every finding is printed; none means the copy kept its order.
findings="$(awk -v temp_prefix="$target.part." -v target="$target" -v folder="$folder" \
    -v size="$(stat -c %s "$TAVRIN_PROGRAM_DIR/tavrindb.db")" '
    # The file a descriptor argument stands for: the text between < and > of "(5</path>".
    function fd_path(line,   rest) {
        rest = substr(line, index(line, "<") + 1)
        return substr(rest, 1, index(rest, ">") - 1)
    }
    function result(line) { return $NF }
    !temp && /^openat\(/ && index($0, "\"" temp_prefix) && / = [0-9]+</ {
        temp = fd_path(substr($0, index($0, " = ")))
        next
    }
    !temp { next }
    folder_flushed { next }
    /^(write|pwrite64|writev)\(/ {
        path = fd_path($0)
        if (path == temp && !renamed) {
            written += result($0); last_write = NR
            if (flushed) print "a write to the temporary file after its fsync"
        } else if (renamed && (path == target || path == temp)) {
            print "a write to the database after the rename (" result($0) " bytes)"
        }
        next
    }
    /^(fsync|fdatasync)\(/ && result($0) == 0 {
        path = fd_path($0)
        if (path == temp && !renamed) flushed = NR
        else if (path == folder && renamed) folder_flushed = NR
        next
    }
    /^rename/ && index($0, "\"" temp "\"") && index($0, "\"" target "\"") {
        if (result($0) == 0) renamed = NR
        else print "the rename failed: " $0
        next
    }
    END {
        if (!temp) { print "no temporary file was made"; exit }
        if (written != size) print "the temporary file got " written + 0 " of the template'"'"'s " size " bytes"
        if (!flushed) print "the temporary file was not flushed (fsync) before the rename"
        else if (flushed < last_write) print "the temporary file was written after its fsync"
        if (!renamed) print "the temporary file was not renamed onto \"" target "\""
        else if (!folder_flushed) print "the folder \"" folder "\" was not flushed (fsync) after the rename"
    }' "$copier")"
[ -z "$findings" ] || fail "the first-start copy, from strace ($copier):
$findings"
echo "first_start_copy: ok"
