#!/usr/bin/env bash
# The real program on a healthy session bus of the check's own, with the
# desktop's accessibility bus running and switched on: an accessibility client
# finds the program with its main window and the "Add Event" button, as it
# finds a plain toolkit program started beside it; and in the main window,
# Save Schedule, Open, Settings and Analysis it knows each entry, list and
# button that a label names by that label: named after it and labelled by it;
# each closed drop-down list tells its current value as its text, and a value
# that the operator chooses is announced to a listening screen reader, a
# change back to the earlier value with its true old and new values. In the
# Timer and Impromptu windows what holds the keyboard focus tells the title
# shown and the clock, as they stand, after a move to another event as well.
# A screen reader (orca, speaking to speech-dispatcher's dummy module) speaks,
# by its own log, the new event's title and clock at each move (the arrow
# keys, the buttons), what the pause button now says at each pause and resume
# (its key, a click), the time-up text and clock as the time-up phase begins,
# and the clock at the impromptu timer's reset; nothing as the clocks count.
# labels: real-service
# resource-lock: screen-reader
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" || exit 1

accessibility_can_run || skip_missing "$a11y_missing"
screen_reader_can_run || skip_missing "$a11y_missing"
# The system's own python3, which the packages extend.
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null ||
    skip_missing "pyatspi is not importable by /usr/bin/python3 (python3-pyatspi, gir1.2-atspi-2.0)"
plain="$TAVRIN_BUILD_DIR/tools/plain_window"
[ -x "$plain" ] || fail "the plain toolkit program $plain was not built"
find_app() {
    /usr/bin/python3 "$TAVRIN_SOURCE_DIR/tests/tools/atspi_find.py" "$@" 2>"$E2E_TMP/client.err"
}

start_xvfb
fresh_profile
# Events, so that Save Schedule opens and the timer has one to move to, the
# last of one minute for its time-up, and a schedule for Open to list.
# A font the font list holds (fonts-liberation2), so that it shows one.
seed_profile "INSERT INTO tavrin(title, time) VALUES ('WELCOME', 5), ('SERMON', 30), ('CLOSING', 1);
    UPDATE settings SET settings_val = 'Liberation Sans' WHERE settings = 'selected_font';
    UPDATE settings SET settings_val = 'TIME UP' WHERE settings = 'time_up_text'"
screen_reader_home
start_accessibility_bus

# A screen reader's ear on the lists' and the descriptions' changes,
# registered before the programs start, so that they tell it every change
# from their start on.
/usr/bin/python3 "$TAVRIN_SOURCE_DIR/tests/tools/atspi_find.py" --changes >"$E2E_TMP/changes" \
    2>"$E2E_TMP/listener.err" &
E2E_PIDS+=($!)
poll 60 grep -qx listening "$E2E_TMP/changes" >/dev/null ||
    fail "the listener did not register for the lists' changes: $(cat "$E2E_TMP/listener.err")"

"$plain" >"$E2E_TMP/plain.log" 2>&1 &
E2E_PIDS+=($!)
start_tavrin
wait_for_window "Plain Window" 60 >/dev/null || fail "the plain program shows no window"
wait_for_window "Tavrin" 60 >/dev/null || fail "no main window"

poll 60 find_app "Plain Window" "Plain Button" >/dev/null ||
    fail "the client does not find the plain program either, so the accessibility bus does not work here:" \
        "$(cat "$E2E_TMP/client.err")"
echo "plain program: found"
app="$(poll 60 find_app "Tavrin" "Add Event")" ||
    fail "the client finds the plain program but not the main window with \"Add Event\": $(cat "$E2E_TMP/client.err")"
echo "program: found as \"$app\", main window with \"Add Event\""

# field ROLE NAME [LABEL]: a line of the client's list of a window's fields.
field() { printf '%s\t%s\t%s\n' "$1" "$2" "${3:-}"; }
# labelled ROLE LABEL: a field named after the label that it is labelled by.
labelled() { field "$1" "$2" "$2"; }
# list_field LABEL VALUE: a drop-down list named after the label that it is
# labelled by, its text the value it shows.
list_field() { printf '%s\t%s\t%s\t%s\n' "combo box" "$1" "$1" "$2"; }

# fields_hold TITLE LINE...: the client lists each LINE among the fields of
# the program's window TITLE.
fields_hold() {
    local title="$1" line
    shift
    find_app --fields "$app" "$title" >"$E2E_TMP/fields" || return 1
    for line in "$@"; do grep -qxF -- "$line" "$E2E_TMP/fields" || return 1; done
}

