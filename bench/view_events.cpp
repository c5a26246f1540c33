// How long the main window takes to rebuild its event list from the store for
// a schedule of 5,000 events, the store read included. Run on a Release build:
//   cmake --preset bench && cmake --build --preset bench -j4 && build/bench/bench/view_events
// Prints the median, the fastest and the slowest of the rebuilds in ms.
#include <QApplication>
#include <QElapsedTimer>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <string>

#include "frontdesk/tests/main_window_fixture.h"

namespace {

constexpr int events = 5000;
constexpr int rebuilds = 40;

struct Figures {
    double median, fastest, slowest;
};

template <typename Body>
Figures measure(Body body) {
    QList<double> ms;
    for (int run = 0; run < rebuilds; ++run) {
        QElapsedTimer clock;
        clock.start();
        body();
        ms.append(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        QCoreApplication::processEvents();  // what is left to paint, outside the figure
    }
    std::sort(ms.begin(), ms.end());
    return {ms.at(ms.size() / 2), ms.first(), ms.last()};
}

void report(const char* what, const Figures& f) {
    std::printf("%-34s median %7.2f ms   fastest %7.2f ms   slowest %7.2f ms\n", what, f.median, f.fastest,
                f.slowest);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (qEnvironmentVariableIsEmpty("TAVRIN_PROGRAM_DIR"))
        qputenv("TAVRIN_PROGRAM_DIR", (QCoreApplication::applicationDirPath() + "/../bin").toUtf8());

    MainWindowFixture fixture([](TavrinDb& db) {
        std::string sql = "BEGIN;";
        for (int i = 0; i < events; ++i)
            sql += "INSERT INTO tavrin(title,time) VALUES('EVENT NUMBER " + std::to_string(i) + "'," +
                   std::to_string(i % 120) + ");";
        sql += "COMMIT;";
        MainWindowFixture::run_sql(db, sql.c_str());
    });
    TavrinWindow& window = fixture.w();
    if (window.event_list->topLevelItemCount() != events) {
        std::fprintf(stderr, "expected %d rows, found %d\n", events, window.event_list->topLevelItemCount());
        return 1;
    }

    std::printf("%d events, %d rebuilds each\n", events, rebuilds);
    report("view_events (store read included)", measure([&] { window.view_events(); }));
    report("view_events and the next paint", measure([&] {
               window.view_events();
               window.event_list->viewport()->repaint();
           }));
    report("store read alone", measure([&] { (void)frontdesk::tavrindb->view("uncategorized"); }));
    return 0;
}
