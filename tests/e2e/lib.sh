# Helpers for end-to-end checks of the real program under Xvfb. Each check
# gets its own display, data root and runtime folder, and cleans up after itself.
set -euo pipefail

: "${TAVRIN_PROGRAM_DIR:?set by CTest}"
E2E_TMP="$(mktemp -d)"
E2E_PIDS=()
SCREEN_W=1920
SCREEN_H=1080

e2e_cleanup() {
    local pid
    for pid in "${E2E_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${E2E_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$E2E_TMP"
}
trap e2e_cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    # What the program said before the failure goes with it: these logs are
    # removed with the check's folder.
    local log
    for log in "${E2E_TMP:-/nonexistent}"/tavrin-*.log; do
        [ -s "$log" ] || continue
        echo "--- the program's output, ${log##*/}:" >&2
        tail -n 20 "$log" >&2
    done
    exit 1
}

# A step that fails where `set -e` ends the check says what failed, where, and
# with which status, as fail does: no check ends without a word. The trap is
# inherited by functions and subshells (errtrace); it speaks only where errexit
# is in force, so a failure that the check tests for (if, ||, !) or that a
# command substitution lets pass stays quiet, as before.
set -o errtrace
failed_step() {
    [[ $- == *e* ]] || return 0
    fail "$3: \`$2\` failed with status $1"
}
trap 'failed_step $? "$BASH_COMMAND" "${BASH_SOURCE[0]##*/} line $LINENO${FUNCNAME:+ (in $FUNCNAME)}"' ERR