# expect_fields TITLE LINE...: waits for the client to list them; fails naming
# what it lists instead.
expect_fields() {
    local title="$1" line missing=""
    poll 60 fields_hold "$@" >/dev/null && {
        echo "$title: $(shift; printf '[%s] ' "$@" | tr '\t' '|')"
        return 0
    }
    shift
    for line in "$@"; do grep -qxF -- "$line" "$E2E_TMP/fields" 2>/dev/null || missing="$missing [$line]"; done
    fail "in \"$title\" the client does not list$(echo "$missing" | tr '\t' '|'); it lists (role|name|labelled by):" \
        "$(tr '\t' '|' <"$E2E_TMP/fields" 2>/dev/null) $(cat "$E2E_TMP/client.err")"
}

# open_window KEYS TITLE: KEYS in the main window open the window TITLE.
open_window() {
    keys_to "$main" $1
    wait_for_window "$2" 60 >/dev/null || fail "\"$2\" did not open on $1"
}

# close_window TITLE: Escape closes it.
close_window() {
    local id
    id="$(wait_for_window "$1" | head -n1)" || fail "no \"$1\" to close"
    keys_to "$id" Escape
    wait_for_no_window "$1" 60 || fail "Escape did not close \"$1\""
}

main="$(wait_for_window "Tavrin" | head -n1)"
expect_fields "Tavrin" "$(labelled text "ENTER TITLE:")" "$(labelled text "ENTER TIME(mins):")"

open_window ctrl+s "Save Schedule"
expect_fields "Save Schedule" "$(labelled text "Save as:")"
close_window "Save Schedule"

# No label stands beside the list of schedules: its heading names it.
open_window ctrl+o "Open"
expect_fields "Open" "$(field tree "Saved Schedule")"
close_window "Open"

# settings_fields MODE: the Settings window's fields, the lists closed, with
# MODE the Timer mode list's value.
settings_fields() {
    expect_fields "Settings" \
        "$(field "push button" "Click to change" "Choose Theme:")" \
        "$(list_field "Choose Font:" "Liberation Sans")" \
        "$(list_field "Timer Display:" "Title, Time, Next")" \
        "$(list_field "Timer mode:" "$1")" \
        "$(labelled text "'Time Up' Text:")" \
        "$(list_field "Flash 'Time Up':" "No")" \
        "$(list_field "'Time Up' Sign:" "+")" \
        "$(list_field "Select Sound:" "None")" \
        "$(list_field "Sound For:" "Last 10 Seconds")" \
        "$(list_field "Extend Screen:" "disable")"
}

# announced LINE: the listener heard the change LINE.
announced() { grep -qxF -- "$1" "$E2E_TMP/changes"; }

open_window alt+s "Settings"
settings_fields "Count Down"
# The operator chooses Count Up: Tab from the colour button past the font and
# display lists to the mode list, Down opens it, Down and Return choose.
settings="$(wait_for_window "Settings" | head -n1)"
keys_to "$settings" Tab Tab Tab Down Down Return
change="$(printf 'object:text-changed:insert\tcombo box\tTimer mode:\tCount Up')"
poll 60 announced "$change" >/dev/null ||
    fail "the choice of Count Up was not announced as [$(echo "$change" | tr '\t' '|')]; the listener heard:" \
        "$(tr '\t' '|' <"$E2E_TMP/changes") $(cat "$E2E_TMP/listener.err")"
echo "announced: [$(echo "$change" | tr '\t' '|')]"
settings_fields "Count Up"
# Back to Count Down (Down opens the list, Up and Return choose): told as
# Count Up taken out and Count Down put in, the last of the list's changes.
keys_to "$settings" Down Up Return
mode_changes() { grep $'^object:text-changed:[a-z]*\tcombo box\tTimer mode:\t' "$E2E_TMP/changes" || true; }
change_back="$(printf 'object:text-changed:delete\tcombo box\tTimer mode:\tCount Up\nobject:text-changed:insert\tcombo box\tTimer mode:\tCount Down')"
told_back() { [ "$(mode_changes | tail -n 2)" = "$change_back" ]; }
poll 60 told_back >/dev/null ||
    fail "the change back to Count Down was not told as [$(echo "$change_back" | tr '\t\n' '| ')]; the list's" \
        "changes were: $(mode_changes | tr '\t\n' '| ')"
echo "announced: [$(printf "%s" "$change_back" | tr '\t\n' '| ')]"
# A typed letter makes the closed font list show the first font of that letter
# (Liberation Mono before Liberation Sans), which is told as well.
font_changes() { grep -c $'^object:text-changed:insert\tcombo box\tChoose Font:\t' "$E2E_TMP/changes" || true; }
told_before="$(font_changes)"
more_font_changes() { [ "$(font_changes)" -gt "$told_before" ]; }
keys_to "$settings" shift+Tab shift+Tab l
poll 60 more_font_changes >/dev/null ||
    fail "the font shown after the letter l was not announced; the listener heard: $(tr '\t' '|' <"$E2E_TMP/changes")"
