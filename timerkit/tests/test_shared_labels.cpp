// Texts and fonts that labels of two windows share.
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "timerkit/shared_font.h"
#include "timerkit/shared_text.h"

class SharedLabelsTest : public QObject {
    Q_OBJECT
  private slots:
    // Both labels show the markup literally: set() passes the text through unchanged, and every
    // bound label keeps plain-text format.
    void text_reaches_every_bound_label_as_plain_text() {
        SharedText text(nullptr, "05:00");
        QLabel one;
        auto two = std::make_unique<QLabel>();
        text.bind(&one);
        text.bind(two.get());
        QCOMPARE(one.text(), "05:00");
        QCOMPARE(two->textFormat(), Qt::PlainText);

        QSignalSpy spy(&text, &SharedText::changed);
        text.set("<b>Q&A</b>");
        QCOMPARE(one.text(), "<b>Q&A</b>");
        QCOMPARE(two->text(), "<b>Q&A</b>");
        QCOMPARE(one.textFormat(), Qt::PlainText);

        two.reset();  // a window that goes first
        // After the unique_ptr deletes the second label, set() must update only the label still
        // alive.
        text.set("04:59");
        QCOMPARE(one.text(), "04:59");
        text.set("04:59");
        // Two signals: the markup and the first 04:59; setting the same text again emits nothing.
        QCOMPARE(spy.count(), 2);
    }

    void font_changes_reach_every_live_label() {
        QFont arial("Arial", 40);
        arial.setBold(true);
        SharedFont font(arial);
        QLabel one;
        auto two = std::make_unique<QLabel>();
        font.bind(&one);
        font.bind(two.get());

        font.set_point_size(315);
        QCOMPARE(one.font().pointSize(), 315);
        QCOMPARE(two->font().pointSize(), 315);
        // Bold from the constructing font survives a size change.
        QVERIFY(one.font().bold());

        two.reset();
        font.set_point_size(0);  // a width of less than 20 pixels
        // The requested 0 is raised to 1, both in the stored size and on the bound label.
        QCOMPARE(font.point_size(), 1);
        QCOMPARE(one.font().pointSize(), 1);

        font.set_family("Liberation Serif");
        QCOMPARE(one.font().family(), "Liberation Serif");
        // A family change keeps the raised size of 1, not the original 40.
        QCOMPARE(font.font().pointSize(), 1);
    }
};

QTEST_MAIN(SharedLabelsTest)
#include "test_shared_labels.moc"