# A check that needs a service or tool missing here is reported Skipped (exit
# 77, CTest's SKIP_RETURN_CODE), never Passed; with TAVRIN_REQUIRE_SERVICES=1
# (as scripts/test sets it) it fails instead, naming what is missing.
#   skip_missing WHAT...        the whole check cannot run: ends it now
#   skip_case_missing WHAT...   one case cannot run: the others go on, and
#                               end_check reports the check Skipped
#   end_check NAME              the last line of a check that has such cases
E2E_SKIPPED=()
refuse_skip() {
    [ "${TAVRIN_REQUIRE_SERVICES:-}" != 1 ] || fail "TAVRIN_REQUIRE_SERVICES=1 forbids skipping this: $*"
}
skip_missing() {
    refuse_skip "$@"
    echo "SKIPPED [missing service] $*"
    exit 77
}
skip_case_missing() {
    refuse_skip "$@"
    echo "SKIPPED one case [missing service] $*"
    E2E_SKIPPED+=("$*")
}
end_check() {
    if [ ${#E2E_SKIPPED[@]} -gt 0 ]; then
        echo "$1: the other cases ok; skipped ${#E2E_SKIPPED[@]} case(s) for what is missing here"
        exit 77
    fi
    echo "$1: ok"
}

# poll SECONDS COMMAND...: runs COMMAND every 0.2 s until it succeeds or
# SECONDS have passed on the wall clock; prints the output of the run that
# succeeded. Every wait of these checks is built on it: a busy machine makes a
# check slower, never red.
poll() {
    local seconds="$1" deadline out="$E2E_TMP/poll.$RANDOM$RANDOM"
    shift
    deadline=$((SECONDS + seconds))
    while :; do
        # Not in a subshell: what COMMAND sets stays set for the caller.
        if "$@" >"$out"; then
            cat "$out"
            rm -f "$out"
            return 0
        fi
        if [ "$SECONDS" -ge "$deadline" ]; then
            rm -f "$out"
            return 1
        fi
        sleep 0.2
    done
}

# Starts Xvfb on a display it picks itself (so parallel checks never share
# one) and exports DISPLAY; again, a new server in place of the last.
start_xvfb() {
    local fifo="$E2E_TMP/displayfd" n=""
    rm -f "$fifo"
    mkfifo "$fifo"
    # -noreset: without it the server resets each time its last client
    # leaves, and drops a client that connected in that moment; a program
    # started just as the check's own xdotool left would then die with
    # "could not connect to display".
    Xvfb -displayfd 3 -screen 0 "${SCREEN_W}x${SCREEN_H}x24" -nolisten tcp -noreset 3>"$fifo" >"$E2E_TMP/xvfb.log" 2>&1 &
    E2E_PIDS+=($!)
    read -r -t 60 n <"$fifo" || true
    [ -n "$n" ] || fail "no Xvfb display could be started: $(cat "$E2E_TMP/xvfb.log")"
    export DISPLAY=":$n"
    poll 60 xdpyinfo >/dev/null || fail "Xvfb on $DISPLAY does not answer"
}

# A fresh data root and runtime folder for the program.
fresh_profile() {
    export LOCALAPPDATA="$E2E_TMP/appdata"
    export XDG_RUNTIME_DIR="$E2E_TMP/runtime"
    mkdir -p "$LOCALAPPDATA" "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
    export QT_QPA_PLATFORM=xcb
    # No desktop session bus: notifications are simply not sent.
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$E2E_TMP/no-bus"
}

# seed_profile SQL: the per-user database made from the template before the
# first start, with SQL run on it.
seed_profile() {
    local folder="$LOCALAPPDATA/tavrin V2.0.0"
    mkdir -p "$folder"
    cp "$TAVRIN_PROGRAM_DIR/tavrindb.db" "$folder/tavrindb.db"
    sqlite3 "$folder/tavrindb.db" "$1"
}

# start_tavrin [ARGUMENTS...]: starts the program from its program folder;
# its pid lands in $TAVRIN_PID, what it writes (standard output and error) in
# the file $TAVRIN_LOG.
start_tavrin() {
    TAVRIN_LOG="$E2E_TMP/tavrin-$#-$RANDOM.log"
    (cd "$TAVRIN_PROGRAM_DIR" && exec ./tavrin "$@") >"$TAVRIN_LOG" 2>&1 &
    TAVRIN_PID=$!
    E2E_PIDS+=("$TAVRIN_PID")
}

# expect_failure FOLDER TEXT [PROGRAM]: starts PROGRAM (FOLDER's ./tavrin) in
# FOLDER, answers its "Error" box, and checks that no main window was shown,
# the exit status is not 0 and standard error names TEXT.
expect_failure() {
    local folder="$1" text="$2" program="${3:-./tavrin}" pid box status
    (cd "$folder" && exec "$program") >"$E2E_TMP/out.log" 2>"$E2E_TMP/err.log" &
    pid=$!
    E2E_PIDS+=("$pid")
    box="$(wait_for_window "Error" 60)" || fail "no \"Error\" box ($text)"
    [ -z "$(xdotool search --all --onlyvisible --pid "$pid" --name '^Tavrin$' 2>/dev/null || true)" ] ||
        fail "a main window was shown ($text)"
    keys_to "$(echo "$box" | head -n1)" Return
    wait_for_exit "$pid" || fail "the program did not end after the box ($text)"
    status=0
    wait "$pid" || status=$?
    [ "$status" -ne 0 ] || fail "exit status 0 after a failed start ($text)"
    grep -q -- "$text" "$E2E_TMP/err.log" || fail "standard error does not name \"$text\": $(cat "$E2E_TMP/err.log")"
}

# window_ids TITLE: the ids of the shown windows with exactly that title;
# fails when there is none.
window_ids() {
    xdotool search --onlyvisible --name "^${1}\$" 2>/dev/null
}

no_window() {
    ! window_ids "$1" >/dev/null
}

process_ended() {
    ! kill -0 "$1" 2>/dev/null
}

# wait_for_window TITLE [SECONDS]: prints the ids of the windows with exactly that title.
wait_for_window() {
    poll "${2:-30}" window_ids "$1"
}

# wait_for_no_window TITLE [SECONDS]
wait_for_no_window() {
    poll "${2:-30}" no_window "$1"
}

# wait_for_exit PID [SECONDS]: succeeds once the process has ended.
wait_for_exit() {
    poll "${2:-30}" process_ended "$1"
}

# store_is DB SQL EXPECTED: SQL on the database DB prints EXPECTED (its lines
# joined by spaces, each followed by one).
store_is() {
    [ "$(sqlite3 "$1" "$2" 2>/dev/null | tr '\n' ' ')" = "$3" ]
}

# wait_for_store DB SQL EXPECTED [SECONDS]: waits until the store holds
# EXPECTED; fails naming what it holds.
wait_for_store() {
    poll "${4:-30}" store_is "$1" "$2" "$3" ||
        fail "the store holds \"$(sqlite3 "$1" "$2" 2>/dev/null | tr '\n' ' ')\", expected \"$3\" ($2)"
}

# window_geometry ID: "WxH+X+Y" of a window.
window_geometry() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
        /Width:/ {w=$NF} /Height:/ {h=$NF} END {print w "x" h "+" x "+" y}'
}

# find_clock_windows TITLE: exactly two windows titled TITLE, the control
# window at 0,0 and the display window at (screen width, 0), both of the
# screen's size, into $control and $display; $geometries says what was found.
find_clock_windows() {
    local ids id geometry
    control="" display="" geometries=""
    ids="$(window_ids "$1")" || return 1
    for id in $ids; do
        geometry="$(window_geometry "$id")"
        geometries="$geometries $geometry"
        case "$geometry" in
            "${SCREEN_W}x${SCREEN_H}+0+0") control="$id" ;;
            "${SCREEN_W}x${SCREEN_H}+${SCREEN_W}+0") display="$id" ;;
        esac
    done
    [ "$(echo "$ids" | wc -l)" -eq 2 ] && [ -n "$control" ] && [ -n "$display" ]
}

