// What the main window's rebuild of its event list costs beside a bare
// QTreeWidget filled with the same rows (the same four texts per row, the
// same columns, plain items with no look of their own), in the same run, the
// two taking turns so that a change of the machine's load hits both alike.
// Run on the bench preset, a Release build with the benchmarks:
//   cmake --preset bench && cmake --build --preset bench -j4 && build/bench/bench/view_events
// Prints, per schedule size, the median, fastest and slowest rebuild in ms.
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <string>

#include "frontdesk/testing/main_window_fixture.h"

namespace {

struct Figures {
    double median, fastest, slowest;
};

Figures figures(QList<double> ms) {
    std::sort(ms.begin(), ms.end());
    return {ms.at(ms.size() / 2), ms.first(), ms.last()};
}

double time_ms(const std::function<void()>& body) {
    QElapsedTimer clock;
    clock.start();
    body();
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    QCoreApplication::processEvents();  // what is left to paint, outside the figure
    return ms;
}

// Runs `ours` and `bare` in turns, `rebuilds` times each, and prints both.
void compare(const char* what, int rebuilds, const std::function<void()>& ours,
             const std::function<void()>& bare) {
    QList<double> ours_ms, bare_ms;
    for (int run = 0; run < rebuilds; ++run) {
        ours_ms.append(time_ms(ours));
        bare_ms.append(time_ms(bare));
    }
    const Figures o = figures(ours_ms), b = figures(bare_ms);
    std::printf("  %-40s median %8.2f ms  fastest %8.2f  slowest %8.2f\n", what, o.median, o.fastest,
                o.slowest);
    std::printf("  %-40s median %8.2f ms  fastest %8.2f  slowest %8.2f   ratio %.2f\n",
                "  bare QTreeWidget, same rows", b.median, b.fastest, b.slowest, o.median / b.median);
    std::fflush(stdout);
}

// The same rows as the event list's, read from the same store, on plain items.
void fill_bare(QTreeWidget& list, const QList<EventRow>& records) {
    list.clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(records.size());
    for (qsizetype i = 0; i < records.size(); ++i) {
        const EventRow& record = records.at(i);
        items.append(new QTreeWidgetItem(QStringList{QString::number(i), QString::number(record.id),
                                                     record.title, QString::number(record.time)}));
    }
    list.addTopLevelItems(items);
}

void bench(int events, int rebuilds) {
    MainWindowFixture fixture([events](TavrinDb& db) {
        std::string sql = "BEGIN;";
        for (int i = 0; i < events; ++i)
            sql += "INSERT INTO tavrin(title,time) VALUES('EVENT NUMBER " + std::to_string(i) + "'," +
                   std::to_string(i % 120) + ");";
        sql += "COMMIT;";
        MainWindowFixture::run_sql(db, sql.c_str());
    });
    TavrinWindow& window = fixture.w();
    QTreeWidget* list = window.event_list();
    if (list->topLevelItemCount() != events) {
        std::fprintf(stderr, "expected %d rows, found %d\n", events, list->topLevelItemCount());
        std::exit(1);
    }
    fixture.root->show();

    QTreeWidget bare;
    bare.setColumnCount(4);
    bare.setColumnHidden(1, true);
    bare.setRootIsDecorated(false);
    bare.setUniformRowHeights(true);
    bare.setFixedSize(list->size());
    bare.show();
    QCoreApplication::processEvents();

    std::printf("%d events, %d rebuilds each\n", events, rebuilds);
    compare(
        "view_events (store read included)", rebuilds, [&] { window.view_events(); },
        [&] { fill_bare(bare, fixture.db->view("uncategorized")); });
    compare(
        "view_events and the next paint", rebuilds,
        [&] {
            window.view_events();
            list->viewport()->repaint();
        },
        [&] {
            fill_bare(bare, fixture.db->view("uncategorized"));
            bare.viewport()->repaint();
        });
    QList<double> read_ms;
    for (int run = 0; run < rebuilds; ++run)
        read_ms.append(time_ms([&] { (void)fixture.db->view("uncategorized"); }));
    const Figures read = figures(read_ms);
    std::printf("  %-40s median %8.2f ms  fastest %8.2f  slowest %8.2f\n", "store read alone", read.median,
                read.fastest, read.slowest);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (qEnvironmentVariableIsEmpty("TAVRIN_PROGRAM_DIR"))
        qputenv("TAVRIN_PROGRAM_DIR", (QCoreApplication::applicationDirPath() + "/../bin").toUtf8());
    bench(5000, 40);
    bench(20000, 15);
    bench(100000, 7);
    return 0;
}
