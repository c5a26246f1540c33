# The house rules that scripts/test checks before it builds: every C++ source
# is clang-format clean, opens with the comment that says what it is for, and
# includes no folder above its own. Each failure names the file.

# What each folder may include besides itself: the folders below it in the
# link lines (README.md, CONTRIBUTING.md), near and far. bench/ and tests/
# stand above every library folder; data/ stands apart, and its tests hold
# the template database to the settings table of timerkit/.
declare -A TAVRIN_MAY_INCLUDE=(
    [tavrin]="frontdesk tavrin_db stageclock quickclock timerkit platform"
    [frontdesk]="tavrin_db stageclock quickclock timerkit platform"
    [stageclock]="tavrin_db timerkit platform"
    [quickclock]="timerkit platform"
    [timerkit]="platform"
    [tavrin_db]="platform"
    [platform]=""
    [data]="timerkit"
    [bench]="frontdesk tavrin_db stageclock quickclock timerkit platform"
    [tests]="frontdesk tavrin_db stageclock quickclock timerkit platform"
)

# The C++ sources of the tree, one a line, relative to its root.
house_rules_sources() {
    if git -C "$TAVRIN_ROOT" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git -C "$TAVRIN_ROOT" ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' |
            while read -r file; do [ -f "$TAVRIN_ROOT/$file" ] && echo "$file"; done
    else
        (cd "$TAVRIN_ROOT" && find . -path ./build -prune -o \( -name '*.cpp' -o -name '*.h' \) -print | sed 's|^\./||')
    fi
}

# Prints one line for each include of a folder that `file`'s folder may not
# use: one above it, or beside it.
includes_above() {
    local file="$1" own="${1%%/*}" line included allowed
    allowed=" $own ${TAVRIN_MAY_INCLUDE[$own]-} "
    while IFS= read -r line; do
        included="${line#*\"}"
        included="${included%%/*}"
        [ -n "${TAVRIN_MAY_INCLUDE[$included]+known}" ] || continue
        case "$allowed" in
            *" $included "*) ;;
            *) echo "$file includes $included/, which $own/ may not use (it uses ${TAVRIN_MAY_INCLUDE[$own]:-no other folder}): ${line#*#include }" ;;
        esac
    done < <(grep -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"/]+/' "$TAVRIN_ROOT/$file" || true)
}

check_house_rules() {
    local failures=() file
    local -a sources
    mapfile -t sources < <(house_rules_sources)
    for file in "${sources[@]}"; do
        if ! clang-format --dry-run --Werror "$TAVRIN_ROOT/$file" >/dev/null 2>&1; then
            failures+=("$file is not clang-format clean (clang-format -i $file shows the change)")
        fi
        if ! head -n1 "$TAVRIN_ROOT/$file" | grep -q '^//'; then
            failures+=("$file does not open with a comment saying what it is for")
        fi
        mapfile -t -O "${#failures[@]}" failures < <(includes_above "$file")
    done
    if [ ${#failures[@]} -gt 0 ]; then
        printf 'House rule broken: %s\n' "${failures[@]}" >&2
        return 1
    fi
    echo "House rules kept: ${#sources[@]} sources clang-format clean, each opening with its comment, none including a folder above its own"
}