# wait_for_clock_windows TITLE: the two windows of a timer, or a failure
# naming where the windows titled TITLE stand.
wait_for_clock_windows() {
    poll 30 find_clock_windows "$1" ||
        fail "expected the control window at ${SCREEN_W}x${SCREEN_H}+0+0 and the display window at" \
            "${SCREEN_W}x${SCREEN_H}+${SCREEN_W}+0; found \"$1\" windows at:$geometries"
}

# window_checksum ID FILE: a picture of the window kept in FILE, printed as a
# checksum of its pixels.
window_checksum() {
    import -window "$1" "$2"
    convert "$2" rgb:- | md5sum | cut -d' ' -f1
}

# steady_checksum ID FILE [SECONDS]: the checksum of the window's picture once
# it holds still (two pictures a second apart alike).
steady_checksum() {
    local id="$1" file="$2" seconds="${3:-30}" last="" now deadline
    deadline=$((SECONDS + seconds))
    while :; do
        now="$(window_checksum "$id" "$file")"
        if [ "$now" = "$last" ]; then
            echo "$now"
            return 0
        fi
        [ "$SECONDS" -lt "$deadline" ] || return 1
        last=$now
        sleep 1
    done
}

# x_wait ID WHAT COMMAND...: runs the X request COMMAND until the X server
# takes it, as a busy one may refuse it for a while (a window not yet viewable),
# for 60 s at most; fails at once when window ID is gone. A failure says WHAT
# could not be done and what the server answered last.
x_wait() {
    local id="$1" what="$2" deadline=$((SECONDS + 60)) err="$E2E_TMP/x_wait.err"
    shift 2
    until "$@" 2>"$err"; do
        if ! xwininfo -id "$id" >/dev/null 2>&1; then
            echo "$what: window $id is gone" >&2
            return 1
        fi
        if [ "$SECONDS" -ge "$deadline" ]; then
            echo "$what: the X server refused it for 60 s: $(cat "$err")" >&2
            return 1
        fi
        sleep 0.2
    done
}

# focus_window ID: gives window ID the input focus (no window manager runs here).
focus_window() {
    x_wait "$1" "window $1 could not be given the focus" xdotool windowfocus --sync "$1"
}

# Presses keys in the window with id $1.
keys_to() {
    local id="$1"
    shift
    # Focus the window, then type through XTEST.
    focus_window "$id" || return 1
    xdotool key --delay 50 "$@" || {
        echo "the keys $* could not be pressed in window $id" >&2
        return 1
    }
}

screenshot() {
    import -window root "$1"
}

# click_in ID X Y: a left click at (X, Y) inside window ID.
click_in() {
    x_wait "$1" "the pointer could not be moved to $2,$3 of window $1" xdotool mousemove --window "$1" "$2" "$3" ||
        return 1
    xdotool click 1 || {
        echo "no click could be made at $2,$3 of window $1" >&2
        return 1
    }
    sleep 0.3
}

# white_blobs IMAGE OPTIONS...: "w h x y" of each white area of IMAGE after
# OPTIONS, from the top.
white_blobs() {
    local image="$1"
    shift
    convert "$image" "$@" -define connected-components:verbose=true -connected-components 4 null: |
        awk '$NF ~ /gray\(255\)|white|#FFFFFF/ { split($2, g, /[x+]/); print g[1], g[2], g[3], g[4] }' | sort -k4,4n
}

# locate_main_window_controls ID: finds, in a picture of the main window, its
# first list row (row_w row_h row_x row_y: the topmost wide silver strip), the
# "Run Schedule" button (bw bh bx by: the fourth of the same-sized light blocks
# of the right-hand half: Add, Update, Clear / New, Run Schedule, Impromptu,
# Delete from the top) and the "Impromptu" button below it (iw ih ix iy).
locate_main_window_controls() {
    poll 30 find_main_window_controls "$1" >/dev/null || fail "no list row and \"Run Schedule\" button found in the main window"
    read -r row_w row_h row_x row_y bw bh bx by iw ih ix iy <"$E2E_TMP/controls"
}