echo "announced: [$(grep "Choose Font:" "$E2E_TMP/changes" | tail -n1 | tr '\t' '|')]"
close_window "Settings"

open_window "alt+t a" "Analysis"
expect_fields "Analysis" "$(list_field "Select Date:" "None")"
close_window "Analysis"

# ---- the timers ----

# The screen reader, from here on: the timers are what it is checked on.
start_screen_reader

# focus_tells TITLE TEXT: the object of the window TITLE that holds the focus
# is the window, named TITLE, and its description is TEXT with the clock that
# the window's clock label shows in place of CLOCK.
focus_tells() {
    local clock
    find_app --focused "$app" "$1" >"$E2E_TMP/focus" || return 1
    clock="$(awk -F'\t' '$1 == "label" && $2 ~ /^[+]?[0-9][0-9]:[0-9][0-9]$/ {print $2}' "$E2E_TMP/focus")"
    [ -n "$clock" ] && [ "$(head -n1 "$E2E_TMP/focus")" = "$(printf 'focused\tfiller\t%s\t%s' "$1" "${2/CLOCK/$clock}")" ]
}

# expect_focus TITLE TEXT: waits for focus_tells; fails naming what the client reads.
expect_focus() {
    poll 60 focus_tells "$@" >/dev/null || fail "in \"$1\" the focus does not tell [$2] with the clock shown; the client" \
        "reads (focused|role|name|description, label|text): $(tr '\t\n' '| ' <"$E2E_TMP/focus" 2>/dev/null)" \
        "$(cat "$E2E_TMP/client.err")"
    echo "$1: focus tells [$(head -n1 "$E2E_TMP/focus" | cut -f4)]"
}

# expect_spoken PATTERN...: waits for orca to speak, after what the last
# expect_spoken found, an utterance that is all of each PATTERN (an extended
# regular expression, as awk reads it), in this order, other utterances
# between them; fails naming what it spoke instead. What the program tells
# orca speaks as it is; what orca reads of a newly focused window itself ends
# in a full stop.
heard=0
spoken_in_order() {
    spoken | tail -n +$((heard + 1)) | awk -v n="$#" -v from="$heard" '
        BEGIN { for (i = 1; i < ARGC; i++) want[i] = "^(" ARGV[i] ")$"; ARGC = 1; k = 1 }
        k <= n && $0 ~ want[k] { k++; last = NR }
        END { if (k <= n) exit 1; print from + last }' "$@"
}
expect_spoken() {
    local at
    at="$(poll 120 spoken_in_order "$@")" || fail "orca did not speak $(printf '[%s] ' "$@")in this order;" \
        "since its last expected utterance it spoke: [$(spoken | tail -n +$((heard + 1)) | paste -sd'|')]" \
        "$(grep -E 'bad content|Could not process' "$ORCA_LOG" | sed 's/^[0-9:.]* - //' | sort | uniq -c | head -n 3)"
    heard="$at"
    printf 'orca spoke: %s\n' "$(spoken | sed -n "${at}p")"
}

# The schedule timer, paused so that the clock holds still while it is read
# twice: in the focused window's description and in its clock label. (The
# buttons are found while no row is selected.)
locate_main_window_controls "$main"
heard="$(spoken | wc -l)"
timer_heard_from="$heard"
timer="$(run_first_event "$main")" || fail "Run Schedule opened no \"Timer\" window"
keys_to "$timer" space
expect_fields "Timer" "$(field "push button" "RESUME")"
expect_focus "Timer" "WELCOME, CLOCK"
# At the opening, orca reads the window as it gets the focus.
expect_spoken "WELCOME, 05:00[.]?" "RESUME"
keys_to "$timer" Right space
expect_fields "Timer" "$(field "push button" "RESUME")" "$(field "push button" "<< PREVIOUS")"
expect_focus "Timer" "SERMON, CLOCK"
expect_spoken "SERMON, 30:00" "RESUME"
# The move was told to the listening reader.
described() { grep -E $'^object:property-change:accessible-description\tfiller\tTimer\t'"$1" "$E2E_TMP/changes"; }
poll 60 described 'SERMON, [0-9]{2}:[0-9]{2}$' >/dev/null ||
    fail "the move to SERMON was not announced as a description of \"Timer\" naming SERMON; the listener heard:" \
        "$(tr '\t' '|' <"$E2E_TMP/changes")"
