#!/usr/bin/env bash
# Space and Return in the main window press no button the operator did not
# reach with Tab: after a timer was started and closed with Escape, and while
# it runs, space, space and Return pressed in the main window (no Tab) leave
# the store byte for byte as it was and open no box.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" || exit 1

start_xvfb
fresh_profile
db="$LOCALAPPDATA/tavrin V2.0.0/tavrindb.db"
seed_profile "INSERT INTO tavrin(title, time) VALUES ('WELCOME', 5), ('SERMON', 30), ('CLOSING', 2);"

start_tavrin
main="$(wait_for_window "Tavrin" 60 | head -n1)" || fail "the main window did not appear"
locate_main_window_controls "$main"

# The ways a timer is started, each into $timer (the title of its windows).
by_tab_and_space() { keys_to "$main" Tab Tab Tab Tab Tab Tab Tab space; timer=Impromptu; }  # from the title entry
click_impromptu() { click_in "$main" $((ix + iw / 2)) $((iy + ih / 2)); timer=Impromptu; }
click_run_schedule() {
    click_in "$main" $((row_x + row_w / 2)) $((row_y + row_h / 2))
    click_in "$main" $((bx + bw / 2)) $((by + bh / 2))
    timer=Timer
}

# The boxes a button of the main window can open.
no_box() {
    local title
    for title in Delete Select Update "Fill Entries" Save "Save or Delete" Error; do
        no_window "$title" || { echo "$title"; return 1; }
    done
}

# keys_settle: Ctrl+S, a key of the whole main window, opens "Save Schedule"
# once every key before it has been handled, and cannot while a box is open;
# Escape closes it again without storing, and the focus goes back where it was.
keys_settle() {
    keys_to "$main" ctrl+s
    save="$(wait_for_window "Save Schedule" 60 | head -n1)" ||
        fail "$case: the main window did not take Ctrl+S after $key (open box: $(no_box || true))"
    keys_to "$save" Escape
    wait_for_no_window "Save Schedule" || fail "$case: Escape left the Save Schedule window open"
}

# case | how the timer starts | closed with Escape before the keys
cases="
Impromptu by Tab and space, closed|by_tab_and_space|yes
Impromptu clicked, closed|click_impromptu|yes
Run Schedule clicked, closed|click_run_schedule|yes
Impromptu clicked, running|click_impromptu|no
Run Schedule clicked, running|click_run_schedule|no"

printf '%-36s %-8s %s\n' case store boxes
while IFS='|' read -r case start closed; do
    [ -n "$case" ] || continue
    "$start"
    control="$(wait_for_window "$timer" 60 | head -n1)" || fail "$case: no \"$timer\" window"
    if [ "$closed" = yes ]; then
        keys_to "$control" Escape
        wait_for_no_window "$timer" || fail "$case: Escape left the timer open"
    fi
    # Whatever the timer wrote when it closed is the starting point.
    cp "$db" "$E2E_TMP/before.db"
    # Each key is followed by a check that it opened no box (a second space
    # would answer a box the first one opened).
    for key in space space Return; do
        keys_to "$main" "$key"
        keys_settle
    done
    boxes="$(no_box)" && boxes=none
    cmp -s "$db" "$E2E_TMP/before.db" && store=same || store=changed
    printf '%-36s %-8s %s\n' "$case" "$store" "$boxes"
    [ "$store" = same ] || fail "$case: the keys changed the store: $(sqlite3 "$db" 'SELECT id, title FROM tavrin' | tr '\n' ' ')"
    [ "$boxes" = none ] || fail "$case: the keys opened the box \"$boxes\""
    if [ "$closed" = no ]; then
        keys_to "$control" Escape
        wait_for_no_window "$timer" || fail "$case: Escape left the timer open"
    fi
done <<<"$cases"
kill -0 "$TAVRIN_PID" 2>/dev/null || fail "the program ended"
echo "keys after timers: ok"
