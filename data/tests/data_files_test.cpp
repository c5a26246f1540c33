// Checks the data files that the build puts in the program folder: the
// template database (its settings rows against the settings table), the four
// sounds and the icon.
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QtEndian>
#include <QtTest>
#include <cstddef>

#include "timerkit/settings_table.h"

namespace {

// Every checked file is looked up in the folder named by TAVRIN_PROGRAM_DIR.
QString program_file(const QString& name) {
    return QDir(qEnvironmentVariable("TAVRIN_PROGRAM_DIR")).filePath(name);
}

// Holds just the fmt fields the test checks and the raw bytes of the data chunk.
struct Wav {
    QString error;  // empty when the file parsed
    int format = 0, channels = 0, rate = 0, bits = 0;
    QByteArray samples;
    // Bytes divided by bytes per frame, then by the rate: 88200 bytes of mono 16-bit at 44100 Hz
    // give 1.0 s.
    double seconds() const { return double(samples.size()) / (channels * (bits / 8)) / rate; }
};

Wav failed(const QString& why) {
    Wav wav;
    wav.error = why;
    return wav;
}

// No bounds check here; each caller first makes sure the bytes it reads lie inside the file.
quint32 u32(const QByteArray& bytes, qsizetype at) {
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}
quint16 u16(const QByteArray& bytes, qsizetype at) {
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

// Walks the chunks after the 12-byte header and returns at the first data chunk, which must come
// after a fmt chunk.
Wav read_wav(const QString& path) {
    Wav wav;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return failed("cannot open " + path);
    const QByteArray bytes = file.readAll();
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return failed("not a RIFF WAVE file");
    // The RIFF size counts everything after its own first 8 bytes: a 1044-byte file must say 1036.
    if (u32(bytes, 4) + 8 != quint32(bytes.size())) return failed("RIFF size does not match the file size");
    bool have_format = false;
    for (qsizetype at = 12; at + 8 <= bytes.size();) {
        const QByteArray id = bytes.mid(at, 4);
        const qsizetype size = u32(bytes, at + 4);
        // A chunk whose stated size runs past the file is rejected before any of its body is read.
        if (at + 8 + size > bytes.size())
            return failed("chunk " + QString::fromLatin1(id) + " runs past the end");
        // Offsets within the fmt body: format 0, channels 2, rate 4, bits per sample 14; size 16
        // or more keeps them inside the chunk.
        if (id == "fmt " && size >= 16) {
            wav.format = u16(bytes, at + 8);
            wav.channels = u16(bytes, at + 10);
            wav.rate = int(u32(bytes, at + 12));
            wav.bits = u16(bytes, at + 22);
            have_format = true;
        } else if (id == "data") {
            if (!have_format) return failed("data chunk before the fmt chunk");
            wav.samples = bytes.mid(at + 8, size);
            return wav;
        }
        // Chunks are padded to an even length, so an odd-sized chunk is followed by one pad byte.
        at += 8 + size + (size & 1);
    }
    return failed("no data chunk");
}

}  // namespace

class DataFilesTest : public QObject {
    Q_OBJECT

  private slots:
    void template_database() {
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open_v2(program_file("tavrindb.db").toUtf8().constData(), &db, SQLITE_OPEN_READONLY,
                                 nullptr),
                 SQLITE_OK);
        // Each result row comes back as its columns joined by '|'; a statement that fails to
        // prepare yields SQLite's message as the only entry, so the comparison shows it.
        const auto rows = [db](const char* sql) {
            QStringList out;
            sqlite3_stmt* statement = nullptr;
            if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
                return QStringList{sqlite3_errmsg(db)};
            while (sqlite3_step(statement) == SQLITE_ROW) {
                QStringList columns;
                for (int i = 0; i < sqlite3_column_count(statement); ++i)
                    columns << QString::fromUtf8(
                        reinterpret_cast<const char*>(sqlite3_column_text(statement, i)));
                out << columns.join('|');
            }
            sqlite3_finalize(statement);
            return out;
        };

        // SQLite keeps each CREATE statement as written, less its IF NOT EXISTS.
        const QStringList statements = {
            "CREATE TABLE IF NOT EXISTS tavrin(id INTEGER PRIMARY KEY,title TEXT,time INTEGER,category TEXT "
            "DEFAULT "
            "'uncategorized')",
            "CREATE TABLE IF NOT EXISTS analysis(id INTEGER PRIMARY KEY,date TEXT,title TEXT,time_given "
            "INTEGER,"
            "time_used INTEGER,extra_time INTEGER)",
            "CREATE TABLE IF NOT EXISTS settings(id INTEGER PRIMARY KEY,settings TEXT,settings_val TEXT)",
        };
        QStringList schema;
        for (const QString& statement : statements) schema << QString(statement).remove("IF NOT EXISTS ");
        // Ordered by rowid, in creation order, so the database must hold exactly these three
        // statements in this order.
        QCOMPARE(rows("SELECT sql FROM sqlite_master ORDER BY rowid"), schema);