# find_main_window_controls ID: one try of the above, writing the eight
# figures to $E2E_TMP/controls; fails while the window is not drawn yet.
find_main_window_controls() {
    local image="$E2E_TMP/main.png" half size row bw bh bx by iw ih ix iy
    import -window "$1" "$image"
    row="$(white_blobs "$image" -fill black +opaque '#C0C0C0' \
        -fill white -opaque '#C0C0C0' | awk '$1 > 300 && $2 > 8' | head -n1)"
    [ -n "$row" ] || return 1
    half=$(($(identify -format '%w' "$image") / 2))
    white_blobs "$image" -crop "${half}x+${half}+0" +repage -colorspace gray -threshold 60% |
        awk -v off="$half" '$1 > 60 && $2 > 15 && $2 < 60 { print $1, $2, $3 + off, $4 }' >"$E2E_TMP/blobs"
    size="$(awk '{print $1 "x" $2}' "$E2E_TMP/blobs" | sort | uniq -c | sort -rn | awk 'NR == 1 {print $2}')"
    read -r bw bh bx by < <(awk -v size="$size" '$1 "x" $2 == size' "$E2E_TMP/blobs" | sed -n 4p) || true
    read -r iw ih ix iy < <(awk -v size="$size" '$1 "x" $2 == size' "$E2E_TMP/blobs" | sed -n 5p) || true
    [ -n "${by:-}" ] && [ -n "${iy:-}" ] || return 1
    echo "$row $bw $bh $bx $by $iw $ih $ix $iy" >"$E2E_TMP/controls"
}

