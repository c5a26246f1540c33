#!/usr/bin/env bash
# A Settings list stores a value only when it is chosen from the opened list:
# Down on a closed list opens it and stores nothing, and so does the mouse wheel
# turned over the closed lists; Down and Return inside the opened list then
# store the next value.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" || exit 1

start_xvfb
fresh_profile
db="$LOCALAPPDATA/tavrin V2.0.0/tavrindb.db"
seed_profile "UPDATE settings SET settings_val = 'None' WHERE settings = 'enable_sound'"
settings_rows() { sqlite3 "$db" "SELECT id, settings, settings_val FROM settings ORDER BY id" | tr '\n' ' '; }

start_tavrin
main="$(wait_for_window "Tavrin" 60 | head -n1)" || fail "the main window did not appear"

# open_settings: the Settings window by its key; its id lands in $settings. The
# focus starts on the colour button.
open_settings() {
    keys_to "$main" alt+s
    settings="$(wait_for_window "Settings" 60 | head -n1)" || fail "Settings did not open"
}

# list | Tabs from the colour button | keys on the list | what the store holds then
# ("unchanged", or KEY=VALUE). An opened list takes the first Escape; the
# second closes the window, so every key has been handled once it is gone.
cases="
font, closed: Down|Tab|Down|unchanged
sound, closed: Down|Tab Tab Tab Tab Tab Tab Tab|Down|unchanged
sound, opened: Down Return|Tab Tab Tab Tab Tab Tab Tab|Down Down Return|enable_sound=Bubble Gum"

printf '%-32s %s\n' case store
while IFS='|' read -r case tabs keys expected; do
    [ -n "$case" ] || continue
    before="$(settings_rows)"
    open_settings
    # shellcheck disable=SC2086
    keys_to "$settings" $tabs $keys
    if [ "$expected" = unchanged ]; then
        keys_to "$settings" Escape
        # Gone already when the list did not open.
        keys_to "$settings" Escape 2>/dev/null || true
    else
        poll 30 store_is "$db" "SELECT settings_val FROM settings WHERE settings = '${expected%%=*}'" \
            "${expected#*=} " >/dev/null || true
        keys_to "$settings" Escape
    fi
    wait_for_no_window "Settings" || fail "$case: the Settings window stayed open"
    after="$(settings_rows)"
    if [ "$expected" = unchanged ]; then
        [ "$after" = "$before" ] && seen=unchanged || seen="changed: $after"
    else
        seen="${expected%%=*}=$(sqlite3 "$db" "SELECT settings_val FROM settings WHERE settings = '${expected%%=*}'")"
    fi
    printf '%-32s %s\n' "$case" "$seen"
    [ "$seen" = "$expected" ] || fail "$case: the store holds \"$seen\", expected \"$expected\" (before: $before)"
done <<<"$cases"
# The wheel turned one notch at a time down, then up, all the way down the
# window through the middle of the lists' column: over each closed list, the
# colour button, the entry and the buttons. Nothing is chosen or stored.
for direction in down up; do
    [ "$direction" = down ] && button=5 || button=4
    before="$(settings_rows)"
    open_settings
    IFS=x+ read -r width height _ <<<"$(window_geometry "$settings")"
    for y in $(seq 4 8 $((height - 4))); do
        xdotool mousemove --window "$settings" $((width * 2 / 3)) "$y" click "$button"
    done
    keys_to "$settings" Escape
    keys_to "$settings" Escape 2>/dev/null || true
    wait_for_no_window "Settings" || fail "wheel $direction: the Settings window stayed open"
    after="$(settings_rows)"
    [ "$after" = "$before" ] && seen=unchanged || seen="changed: $after"
    printf '%-32s %s\n' "wheel $direction, closed" "$seen"
    [ "$seen" = unchanged ] || fail "wheel $direction over the closed lists: the store holds \"$after\" (before: $before)"
done
kill -0 "$TAVRIN_PID" 2>/dev/null || fail "the program ended"
echo "settings closed lists: ok"
