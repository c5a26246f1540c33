#!/usr/bin/env bash
# The house rules of scripts/house_rules.sh on scratch trees: a clean tree
# passes, and each kind of broken file is reported by name, with nothing else.
set -euo pipefail

: "${TAVRIN_SOURCE_DIR:?set by CTest}"
source "$TAVRIN_SOURCE_DIR/scripts/house_rules.sh"

# The format rule needs the formatter; without it the check is skipped (exit
# 77, CTest's skip), or fails under TAVRIN_REQUIRE_SERVICES=1.
if ! command -v clang-format >/dev/null 2>&1; then
    if [ "${TAVRIN_REQUIRE_SERVICES:-}" = 1 ]; then
        echo "FAIL: TAVRIN_REQUIRE_SERVICES=1 forbids skipping this: clang-format is not installed" >&2
        exit 1
    fi
    echo "SKIPPED [missing service] clang-format is not installed"
    exit 77
fi

SCRATCH="$(mktemp -d)"
trap 'rm -rf "$SCRATCH"' EXIT
FAILED=0

fail() {
    echo "FAIL: $*" >&2
    FAILED=1
}

# put ROOT FILE LINE...: writes FILE of the tree at ROOT, one argument a line.
put() {
    local root="$1" file="$2"
    shift 2
    mkdir -p "$root/$(dirname "$file")"
    printf '%s\n' "$@" >"$root/$file"
}

# clean_tree ROOT: a tree that keeps every rule, with includes in each form a
# folder may use (its own, one below it, from a folder of tests).
clean_tree() {
    local root="$1"
    mkdir -p "$root"
    cp "$TAVRIN_SOURCE_DIR/.clang-format" "$root/"
    put "$root" timerkit/ticker_use.cpp "// Uses what timerkit may use." '#include <platform/sound.h>' '' \
        '#include "../platform/notifier.h"' '#include "./ticker.h"' '#include "platform/data_folder.h"' \
        '#include "timerkit/ticker.h"' '' 'int ticker_use() { return 1; }'
    put "$root" frontdesk/tests/window_use.cpp "// A test of the main window." '#include "../../stageclock/x.h"' \
        '#include "../tavrin_window.h"' '#include "frontdesk/tavrin_window.h"' '' 'int window_use() { return 2; }'
    put "$root" platform/win/inner.h "// The Windows side's own header." '#pragma once' '' '#include "../sound.h"'
    put "$root" bench/bench_use.cpp "// A benchmark." '#include <frontdesk/tavrin_window.h>' '' \
        'int bench_use() { return 3; }'
}

# run_rules ROOT: the rules' verdict on ROOT, into RULES_STATUS and RULES_OUT.
run_rules() {
    RULES_STATUS=0
    RULES_OUT="$(TAVRIN_ROOT="$1" check_house_rules 2>&1)" || RULES_STATUS=$?
}

# expect_lines FILE EXPECTED...: the lines of RULES_OUT that name FILE are
# exactly EXPECTED (none when none is given).
expect_lines() {
    local file="$1" got want
    shift
    got="$(grep -F "House rule broken: $file " <<<"$RULES_OUT" | sort || true)"
    want="$(if [ $# -gt 0 ]; then printf 'House rule broken: %s\n' "$@" | sort; fi)"
    [ "$got" = "$want" ] || fail "for $file the rules said:
${got:-(nothing)}
instead of:
${want:-(nothing)}"
}

# A clean tree passes.
clean="$SCRATCH/clean"
clean_tree "$clean"
run_rules "$clean"
[ "$RULES_STATUS" = 0 ] || fail "the clean tree was refused: $RULES_OUT"
[ "$RULES_OUT" = "House rules kept: 4 sources clang-format clean, each opening with its comment, none including a folder above its own" ] ||
    fail "the clean tree: $RULES_OUT"

