#!/usr/bin/env bash
# The Settings window of the real program: a theme colour picked in the colour
# chooser, the timer mode and the time-up text are stored at once (the text on
# "Back"); after the program is closed and started again the store holds them
# and the Settings window shows them, and the next timer run shows its clock on
# the chosen colour. Leaves a screenshot of the window in the build folder.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" || exit 1

start_xvfb
fresh_profile
db="$LOCALAPPDATA/tavrin V2.0.0/tavrindb.db"
shot_file="${TAVRIN_BUILD_DIR:-$E2E_TMP}/e2e-settings.png"

setting() { sqlite3 "$db" "SELECT settings_val FROM settings WHERE settings='$1'"; }

# expect_setting KEY VALUE WHAT: the store comes to hold VALUE under KEY.
expect_setting() {
    poll 30 store_is "$db" "SELECT settings_val FROM settings WHERE settings='$1'" "$2 " >/dev/null ||
        fail "$3: $1 holds \"$(setting "$1")\", not \"$2\""
}

# open_settings: the Settings window from the menu bar; its id lands in $settings.
open_settings() {
    local main
    main="$(wait_for_window "Tavrin" 60)" || fail "the main window did not appear"
    keys_to "$(echo "$main" | head -n1)" alt+s
    settings="$(wait_for_window "Settings")" || fail "Settings did not open"
    settings="$(echo "$settings" | head -n1)"
}

# theme_button_shows COLOUR: the colour button's face (row 1) comes to have that colour.
button_face_is() {
    local x=$(((SCREEN_W - 350) / 2)) y=$(((SCREEN_H - 420) / 2 + 12))
    screenshot "$E2E_TMP/shot.png"
    convert "$E2E_TMP/shot.png" -crop "350x1+$x+$y" +repage txt:- >"$E2E_TMP/row.txt"
    grep -qi "$1" "$E2E_TMP/row.txt"
}
theme_button_shows() {
    poll 30 button_face_is "$1"
}

# quit: File > Exit, answered Yes.
quit_tavrin() {
    local main box
    main="$(wait_for_window "Tavrin")" || fail "no main window to close"
    keys_to "$(echo "$main" | head -n1)" alt+f e
    box="$(wait_for_window "Close")" || fail "no \"Close\" question"
    keys_to "$(echo "$box" | head -n1)" alt+y
    wait_for_exit "$TAVRIN_PID" 60 || fail "the program did not end after Exit"
}

start_tavrin
open_settings

# Centred on the 1920x1080 screen, 350 by 420.
geometry="$(window_geometry "$settings")"
[ "$geometry" = "350x420+785+330" ] || fail "Settings geometry $geometry"
screenshot "$E2E_TMP/full.png"
convert "$E2E_TMP/full.png" -crop 350x420+785+330 +repage "$shot_file"

# Escape closes without storing anything.
before="$(sqlite3 "$db" "SELECT group_concat(settings_val, '|') FROM settings")"
keys_to "$settings" Escape
wait_for_no_window "Settings" || fail "Escape did not close Settings"
[ "$(sqlite3 "$db" "SELECT group_concat(settings_val, '|') FROM settings")" = "$before" ] ||
    fail "Escape stored something"

open_settings
# Focus starts on the colour button; three tabs reach the timer mode list,
# where Down opens the list and Down and Return pick "Count Up", stored at once.
keys_to "$settings" Tab Tab Tab Down Down Return
expect_setting selected_mode "Count Up" "the timer mode"
# The time-up entry: typed, and not stored until "Back".
keys_to "$settings" Tab ctrl+a
xdotool type --delay 30 "welcome"
[ "$(setting time_up_text)" = "Time Up" ] || fail "the time-up text was stored before Back"
# Back to the colour button; the chooser takes a colour in its HTML field.
keys_to "$settings" shift+Tab shift+Tab shift+Tab shift+Tab space
chooser="$(wait_for_window "Select Color")" || fail "the colour chooser did not open"
keys_to "$(echo "$chooser" | head -n1)" alt+h ctrl+a
xdotool type --delay 30 "#336699"
xdotool key Return
wait_for_no_window "Select Color" || fail "the colour chooser did not close"
expect_setting selected_theme "#336699" "the theme"
expect_setting timer_foreground "#FFFFFF" "the text colour"
theme_button_shows "#336699" || fail "the colour button does not show the theme"
# "Back" (row 11, column 1) commits the time-up text in capitals.
click_in "$settings" 72 320
wait_for_no_window "Settings" || fail "Back did not close Settings"
expect_setting time_up_text "WELCOME" "the time-up text"

quit_tavrin
# An event to run after the restart.
sqlite3 "$db" "INSERT INTO tavrin(title, time) VALUES ('WELCOME ADDRESS', 5)"
start_tavrin
open_settings
# The values came back: the colour button in the theme; the entry holding
# "WELCOME" (an added X commits "WELCOMEX"); the mode list on "Count Up" (Up
# opens it, Up and Return pick "Count Down" and store that; from "Count Down" it
# would not move).
theme_button_shows "#336699" || fail "after the restart the colour button does not show the theme"
keys_to "$settings" Tab Tab Tab Up Up Return Tab End X
expect_setting selected_mode "Count Down" "after the restart, the mode list on Count Up"
click_in "$settings" 72 320
wait_for_no_window "Settings" || fail "Back did not close Settings"
expect_setting time_up_text "WELCOMEX" "after the restart, the entry holding WELCOME"
expect_setting selected_theme "#336699" "after the restart, the theme"

# The next timer run takes the loaded theme: the clock's background is the
# chosen colour.
main="$(wait_for_window "Tavrin" | head -n1)"
locate_main_window_controls "$main"
click_in "$main" $((row_x + row_w / 2)) $((row_y + 4))
click_in "$main" $((bx + bw / 2)) $((by + bh / 2))
control="$(wait_for_window "Timer" | head -n1)" || fail "no timer window after \"Run Schedule\""
# clock_background_is COLOUR: a point of the clock label away from its digits
# (near its left edge, half way down) has COLOUR.
clock_background_is() {
    clock_background="$(import -window "$control" -crop "1x1+20+$((SCREEN_H / 2))" +repage -depth 8 txt:- |
        grep -o '#[0-9A-F]\{6\}' | head -n1)"
    [ "$clock_background" = "$1" ]
}
clock_background=""
poll 30 clock_background_is "#336699" ||
    fail "the timer's clock background is $clock_background, not the theme #336699"
keys_to "$control" Escape
wait_for_no_window "Timer" || fail "the timer did not close"
# The working list now has a row: closing first offers to save it; No.
main="$(wait_for_window "Tavrin" | head -n1)"
keys_to "$main" alt+f e
box="$(wait_for_window "Save")" || fail "no \"Save\" question"
keys_to "$(echo "$box" | head -n1)" alt+n
box="$(wait_for_window "Close")" || fail "no \"Close\" question"
keys_to "$(echo "$box" | head -n1)" alt+y
wait_for_exit "$TAVRIN_PID" 60 || fail "the program did not end after Exit"
echo "settings: ok (screenshot $shot_file)"
