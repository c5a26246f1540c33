// The single-instance guard on Linux against real lock files in the data
// folder: held by another process whatever the runtime folder, taken again
// once that process is killed, and refused, never followed or written
// through, when the lock cannot be made or taken.
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdint>
#include <filesystem>

#include "platform/instance_guard.h"
#include "platform/testing/child_process.h"
#include "platform/testing/required_service.h"

namespace fs = std::filesystem;

namespace {

const std::string kName = "TAVRIN GUARD TEST";

// Takes the guard on `folder` once and lets the lock go again.
platform::NamedMutex take_once(const fs::path& folder) {
    platform::NamedMutex result = platform::create_named_mutex(kName, folder);
    if (result.handle) ::close(static_cast<int>(reinterpret_cast<intptr_t>(result.handle) - 1));
    return result;
}

QByteArray read_file(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

class TestInstanceGuard : public QObject {
    Q_OBJECT

    QTemporaryDir data_;
    fs::path folder_;
    fs::path lock_;

    platform::NamedMutex take_and_release() { return take_once(folder_); }

  private slots:
    void init() {
        QVERIFY(data_.isValid());
        folder_ = fs::path(data_.path().toStdString());
        lock_ = folder_ / (kName + ".lock");
        std::error_code ignored;
        fs::remove(lock_, ignored);
        fs::remove(folder_ / "target", ignored);
    }

    // Held by another process: refused with "already exists", whatever the
    // runtime folder of either; once that process is killed (SIGKILL, no
    // clean-up of its own) the lock is free.
    void held_by_another_process_then_killed() {
        ChildDaemon holder;
        QString error;
        QVERIFY2(holder.start("bash",
                              {"-c", "exec 9>>\"$1\" && flock -x 9 && exec sleep 600", "holder",
                               QString::fromStdString(lock_.string())},
                              &error),
                 qPrintable(error));
        QTRY_COMPARE_WITH_TIMEOUT(take_and_release().last_error, platform::error_already_exists, 30000);
        QTemporaryDir other_runtime;
        for (const QString& runtime : {data_.path(), other_runtime.path(), QString()}) {
            if (runtime.isEmpty())
                qunsetenv("XDG_RUNTIME_DIR");
            else
                qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
            const platform::NamedMutex refused = take_and_release();
            QVERIFY(!refused.handle);
            QCOMPARE(refused.last_error, platform::error_already_exists);
        }
        // The lock is held from the moment flock locks it, while the flock
        // command itself may still be alive with the descriptor open; once the
        // shell has become sleep, flock has been reaped and only the holder
        // keeps the lock.
        const QString comm = QStringLiteral("/proc/%1/comm").arg(holder.process().processId());
        QTRY_VERIFY_WITH_TIMEOUT(read_file(comm).startsWith("sleep"), 30000);
        holder.process().kill();
        QVERIFY(holder.process().waitForFinished(30000));
        const platform::NamedMutex taken = take_and_release();
        QVERIFY(taken.handle);
        QCOMPARE(taken.last_error, 0ul);
        QCOMPARE(taken.where, lock_.string());
    }

    // A data folder that is missing is made with its missing parents, each
    // for its owner alone whatever the umask, and holds the lock.
    void missing_data_folder_is_made_private_data() {
        QTest::addColumn<int>("mask");
        QTest::newRow("umask 000") << 0;
        QTest::newRow("umask 077") << 077;
    }
    void missing_data_folder_is_made_private() {
        QFETCH(int, mask);
        const fs::path folder = folder_ / "made" / "tavrin V2.0.0";
        const mode_t previous = ::umask(static_cast<mode_t>(mask));
        const platform::NamedMutex taken = take_once(folder);
        ::umask(previous);
        QVERIFY2(taken.handle, taken.failure.c_str());
        QCOMPARE(taken.where, (folder / (kName + ".lock")).string());
        QVERIFY(fs::is_regular_file(folder / (kName + ".lock")));
        for (const fs::path& made : {folder_ / "made", folder})
            QCOMPARE(static_cast<int>(fs::status(made).permissions()), 0700);
    }

    // Without a data folder there is nothing to lock: refused, naming why.
    void no_data_folder() {
        const platform::NamedMutex refused = take_once({});
        QVERIFY(!refused.handle);
        QVERIFY(refused.last_error != platform::error_already_exists);
        QVERIFY2(QString::fromStdString(refused.failure)
                     .contains("None of LOCALAPPDATA, XDG_DATA_HOME and HOME is set to an absolute path"),
                 refused.failure.c_str());
    }

    // What stands at the lock's path or its folder, and the reason the guard gives.
    void refused_data() {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("reason");
        QTest::newRow("symbolic link to a file") << "link"
                                                 << "symbolic link";
        QTest::newRow("symbolic link to nothing") << "dangling link"
                                                  << "symbolic link";
        QTest::newRow("a FIFO") << "fifo"
                                << "not a regular file";
        QTest::newRow("data folder that takes no new file") << "immutable folder"
                                                            << "Operation not permitted";
    }

    void refused() {
        QFETCH(QString, setup);
        QFETCH(QString, reason);
        const fs::path target = folder_ / "target";
        const QString folder = data_.path();
        if (setup == "link") {
            QFile file(QString::fromStdString(target.string()));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("precious");
            file.close();
            QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                        QFileDevice::ReadOther));
            fs::create_symlink(target, lock_);
        } else if (setup == "dangling link") {
            fs::create_symlink(target, lock_);
        } else if (setup == "fifo") {
            QCOMPARE(::mkfifo(lock_.c_str(), 0600), 0);
        } else {
            const CommandResult result = run_command("chattr", {"+i", folder});
            if (!result.ok())
                TAVRIN_SKIP_MISSING("chattr +i does not work here: " + QString::fromUtf8(result.err));
        }
        const platform::NamedMutex refused = take_and_release();
        if (setup == "immutable folder") run_command("chattr", {"-i", folder});

        QVERIFY(!refused.handle);
        QVERIFY(refused.last_error != platform::error_already_exists);
        QCOMPARE(refused.where, lock_.string());
        QVERIFY2(QString::fromStdString(refused.failure).contains(reason), refused.failure.c_str());
        if (setup == "link") {
            QFile file(QString::fromStdString(target.string()));
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), QByteArray("precious"));
            QCOMPARE(file.permissions(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                             QFileDevice::ReadUser | QFileDevice::WriteUser |
                                             QFileDevice::ReadOther);
        }
        if (setup == "dangling link") QVERIFY(!fs::exists(target));
        if (setup == "immutable folder") QVERIFY(!fs::exists(lock_));
    }
};

QTEST_GUILESS_MAIN(TestInstanceGuard)
#include "test_instance_guard.moc"