# Each kind of broken file beside the clean ones: each named, and only these.
broken="$SCRATCH/broken"
clean_tree "$broken"
put "$broken" timerkit/unformatted.cpp "// Not formatted." 'int  unformatted ( ) {return 1;}'
put "$broken" timerkit/no_comment.cpp 'int no_comment() { return 1; }'
put "$broken" timerkit/bare_comment.cpp '//' 'int bare_comment() { return 1; }'
put "$broken" timerkit/angle.cpp "// Includes above." '#include <stageclock/timer.h>'
put "$broken" timerkit/quoted.cpp "// Includes above." '#include "stageclock/timer.h"'
put "$broken" timerkit/parent.cpp "// Includes above." '#include "../stageclock/timer.h"'
put "$broken" timerkit/dot_parent.cpp "// Includes above." '#include "./../stageclock/timer.h"'
put "$broken" timerkit/tests/deep.cpp "// Includes above." '#include "../../stageclock/timer.h"'
put "$broken" quickclock/beside.cpp "// Includes beside." '#include <stageclock/timer.h>'
put "$broken" platform/win/up.h "// Includes above." '#pragma once' '' '#include "./../../timerkit/ticker.h"'
run_rules "$broken"
[ "$RULES_STATUS" != 0 ] || fail "the broken tree passed: $RULES_OUT"
above="which timerkit/ may not use (it uses platform)"
expect_lines timerkit/unformatted.cpp "timerkit/unformatted.cpp is not clang-format clean (clang-format --dry-run timerkit/unformatted.cpp shows what differs; clang-format -i timerkit/unformatted.cpp mends it)"
expect_lines timerkit/no_comment.cpp "timerkit/no_comment.cpp does not open with a comment saying what it is for"
expect_lines timerkit/bare_comment.cpp "timerkit/bare_comment.cpp does not open with a comment saying what it is for"
expect_lines timerkit/angle.cpp "timerkit/angle.cpp includes stageclock/, $above: #include <stageclock/timer.h>"
expect_lines timerkit/quoted.cpp "timerkit/quoted.cpp includes stageclock/, $above: #include \"stageclock/timer.h\""
expect_lines timerkit/parent.cpp "timerkit/parent.cpp includes stageclock/, $above: #include \"../stageclock/timer.h\""
expect_lines timerkit/dot_parent.cpp "timerkit/dot_parent.cpp includes stageclock/, $above: #include \"./../stageclock/timer.h\""
expect_lines timerkit/tests/deep.cpp "timerkit/tests/deep.cpp includes stageclock/, $above: #include \"../../stageclock/timer.h\""
expect_lines quickclock/beside.cpp "quickclock/beside.cpp includes stageclock/, which quickclock/ may not use (it uses timerkit platform): #include <stageclock/timer.h>"
expect_lines platform/win/up.h "platform/win/up.h includes timerkit/, which platform/ may not use (it uses no other folder): #include \"./../../timerkit/ticker.h\""
for file in timerkit/ticker_use.cpp frontdesk/tests/window_use.cpp platform/win/inner.h bench/bench_use.cpp; do
    expect_lines "$file"
done

# Without clang-format the rules say so, once, and still check the rest.
tools="$SCRATCH/tools"
mkdir -p "$tools"
for tool in git grep head find sed sort; do
    path="$(command -v "$tool")" && ln -s "$path" "$tools/$tool"
done
RULES_STATUS=0
RULES_OUT="$(PATH="$tools" TAVRIN_ROOT="$broken" check_house_rules 2>&1)" || RULES_STATUS=$?
[ "$RULES_STATUS" != 0 ] || fail "without clang-format the rules passed: $RULES_OUT"
grep -qxF "House rule broken: clang-format is not installed: the sources' format cannot be checked (install the clang-format package)" <<<"$RULES_OUT" ||
    fail "without clang-format the rules did not say it is not installed: $RULES_OUT"
! grep -q "not clang-format clean" <<<"$RULES_OUT" || fail "without clang-format files were called unclean: $RULES_OUT"
expect_lines timerkit/bare_comment.cpp "timerkit/bare_comment.cpp does not open with a comment saying what it is for"
expect_lines timerkit/parent.cpp "timerkit/parent.cpp includes stageclock/, $above: #include \"../stageclock/timer.h\""

[ "$FAILED" = 0 ] || exit 1
echo "house rules: ok"