        // The settings rows are the table's: ids from 1 in its order, each row
        // with its setting's key and the default that "Restore Defaults" stores.
        QStringList settings_rows;
        // The first entry of the table becomes "1|key|default", the next "2|...", and so on.
        for (std::size_t at = 0; at < setting::table.size(); ++at)
            settings_rows << QString("%1|%2|%3")
                                 .arg(at + 1)
                                 .arg(QLatin1String(setting::table[at].key),
                                      setting::table[at].default_value);
        // Extra, missing or reordered rows all fail this comparison.
        QCOMPARE(rows("SELECT id, settings, settings_val FROM settings ORDER BY id"), settings_rows);
        // A new user's copy starts without events or analysis records.
        QCOMPARE(rows("SELECT (SELECT count(*) FROM tavrin), (SELECT count(*) FROM analysis)"),
                 QStringList{"0|0"});
        sqlite3_close(db);
    }

    void sound_data() {
        // One row per sound file; sound() runs once for each.
        QTest::addColumn<QString>("name");
        for (const char* name : {"bubble_gum", "clock_chime", "tick_tock", "ticking_clock"})
            QTest::newRow(name) << QString("sound_files/%1.wav").arg(name);
    }

    void sound() {
        QFETCH(QString, name);
        const Wav wav = read_wav(program_file(name));
        QVERIFY2(wav.error.isEmpty(), qPrintable(wav.error));
        QCOMPARE(wav.format, 1);
        QCOMPARE(wav.bits, 16);
        // Stereo is accepted here, although the generator writes mono.
        QVERIFY(wav.channels == 1 || wav.channels == 2);
        QCOMPARE(wav.rate, 44100);
        QVERIFY(wav.seconds() > 0.1);
        // The duration includes the silence the generator appends after each sound.
        QVERIFY2(wav.seconds() < 2.0, qPrintable(QString::number(wav.seconds())));
        int peak = 0;
        // Stops before a trailing odd byte, so every read is a whole 16-bit sample.
        for (qsizetype at = 0; at + 1 < wav.samples.size(); at += 2)
            peak = std::max(peak, std::abs(int(qFromLittleEndian<qint16>(wav.samples.constData() + at))));
        // Out of 32767; the generator's peak of 0.5 gives about 16384, inside both bounds.
        QVERIFY2(peak > 3000, "the sound is (nearly) silent");
        QVERIFY2(peak < 29000, "the sound leaves no headroom");
    }

    // Compares the sample bytes, so two files with equal samples fail, naming the second.
    void sounds_differ() {
        QList<QByteArray> seen;
        for (const char* name : {"bubble_gum", "clock_chime", "tick_tock", "ticking_clock"}) {
            const QByteArray samples =
                read_wav(program_file(QString("sound_files/%1.wav").arg(name))).samples;
            QVERIFY2(!seen.contains(samples), name);
            seen << samples;
        }
    }

    void icon_data() {
        QTest::addColumn<int>("size");
        // One run each for 16, 32 and 48 pixels.
        for (int size : {16, 32, 48}) QTest::newRow(qPrintable(QString::number(size))) << size;
    }

    // Each size is a round opaque face on a transparent ground, with dark
    // hands on a light dial.
    void icon() {
        QFETCH(int, size);
        QImageReader reader(program_file("logo.ico"));
        QCOMPARE(reader.format(), QByteArray("ico"));
        QImage image;
        // Takes the first image of exactly this size and converts it to ARGB32 so that alpha and
        // grey read alike for every stored format.
        for (int i = 0; i < reader.imageCount() && image.isNull(); ++i) {
            QVERIFY(reader.jumpToImage(i));
            const QImage candidate = reader.read();
            if (candidate.size() == QSize(size, size))
                image = candidate.convertToFormat(QImage::Format_ARGB32);
        }
        QVERIFY2(!image.isNull(), "no image of this size");
        // Corners transparent and centre opaque, as expected of a round face.
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(image.pixel(size - 1, size - 1)), 0);
        QCOMPARE(qAlpha(image.pixel(size / 2, size / 2)), 255);
        int dark = 0, light = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const QRgb p = image.pixel(x, y);
                // Only fully opaque pixels count, which leaves out the blended edge of the face.
                if (qAlpha(p) < 255) continue;
                // qGray runs from 0 to 255: below 80 counts as dark, above 200 as light.
                if (qGray(p) < 80) ++dark;
                if (qGray(p) > 200) ++light;
            }
        QVERIFY(dark > 0);
        QVERIFY(light > dark);

        // The same file loaded through QIcon must also offer this size and draw a pixmap of it.
        const QIcon icon(program_file("logo.ico"));
        QVERIFY(icon.availableSizes().contains(QSize(size, size)));
        QCOMPARE(icon.pixmap(size, size).size(), QSize(size, size));
    }
};

// QTEST_MAIN supplies main and runs every private slot; the moc include is needed because the
// Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(DataFilesTest)
#include "data_files_test.moc"