echo "announced: [$(described SERMON | tail -n1 | tr '\t' '|')]"
# Counting, the description tells the clock as it stands, which is not the paused one.
paused="$(head -n1 "$E2E_TMP/focus")"
told_paused="$(described '' | wc -l)"
keys_to "$timer" space
expect_spoken "PAUSE"
counted() { focus_tells "Timer" "SERMON, CLOCK" && [ "$(head -n1 "$E2E_TMP/focus")" != "$paused" ]; }
poll 60 counted >/dev/null || fail "the focus did not tell the clock counting on from [$(echo "$paused" | cut -f4)]"
echo "Timer: focus tells [$(head -n1 "$E2E_TMP/focus" | cut -f4)], counting"
# The ticks told the listener nothing: since the pause it heard the resume alone.
[ "$(described '' | wc -l)" -le $((told_paused + 1)) ] ||
    fail "the timer told its description as it counted: $(described '' | tail -n +$((told_paused + 1)) | tr '\t\n' '| ')"

# click_button TITLE: clicks the button TITLE of the Timer where the client
# finds it.
click_button() {
    local where
    where="$(poll 60 find_app --where "$app" "Timer" "$1")" || fail "the client finds no button \"$1\" in \"Timer\":" \
        "$(cat "$E2E_TMP/client.err")"
    # shellcheck disable=SC2086 # "X Y"
    click_in "$timer" $where || fail "\"$1\" could not be clicked"
}
keys_to "$timer" Left
expect_spoken "WELCOME, 05:00"
click_button "NEXT >>"
expect_spoken "SERMON, 30:00"
click_button "PAUSE"
expect_spoken "RESUME"
click_button "RESUME"
expect_spoken "PAUSE"
click_button "NEXT >>"
expect_spoken "CLOSING, 01:00"
# The last event's minute runs out: the time-up text and the clock it shows then.
poll 180 focus_tells "Timer" "TIME UP, CLOCK" >/dev/null ||
    fail "the time-up phase did not begin: the focus tells [$(head -n1 "$E2E_TMP/focus" | cut -f4)]"
expect_spoken 'TIME UP, [+][0-9][0-9]:[0-9][0-9]'
time_up_told="$(spoken | sed -n "${heard}p")"
# The overrun counts on for a few seconds, heard by the client.
overrun() { focus_tells "Timer" "TIME UP, CLOCK" && [ "$(head -n1 "$E2E_TMP/focus" | cut -f4)" != "${time_up_told%.}" ]; }
poll 60 overrun >/dev/null || fail "the overrun did not count on from [$time_up_told]"
close_window "Timer"
timer_heard_to="$(spoken | wc -l)"

# The impromptu timer, setting its minutes: the clock alone, which Up changes
# and Delete sets back; counting, Delete sets it back as well.
click_in "$main" $((ix + iw / 2)) $((iy + ih / 2))
impromptu="$(wait_for_window "Impromptu" 60 | head -n1)" || fail "\"Impromptu\" opened no window"
expect_focus "Impromptu" "00:00"
expect_spoken "00:00[.]?"
keys_to "$impromptu" Up Up
expect_focus "Impromptu" "02:00"
keys_to "$impromptu" Delete
expect_focus "Impromptu" "00:00"
expect_spoken "00:00[.]?"
keys_to "$impromptu" Up Up space
impromptu_counted() { focus_tells "Impromptu" "CLOCK" && [[ "$(head -n1 "$E2E_TMP/focus" | cut -f4)" =~ ^01:5[0-8]$ ]]; }
poll 60 impromptu_counted >/dev/null ||
    fail "the impromptu timer did not count: the focus tells [$(head -n1 "$E2E_TMP/focus" | cut -f4)]"
keys_to "$impromptu" Delete
expect_focus "Impromptu" "00:00"
expect_spoken "00:00"
close_window "Impromptu"

# Nothing was spoken at a tick: orca processes what it hears in order, so by
# the last reset it has spoken whatever the ticks told before it. Of all it
# spoke from the Timer's opening on, what tells a clock is what a move, the
# time-up and a reset told, nothing that the counting clocks showed between.
clocks_spoken() { spoken | sed -n "$((timer_heard_from + 1)),\$p" | grep -E '[0-9]{2}:[0-9]{2}' || true; }
ticks_spoken="$(clocks_spoken | grep -vxE '(WELCOME, 05:00|SERMON, 30:00|CLOSING, 01:00|00:00)[.]?' |
    grep -vxF -- "$time_up_told" || true)"
[ -z "$ticks_spoken" ] || fail "orca spoke the clock as it counted: [$(echo "$ticks_spoken" | paste -sd'|')]"
echo "orca spoke no tick; of the clocks it spoke: [$(clocks_spoken | paste -sd'|')]"
echo "accessibility: ok"
