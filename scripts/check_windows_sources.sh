#!/usr/bin/env bash
# Compiles, syntax only, every Windows source of the platform layer with the
# MinGW cross compiler. Sources that need Qt (directly or through a header of
# the project) cannot be compiled here and are listed as skipped.
# Exits non-zero when a source does not compile.
set -u

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cxx="${MINGW_CXX:-x86_64-w64-mingw32-g++}"
if ! command -v "$cxx" >/dev/null 2>&1; then
    echo "cross compiler $cxx not found" >&2
    exit 2
fi

# True when $1 includes a Qt header, itself or through the project's headers.
uses_qt() {
    local file="$1" header
    grep -qE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<Q' "$file" && return 0
    while read -r header; do
        [[ -f "$root/$header" ]] && uses_qt "$root/$header" && return 0
    done < <(sed -nE 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)".*/\1/p' "$file")
    return 1
}

status=0
shopt -s nullglob
for source in "$root"/platform/*_win.cpp; do
    name="${source#"$root"/}"
    if uses_qt "$source"; then
        echo "skipped (needs Qt): $name"
        continue
    fi
    if "$cxx" -std=c++20 -fsyntax-only -Wall -Wextra -I"$root" "$source"; then
        echo "ok: $name"
    else
        echo "FAILED: $name"
        status=1
    fi
done
exit $status
