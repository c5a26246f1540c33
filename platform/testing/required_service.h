// Skipping a test row whose real service or tool is missing here: the row is
// skipped with a line CTest's runner recognises, so the program is reported
// Skipped rather than Passed; with TAVRIN_REQUIRE_SERVICES=1 (scripts/test
// sets it) the row fails instead, naming what is missing.
#pragma once

#include <QString>
#include <QTest>

namespace required_service {

// What cmake/run_unit_test.sh looks for in a program's output.
inline constexpr char skip_marker[] = "[missing service]";

inline bool services_required() {
    return qEnvironmentVariable("TAVRIN_REQUIRE_SERVICES") == QLatin1String("1");
}

}  // namespace required_service

// TAVRIN_SKIP_MISSING(what): ends the row (or, in initTestCase, the program)
// as a skip naming `what`, a QString or text saying what is missing ("pulseaudio
// is not installed"); a failure under TAVRIN_REQUIRE_SERVICES=1. A skip that
// has nothing to do with the machine (a row that runs only in a child process)
// stays a plain QSKIP.
#define TAVRIN_SKIP_MISSING(what)                                                                           \
    do {                                                                                                    \
        const QString tavrin_missing_ = (what);                                                             \
        if (required_service::services_required())                                                          \
            QFAIL(qPrintable("TAVRIN_REQUIRE_SERVICES=1 forbids skipping this: " + tavrin_missing_));       \
        QSKIP(                                                                                              \
            qPrintable(QLatin1String(required_service::skip_marker) + QLatin1Char(' ') + tavrin_missing_)); \
    } while (false)