# undo_at_exit COMMAND...: runs COMMAND when the check ends, before the clean-up
# removes its folder (a mount to take away, an immutable mark to clear).
E2E_UNDO=()
undo_at_exit() {
    E2E_UNDO+=("$(printf '%q ' "$@")")
    trap 'e2e_undo; e2e_cleanup' EXIT
}
e2e_undo() {
    local i
    for ((i = ${#E2E_UNDO[@]} - 1; i >= 0; i--)); do eval "${E2E_UNDO[$i]}" >/dev/null 2>&1 || true; done
}

# make_immutable PATH: `chattr +i PATH`, which binds root as well (root writes
# through chmod); fails where the file system or the user cannot.
make_immutable() {
    chattr +i "$1" 2>/dev/null || return 1
    undo_at_exit chattr -i "$1"
}

# run_first_event MAIN: selects the first row of the main window MAIN and
# presses "Run Schedule"; prints the id of the timer's first window.
run_first_event() {
    locate_main_window_controls "$1"
    click_in "$1" $((row_x + row_w / 2)) $((row_y + 4)) || return 1
    click_in "$1" $((bx + bw / 2)) $((by + bh / 2)) || return 1
    wait_for_window "Timer" 60 | head -n1
}

# run_first_event_timed MAIN: the same once locate_main_window_controls has
# run, with $t_run the wall clock just before the click on "Run Schedule" and
# the timer's control window in $control.
run_first_event_timed() {
    click_in "$1" $((row_x + row_w / 2)) $((row_y + 4)) || fail "the first row could not be clicked"
    x_wait "$1" "the pointer could not be moved onto \"Run Schedule\"" \
        xdotool mousemove --window "$1" $((bx + bw / 2)) $((by + bh / 2)) || fail "\"Run Schedule\" could not be pointed at"
    sleep 0.3
    t_run="$(now)"
    xdotool click 1 || fail "no click could be made on \"Run Schedule\""
    control="$(wait_for_window "Timer" 60 | head -n1)" || fail "\"Run Schedule\" opened no timer"
}

# ---- times on the wall clock ----

now() { date +%s.%N; }

# calc EXPRESSION: awk's figure for an expression of times (int() cuts toward
# zero), to the microsecond: a moment of the wall clock keeps its fraction.
calc() { awk -v OFMT=%.6f "BEGIN { print $1 }"; }

# sleep_until SECONDS: waits for that moment of the wall clock.
sleep_until() {
    sleep "$(awk -v t="$1" -v n="$(now)" 'BEGIN { d = t - n; print (d > 0 ? d : 0) }')"
}

# ---- the clock read from a window's picture ----
# The digits are learnt from the impromptu timer's setting phase (learn_digits)
# and the clock of either timer is then read digit by digit; the profile shows
# the time alone ('Time Only - Fullscreen').

# glyphs PICTURE: one line per digit of the clock, left to right: the digit's
# shape (the white parts smaller than a third of the picture each way, which
# leaves out its bright edges, and at least half as high as the highest, which
# leaves out the colon) sampled on 16 x 24 points and written as 384 figures 0
# and 1. The picture is taken at a quarter of its size.
glyphs() {
    local bin="$E2E_TMP/bin.pbm"
    convert "$1" -colorspace gray -resize 25% -threshold 50% -compress none -write "pbm:$bin" \
        -define connected-components:verbose=true -connected-components 4 null: |
        awk '$NF ~ /gray\(255\)|white|#FFFFFF/ { split($2, g, /[x+]/); print g[1], g[2], g[3], g[4] }' \
            >"$E2E_TMP/parts"
    awk -v parts="$E2E_TMP/parts" '
        NR == 1 { next }
        NR == 2 { w = $1; h = $2; next }
        { for (i = 1; i <= NF; i++) pix[n++] = $i }
        END {
            while ((getline line < parts) > 0) {
                split(line, p, " ")
                if (p[1] * 3 >= w || p[2] * 3 >= h) continue
                k++; pw[k] = p[1]; ph[k] = p[2]; px[k] = p[3]; py[k] = p[4]
                if (p[2] > top) top = p[2]
            }
            for (a = 1; a <= k; a++) for (b = a + 1; b <= k; b++) if (px[b] < px[a]) {
                t = px[a]; px[a] = px[b]; px[b] = t; t = py[a]; py[a] = py[b]; py[b] = t
                t = pw[a]; pw[a] = pw[b]; pw[b] = t; t = ph[a]; ph[a] = ph[b]; ph[b] = t
            }
            for (a = 1; a <= k; a++) {
                if (ph[a] * 2 <= top) continue
                out = ""
                for (j = 0; j < 24; j++) for (i = 0; i < 16; i++)
                    out = out pix[(py[a] + int((j + 0.5) * ph[a] / 24)) * w + px[a] + int((i + 0.5) * pw[a] / 16)]
                print out
            }
        }' "$bin"
}

# read_clock PICTURE: the clock as MM:SS, each digit the learnt digit of the
# nearest shape (fewer than 40 of 384 figures apart), "?" where none is.
read_clock() {
    glyphs "$1" | awk -v refs="$E2E_TMP/digits" '
        BEGIN { while ((getline line < refs) > 0) { split(line, f, " "); ref[f[1]] = f[2] } }
        {
            best = "?"; bestd = 40
            for (d in ref) {
                n = 0
                for (i = 1; i <= length($0); i++) if (substr($0, i, 1) != substr(ref[d], i, 1)) n++
                if (n < bestd) { bestd = n; best = d }
            }
            out = out best
        }
        END { print substr(out, 1, length(out) - 2) ":" substr(out, length(out) - 1) }'
}

# seconds MM:SS
seconds() { echo $((10#${1%%:*} * 60 + 10#${1##*:})); }

# clock_of ID NAME: the clock of window ID once it holds still.
clock_of() {
    steady_checksum "$1" "$E2E_TMP/$2.png" >/dev/null || fail "the $2 picture never held still"
    read_clock "$E2E_TMP/$2.png"
}

# learn_digits CONTROL: the ten digits' shapes, from the impromptu timer whose
# control window CONTROL is in its setting phase at 00:00: Up d times shows
# 0d:00, whose second digit is d. Leaves the timer at 09:00.
learn_digits() {
    local control="$1" d last=""
    : >"$E2E_TMP/digits"
    # Up was handled once the picture has changed and shows four digits.
    new_four_digits() {
        [ "$(window_checksum "$control" "$E2E_TMP/digit.png")" != "$last" ] &&
            [ "$(glyphs "$E2E_TMP/digit.png" | wc -l)" -eq 4 ]
    }
    for d in 0 1 2 3 4 5 6 7 8 9; do
        [ "$d" = 0 ] || keys_to "$control" Up
        poll 30 new_four_digits >/dev/null || fail "the clock shows no four new digits after $d presses of Up"
        last="$(steady_checksum "$control" "$E2E_TMP/digit.png")" || fail "the clock never held still"
        echo "$d $(glyphs "$E2E_TMP/digit.png" | sed -n 2p)" >>"$E2E_TMP/digits"
    done
    [ "$(read_clock "$E2E_TMP/digit.png")" = "09:00" ] ||
        fail "the clock reader reads 09:00 as $(read_clock "$E2E_TMP/digit.png")"
}

# ---- the program's boxes ----

# box_of PID TITLE [SECONDS]: the id of the shown window titled TITLE of the
# process PID, once there is one.
box_of() {
    poll "${3:-30}" xdotool search --all --onlyvisible --pid "$1" --name "^${2}\$" | head -n1
}

# box_says ID TEXT...: which of the TEXTs the box ID (titled "Error") shows:
# the box's picture is compared, pixel for pixel, with the program's own box
# drawn with each TEXT in turn by tools/message_box on the same display.
# Prints the TEXT that matched, or fails. Answers the box (Return) first, as
# each box is drawn where the other stands. With E2E_PICTURES set to a folder,
# the pictures of a box that matched none are kept there.
box_says() {
    local id="$1" tool="$TAVRIN_BUILD_DIR/tools/message_box" shown text reference pid i=0
    shift
    [ -x "$tool" ] || fail "the box tool $tool is not built"
    # Alike but for the pointer and the focus: away from the box, and on it.
    xdotool mousemove $((SCREEN_W - 1)) $((SCREEN_H - 1)) || fail "the pointer could not be moved off the box"
    focus_window "$id" || fail "the box could not be given the focus"
    shown="$(steady_checksum "$id" "$E2E_TMP/box.png")" || fail "the box never held still"
    keys_to "$id" Return
    for text in "$@"; do
        i=$((i + 1))
        "$tool" Error "$text" >"$E2E_TMP/box-tool.log" 2>&1 &
        pid=$!
        E2E_PIDS+=("$pid")
        reference="$(box_of "$pid" Error 60)" || fail "the box tool showed no box: $(cat "$E2E_TMP/box-tool.log")"
        focus_window "$reference" || fail "the box tool's box could not be given the focus"
        [ "$(steady_checksum "$reference" "$E2E_TMP/reference-$i.png")" != "$shown" ] || {
            keys_to "$reference" Return
            echo "$text"
            return 0
        }
        keys_to "$reference" Return
        wait_for_exit "$pid" || fail "the box tool did not end"
    done
    if [ -n "${E2E_PICTURES:-}" ]; then
        mkdir -p "$E2E_PICTURES"
        cp "$E2E_TMP/box.png" "$E2E_TMP"/reference-*.png "$E2E_PICTURES/"
    fi
    return 1
}

# ---- sound heard on a sound server of the check's own ----

# The null sink the program plays on, and the finder of a clip's starts on its
# monitor (tools/sound_starts).
SINK=tavrin_test
FINDER="${TAVRIN_BUILD_DIR:-}/tools/sound_starts"

# sound_can_run: succeeds where the sound checks' tools are there; else
# $sound_missing says what is missing.
sound_can_run() {
    local tool
    for tool in pulseaudio pactl parec sox; do
        command -v "$tool" >/dev/null || { sound_missing="$tool is not installed"; return 1; }
    done
    [ -x "$FINDER" ] || fail "the sound finder $FINDER is not built"
}

# start_sound_server LOG: a PulseAudio server for the XDG_RUNTIME_DIR and HOME
# in force, its default sink a null sink (norewinds=1, so that its monitor
# keeps every sound that played); succeeds once it answers, else fails with
# $sound_missing saying why it cannot run here.
start_sound_server() {
    local log="$1" i
    unset PULSE_SERVER
    pulseaudio --daemonize=no --use-pid-file=no --exit-idle-time=-1 --disallow-exit -n \
        --load="module-null-sink sink_name=$SINK norewinds=1" --load=module-native-protocol-unix \
        >"$log" 2>&1 &
    E2E_PIDS+=($!)
    # A busy machine can take long to start it.
    for i in $(seq 1 300); do
        pactl info >/dev/null 2>&1 && break
        if ! kill -0 "${E2E_PIDS[-1]}" 2>/dev/null; then
            sound_missing="pulseaudio cannot be started: $(tail -n 3 "$log")"
            return 1
        fi
        sleep 0.2
    done
    pactl info >/dev/null 2>&1 || { sound_missing="pulseaudio does not answer"; return 1; }
    pactl set-default-sink "$SINK" || fail "the null sink was not loaded"
}

# sound_clip NAME: the first 200 ms of a program sound, raw, as the finder wants it.
sound_clip() {
    local raw="$E2E_TMP/$1.raw"
    [ -f "$raw" ] || sox "$TAVRIN_PROGRAM_DIR/sound_files/$1.wav" -t raw -r 44100 -e signed -b 16 -c 1 "$raw" \
        trim 0 0.2
    echo "$raw"
}

# ---- a store held by another process, a window watched meanwhile ----

# hold_store DB SECONDS [RELEASE]: another process takes the write lock of the
# database DB (BEGIN EXCLUSIVE, which keeps readers out as well) and holds it
# SECONDS, and after that until the file RELEASE exists when one is named; its
# pid is $holder. Returns once the lock is held.
hold_store() {
    python3 -c '
import os, sqlite3, sys, time
store = sqlite3.connect(sys.argv[1], isolation_level=None, timeout=60)
store.execute("BEGIN EXCLUSIVE")
print("locked", flush=True)
time.sleep(float(sys.argv[2]))
while sys.argv[3] and not os.path.exists(sys.argv[3]):
    time.sleep(0.1)
store.execute("COMMIT")' "$1" "$2" "${3:-}" >"$E2E_TMP/holder.out" 2>&1 &
    holder=$!
    E2E_PIDS+=("$holder")
    poll 90 grep -q '^locked$' "$E2E_TMP/holder.out" || fail "the lock was not taken: $(cat "$E2E_TMP/holder.out")"
}

# region_checksum ID GEOMETRY: a checksum of the pixels of window ID inside
# GEOMETRY (WxH+X+Y), taken without writing a picture file.
region_checksum() {
    import -window "$1" -crop "$2" +repage rgb:- | md5sum | cut -d' ' -f1
}

# watch_region ID GEOMETRY LOG: pictures of the region, one after another as
# the machine allows, until the file LOG.stop exists; each a line "START END
# SUM" of LOG, the wall clock before and after it was taken. Run it in the
# background.
watch_region() {
    local before sum
    : >"$3"
    while [ ! -e "$3.stop" ]; do
        before="$(now)"
        sum="$(region_checksum "$1" "$2")" || continue
        echo "$before $(now) $sum" >>"$3"
    done
}

# still_stretches LOG FROM WHAT: the longest time the region of a watch_region
# LOG provably stood still, reported from the moment FROM of the wall clock:
# from the end of one picture to the start of a later one alike, so only
# between pictures that were taken; however seldom a busy machine lets them
# come, a gap between pictures is never taken for stillness. Fails when it
# stood still over 2 s, the clock of WHAT changing once a second, or when
# fewer than two pictures came.
still_stretches() {
    awk -v from="$2" -v what="$3" '
        BEGIN { a = b = from }
        NR == 1 || $3 != sum { sum = $3; since = $2; changes += NR > 1 }
        { still = $1 - since; if (still > longest) { longest = still; a = since; b = $1 } }
        { if (NR > 1 && $1 - last_start > widest) widest = $1 - last_start; last_start = $1 }
        END {
            printf "%s: %d pictures, %d changes; widest gap between pictures %.2f s; longest provably still: %.2f s (%.2f to %.2f s)\n",
                what, NR, changes, widest, longest, a - from, b - from
            if (NR < 2) { printf "%s: fewer than two pictures came, so nothing can be told of the clock\n", what; exit 2 }
            if (longest > 2) { printf "%s: the clock stood still for %.2f s\n", what, longest; exit 1 }
        }' "$1"
}

# ---- the desktop's accessibility on a session bus of the check's own ----

# accessibility_can_run: succeeds where the accessibility bus launcher and
# dbus-daemon are installed, the launcher's path then in $a11y_launcher; else
# $a11y_missing says what is missing.
accessibility_can_run() {
    local candidate
    a11y_launcher=""
    for candidate in /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher; do
        [ -x "$candidate" ] && a11y_launcher="$candidate" && break
    done
    [ -n "$a11y_launcher" ] || { a11y_missing="at-spi-bus-launcher is not installed (at-spi2-core)"; return 1; }
    command -v dbus-daemon >/dev/null || { a11y_missing="dbus-daemon is not installed"; return 1; }
}

# start_accessibility_bus: a session bus of the check's own, exported in
# DBUS_SESSION_BUS_ADDRESS, with the desktop's accessibility bus launched on
# it and switched on; the toolkit programs started after it take part in it.
# Skips the check where no bus daemon starts.
start_accessibility_bus() {
    dbus-daemon --session --nofork --nopidfile --print-address=1 >"$E2E_TMP/address" 2>"$E2E_TMP/daemon.log" &
    E2E_PIDS+=($!)
    poll 30 test -s "$E2E_TMP/address" >/dev/null ||
        skip_missing "no session bus daemon could be started: $(cat "$E2E_TMP/daemon.log")"
    DBUS_SESSION_BUS_ADDRESS="$(head -n1 "$E2E_TMP/address")"
    export DBUS_SESSION_BUS_ADDRESS
    "$a11y_launcher" --launch-immediately >"$E2E_TMP/launcher.log" 2>&1 &
    E2E_PIDS+=($!)
    # Once the launcher owns its name, the desktop's accessibility goes on.
    poll 60 accessibility_switched_on >/dev/null ||
        fail "the accessibility bus did not come up: $(cat "$E2E_TMP/launcher.log")"
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
}
accessibility_switched_on() {
    dbus-send --session --dest=org.a11y.Bus --print-reply /org/a11y/bus org.freedesktop.DBus.Properties.Set \
        string:org.a11y.Status string:IsEnabled variant:boolean:true
}

# ---- a screen reader on that accessibility bus ----

# screen_reader_can_run: succeeds where orca and speech-dispatcher with its
# dummy module are installed; else $a11y_missing says what is missing.
screen_reader_can_run() {
    command -v orca >/dev/null || { a11y_missing="orca is not installed"; return 1; }
    command -v speech-dispatcher >/dev/null || { a11y_missing="speech-dispatcher is not installed"; return 1; }
    [ -x /usr/lib/speech-dispatcher-modules/sd_dummy ] ||
        { a11y_missing="speech-dispatcher's dummy module is not installed"; return 1; }
}

# screen_reader_home: the screen reader's own home, exported before the
# accessibility bus starts: its preferences, and speech-dispatcher's
# configuration, whose output goes to the dummy module and from there, through
# libao, to no sound device.
screen_reader_home() {
    export HOME="$E2E_TMP/home" XDG_CONFIG_HOME="$E2E_TMP/home/.config" GSETTINGS_BACKEND=memory
    mkdir -p "$XDG_CONFIG_HOME/speech-dispatcher"
    cat >"$XDG_CONFIG_HOME/speech-dispatcher/speechd.conf" <<'CONF'
AddModule "dummy" "sd_dummy" ""
DefaultModule dummy
AudioOutputMethod "libao"
CONF
    echo "default_driver=null" >"$HOME/.libao"
}

# start_screen_reader: once start_accessibility_bus has run, speech-dispatcher
# and orca, which writes its debug log, with what it speaks (its "SPEECH
# OUTPUT:" lines), to $ORCA_LOG; returns once orca listens to the keys and
# speaks. The accessibility bus's address lands in $a11y_bus.
start_screen_reader() {
    ORCA_LOG="$E2E_TMP/orca.debug"
    a11y_bus="$(dbus-send --session --dest=org.a11y.Bus --print-reply=literal /org/a11y/bus \
        org.a11y.Bus.GetAddress | tr -d ' ')"
    # speech-dispatcher in the foreground, on its socket in XDG_RUNTIME_DIR,
    # where orca finds it.
    speech-dispatcher --run-single --timeout 0 >"$E2E_TMP/speechd.log" 2>&1 &
    E2E_PIDS+=($!)
    poll 60 test -S "$XDG_RUNTIME_DIR/speech-dispatcher/speechd.sock" >/dev/null ||
        fail "speech-dispatcher did not start: $(tail -n 5 "$E2E_TMP/speechd.log")"
    # Orca writes its debug log to a file through a buffer that it empties
    # only when full, so what it spoke last could stay unwritten; to a
    # terminal it writes each line as it comes. `script` gives it one, its
    # standard output, and copies what comes there to the log, with what orca
    # itself prints.
    script -qfec "orca --replace --user-prefs '$E2E_TMP/orca' --debug-file /dev/stdout" /dev/null \
        </dev/null >"$ORCA_LOG" 2>"$E2E_TMP/orca.log" &
    E2E_PIDS+=($!)
    # Orca listens to the keys once the accessibility registry lists its listeners.
    poll 120 orca_listens_to_keys >/dev/null ||
        fail "orca registered no key listener: $(tail -n 5 "$ORCA_LOG" "$E2E_TMP/orca.log")"
    poll 60 grep -q "SPEECH DISPATCHER: Speaking" "$ORCA_LOG" >/dev/null ||
        fail "orca says nothing through speech-dispatcher: $(tail -n 5 "$ORCA_LOG" "$E2E_TMP/orca.log")"
    echo "orca: listening to the keys, speaking to the dummy module"
}
orca_listens_to_keys() {
    dbus-send --bus="$a11y_bus" --dest=org.a11y.atspi.Registry --print-reply \
        /org/a11y/atspi/registry/deviceeventcontroller \
        org.a11y.atspi.DeviceEventController.GetKeystrokeListeners | grep -q 'object path'
}

# spoken: what orca has spoken so far, one utterance a line: the text of its
# "SPEECH OUTPUT:" lines (after the time, the text between quotes, then the
# voice's attributes), without the quotes (and the terminal's line ends).
spoken() {
    tr -d '\r' <"$ORCA_LOG" | sed -n "s/^.*SPEECH OUTPUT: '\(.*\)' \?\({.*}\)\?\$/\1/p"
}
