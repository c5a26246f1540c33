#!/usr/bin/env bash
# A choice from an opened list of the real program with a screen reader
# running: orca, on the desktop's accessibility bus of the check's own and
# speaking through speech-dispatcher's dummy module, listens to the keys. In
# Settings the operator Tabs to "Timer mode:", opens it with Alt+Down and
# chooses Count Up with Down and Return, then Count Down again with Alt+Down,
# Up and Return: the store takes each choice once, in that order (a trigger on
# the settings table writes down each change).
# labels: real-service
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" || exit 1

accessibility_can_run || skip_missing "$a11y_missing"
command -v orca >/dev/null || skip_missing "orca is not installed"
command -v speech-dispatcher >/dev/null || skip_missing "speech-dispatcher is not installed"
[ -x /usr/lib/speech-dispatcher-modules/sd_dummy ] ||
    skip_missing "speech-dispatcher's dummy module is not installed"

start_xvfb
fresh_profile
db="$LOCALAPPDATA/tavrin V2.0.0/tavrindb.db"
seed_profile "CREATE TABLE changes(id INTEGER PRIMARY KEY, setting TEXT, value TEXT);
    CREATE TRIGGER written AFTER UPDATE ON settings
    BEGIN INSERT INTO changes(setting, value) VALUES (new.settings, new.settings_val); END;"

# The screen reader's own home: its preferences, and speech-dispatcher's
# configuration, whose output goes to the dummy module and from there, through
# libao, to no sound device.
export HOME="$E2E_TMP/home" XDG_CONFIG_HOME="$E2E_TMP/home/.config" GSETTINGS_BACKEND=memory
mkdir -p "$XDG_CONFIG_HOME/speech-dispatcher"
cat >"$XDG_CONFIG_HOME/speech-dispatcher/speechd.conf" <<'CONF'
AddModule "dummy" "sd_dummy" ""
DefaultModule dummy
AudioOutputMethod "libao"
CONF
echo "default_driver=null" >"$HOME/.libao"

start_accessibility_bus
a11y_bus="$(dbus-send --session --dest=org.a11y.Bus --print-reply=literal /org/a11y/bus org.a11y.Bus.GetAddress |
    tr -d ' ')"
# speech-dispatcher in the foreground, on its socket in XDG_RUNTIME_DIR, where
# orca finds it.
speech-dispatcher --run-single --timeout 0 >"$E2E_TMP/speechd.log" 2>&1 &
E2E_PIDS+=($!)
poll 60 test -S "$XDG_RUNTIME_DIR/speech-dispatcher/speechd.sock" >/dev/null ||
    fail "speech-dispatcher did not start: $(tail -n 5 "$E2E_TMP/speechd.log")"
orca --replace --user-prefs "$E2E_TMP/orca" --debug-file "$E2E_TMP/orca.debug" >"$E2E_TMP/orca.log" 2>&1 &
E2E_PIDS+=($!)
# Orca listens to the keys once the accessibility registry lists its listeners.
key_listeners() {
    dbus-send --bus="$a11y_bus" --dest=org.a11y.atspi.Registry --print-reply \
        /org/a11y/atspi/registry/deviceeventcontroller \
        org.a11y.atspi.DeviceEventController.GetKeystrokeListeners | grep -q 'object path'
}
poll 120 key_listeners >/dev/null ||
    fail "orca registered no key listener: $(tail -n 5 "$E2E_TMP/orca.log")"
poll 60 grep -q "SPEECH DISPATCHER: Speaking" "$E2E_TMP/orca.debug" >/dev/null ||
    fail "orca says nothing through speech-dispatcher: $(tail -n 5 "$E2E_TMP/orca.log")"
echo "orca: listening to the keys, speaking to the dummy module"

start_tavrin
main="$(wait_for_window "Tavrin" 60 | head -n1)" || fail "the main window did not appear"
keys_to "$main" alt+s
settings="$(wait_for_window "Settings" 60 | head -n1)" || fail "Settings did not open"
# The colour button holds the focus first; three Tabs reach the mode list.
keys_to "$settings" Tab Tab Tab alt+Down Down Return
keys_to "$settings" alt+Down Up Return
# Every key has been handled once the second choice is stored.
wait_for_store "$db" "SELECT settings_val FROM settings WHERE settings = 'selected_mode'" "Count Down " 120
changes="$(sqlite3 "$db" "SELECT setting || '=' || value FROM changes ORDER BY id" | tr '\n' ' ')"
[ "$changes" = "selected_mode=Count Up selected_mode=Count Down " ] ||
    fail "two choices from the list changed the store as: $changes"
echo "the store took each choice once: $changes"
echo "screen_reader_choice: ok"
