#!/usr/bin/env bash
# Runs one QtTest program for CTest and passes its exit status on, except that
# a program that passed while a row was skipped for a missing service or tool
# (TAVRIN_SKIP_MISSING, platform/testing/required_service.h) exits 77, which
# CTest reports as Skipped. A failure stays a failure, skips or not.
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
"$@" 2>&1 | tee "$log"
status=${PIPESTATUS[0]}
if [ "$status" -eq 0 ] && grep -qF '[missing service]' "$log"; then
    echo "skipped: a row needs a service or tool that is missing here (TAVRIN_REQUIRE_SERVICES=1 makes this a failure)"
    exit 77
fi
# QtTest exits with its count of failures: 77 of them must not read as a skip.
[ "$status" -ne 77 ] || exit 1
exit "$status"
