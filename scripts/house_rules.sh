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

# The folders of the tree that the include `target`, written in `file`, may
# name, into INCLUDED_FOLDERS: the first folder of the path taken from
# `file`'s own folder and from the tree's root (the compiler looks in both:
# each library exports the root), with "." and ".." resolved; a path that
# leaves the tree names none.
included_folders() {
    local file="$1" target="$2" base part
    local -a parts resolved
    INCLUDED_FOLDERS=()
    for base in "${file%/*}" ""; do
        [ "$base" != "$file" ] || base=""
        IFS=/ read -r -a parts <<<"$base/$target"
        resolved=()
        for part in "${parts[@]}"; do
            case "$part" in
                "" | .) ;;
                ..)
                    [ ${#resolved[@]} -gt 0 ] || continue 2
                    unset 'resolved[-1]'
                    ;;
                *) resolved+=("$part") ;;
            esac
        done
        [ ${#resolved[@]} -gt 1 ] && INCLUDED_FOLDERS+=("${resolved[0]}")
    done
    return 0
}

# Prints one line for each include of a folder that `file`'s folder may not
# use: one above it, or beside it, however the include is written
# (<folder/...>, "folder/...", "../folder/...", "./../folder/...").
includes_above() {
    local file="$1" own="${1%%/*}" line target included allowed
    allowed=" $own ${TAVRIN_MAY_INCLUDE[$own]-} "
    while IFS= read -r line; do
        target="${line#*include}"
        target="${target#"${target%%[<\"]*}"}"
        target="${target:1}"
        target="${target%%[>\"]*}"
        included_folders "$file" "$target"
        for included in "${INCLUDED_FOLDERS[@]}"; do
            [ -n "${TAVRIN_MAY_INCLUDE[$included]+known}" ] || continue
            case "$allowed" in
                *" $included "*) ;;
                *)
                    echo "$file includes $included/, which $own/ may not use (it uses ${TAVRIN_MAY_INCLUDE[$own]:-no other folder}): ${line#"${line%%[![:space:]]*}"}"
                    break
                    ;;
            esac
        done
    done < <(grep -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"][^>"]*/' "$TAVRIN_ROOT/$file" || true)
}

check_house_rules() {
    local failures=() file formatter=1
    local -a sources
    mapfile -t sources < <(house_rules_sources)
    if ! command -v clang-format >/dev/null 2>&1; then
        formatter=0
        failures+=("clang-format is not installed: the sources' format cannot be checked (install the clang-format package)")
    fi
    for file in "${sources[@]}"; do
        if [ "$formatter" = 1 ] && ! clang-format --dry-run --Werror "$TAVRIN_ROOT/$file" >/dev/null 2>&1; then
            failures+=("$file is not clang-format clean (clang-format --dry-run $file shows what differs; clang-format -i $file mends it)")
        fi
        # A comment with words in it: a bare "//" says nothing.
        if ! head -n1 "$TAVRIN_ROOT/$file" | grep -q '^//.*[[:alpha:]]'; then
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
