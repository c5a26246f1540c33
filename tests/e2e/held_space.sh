#!/usr/bin/env bash
# One press of space is one action however long it is held, with the X
# server's own key repeat: the impromptu timer set to 03:00 and started by
# space held for 3 s counts on without a pause and without losing a second
# (five runs), and the schedule timer's pause key held for 3 s pauses once.
# The clock is read from the window's picture, digit by digit, against the
# digits the impromptu timer shows while its minutes are set.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" || exit 1

start_xvfb
fresh_profile
seed_profile "
    INSERT INTO tavrin(title, time) VALUES ('TALK', 3);
    UPDATE settings SET settings_val = 'Time Only - Fullscreen' WHERE settings = 'selected_labels';"

start_tavrin
main="$(wait_for_window "Tavrin" 60 | head -n1)" || fail "the main window did not appear"
locate_main_window_controls "$main"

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

# read_clock PICTURE: the clock as MM:SS, each digit the reference digit of
# the nearest shape (fewer than 40 of 384 figures apart), "?" where none is.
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

now() { date +%s.%N; }
# calc EXPRESSION: awk's figure for an expression of times (int() cuts toward zero).
calc() { awk "BEGIN { print $1 }"; }

# changed: the control window's picture is no longer $last and shows four digits.
changed() {
    [ "$(window_checksum "$control" "$E2E_TMP/digit.png")" != "${last:-}" ] &&
        [ "$(glyphs "$E2E_TMP/digit.png" | wc -l)" -eq 4 ]
}
set_to_three() { set_to="$(clock_of "$control" set)" && [ "$set_to" = "03:00" ]; }

# ---- the digits, from the impromptu timer's setting phase: 0d:00 shows d second ----
click_in "$main" $((ix + iw / 2)) $((iy + ih / 2))
control="$(wait_for_window "Impromptu" 60 | head -n1)" || fail "\"Impromptu\" opened no window"
: >"$E2E_TMP/digits"
for d in 0 1 2 3 4 5 6 7 8 9; do
    [ "$d" = 0 ] || keys_to "$control" Up
    # Up was handled once the picture has changed and shows four digits.
    poll 30 changed >/dev/null || fail "the clock shows no four new digits after $d presses of Up"
    last="$(steady_checksum "$control" "$E2E_TMP/digit.png")" || fail "the clock never held still"
    echo "$d $(glyphs "$E2E_TMP/digit.png" | sed -n 2p)" >>"$E2E_TMP/digits"
done
[ "$(read_clock "$E2E_TMP/digit.png")" = "09:00" ] || fail "the clock reader reads 09:00 as $(read_clock "$E2E_TMP/digit.png")"

# ---- five runs of the impromptu timer, each started by space held for 3 s ----
printf '%-4s %-7s %-8s %-13s %s\n' run set elapsed window shown
for run in 1 2 3 4 5; do
    keys_to "$control" Delete Up Up Up
    set_to=""
    poll 60 set_to_three >/dev/null || fail "run $run: the clock is set to $set_to, not 03:00"
    xdotool windowfocus --sync "$control"
    t0="$(now)"
    xdotool keydown space
    sleep 3
    xdotool keyup space
    # Ten seconds after the press, measured on the wall clock.
    sleep "$(calc "($t0 + 10 - $(now) > 0) ? $t0 + 10 - $(now) : 0")"
    ts="$(now)"
    import -window "$control" "$E2E_TMP/run.png"
    te="$(now)"
    shown="$(read_clock "$E2E_TMP/run.png")"
    # Never more seconds gone than the wall clock saw from before the press
    # to after the picture; at most one second fewer than it saw before the
    # picture (the press and the ticks may come late, a tick never early).
    lowest=$((180 - $(calc "int($te - $t0)")))
    highest=$((180 - $(calc "int($ts - $t0)") + 1))
    window="$(printf '%02d:%02d..%02d:%02d' $((lowest / 60)) $((lowest % 60)) $((highest / 60)) $((highest % 60)))"
    printf '%-4s %-7s %-8.2f %-13s %s\n' "$run" "$set_to" "$(calc "$ts - $t0")" "$window" "$shown"
    case "$shown" in *\?*) fail "run $run: the clock could not be read (picture $E2E_TMP/run.png)" ;; esac
    value="$(seconds "$shown")"
    [ "$value" -ge "$lowest" ] && [ "$value" -le "$highest" ] ||
        fail "run $run: 10 s after space was held the clock shows $shown, outside $window"
done
keys_to "$control" Escape
wait_for_no_window "Impromptu" || fail "Escape left the impromptu timer open"

# ---- the schedule timer: space held for 3 s pauses once ----
click_in "$main" $((row_x + row_w / 2)) $((row_y + row_h / 2))
t_run="$(now)"
click_in "$main" $((bx + bw / 2)) $((by + bh / 2))
control="$(wait_for_window "Timer" 60 | head -n1)" || fail "no timer window after \"Run Schedule\""
xdotool windowfocus --sync "$control"
xdotool keydown space
t1="$(now)"
sleep 3
xdotool keyup space
paused="$(clock_of "$control" paused)"
sleep 2
still="$(clock_of "$control" still)"
# Paused at the press: at most the seconds from the click to the press gone,
# with one more for a press that came late.
lowest=$((180 - $(calc "int($t1 - $t_run)") - 1))
printf 'schedule timer: paused at %s, 2 s later %s, lowest allowed %02d:%02d\n' "$paused" "$still" \
    $((lowest / 60)) $((lowest % 60))
[ "$paused" = "$still" ] || fail "the schedule timer runs after space was held (shows $paused, then $still)"
[ "$(seconds "$paused")" -ge "$lowest" ] && [ "$(seconds "$paused")" -le 180 ] ||
    fail "the schedule timer paused at $paused: seconds were lost to the held key"
keys_to "$control" Escape
wait_for_no_window "Timer" || fail "Escape left the timer open"
kill -0 "$TAVRIN_PID" 2>/dev/null || fail "the program ended"
echo "held space: ok"
