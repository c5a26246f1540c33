// The single-instance guard on Linux against real lock files: held by another
// process, taken again once that process is killed, and refused, never
// followed or written through, when the lock cannot be made or taken.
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

// Takes the guard once and lets the lock go again.
platform::NamedMutex take_and_release() {
    platform::NamedMutex result = platform::create_named_mutex(kName);
    if (result.handle) ::close(static_cast<int>(reinterpret_cast<intptr_t>(result.handle) - 1));
    return result;
}

}  // namespace

class TestInstanceGuard : public QObject {
    Q_OBJECT

    QTemporaryDir runtime_;
    fs::path lock_;

  private slots:
    void init() {
        QVERIFY(runtime_.isValid());
        qputenv("XDG_RUNTIME_DIR", runtime_.path().toUtf8());
        lock_ = fs::path(runtime_.path().toStdString()) / (kName + ".lock");
        std::error_code ignored;
        fs::remove(lock_, ignored);
        fs::remove(lock_.parent_path() / "target", ignored);
    }

    // Held by another process: refused with "already exists"; once that
    // process is killed (SIGKILL, no clean-up of its own) the lock is free.
    void held_by_another_process_then_killed() {
        ChildDaemon holder;
        QString error;
        QVERIFY2(holder.start("bash",
                              {"-c", "exec 9>>\"$1\" && flock -x 9 && exec sleep 600", "holder",
                               QString::fromStdString(lock_.string())},
                              &error),
                 qPrintable(error));
        QTRY_COMPARE_WITH_TIMEOUT(take_and_release().last_error, platform::error_already_exists, 30000);
        QVERIFY(!platform::create_named_mutex(kName).handle);
        holder.process().kill();
        QVERIFY(holder.process().waitForFinished(30000));
        const platform::NamedMutex taken = take_and_release();
        QVERIFY(taken.handle);
        QCOMPARE(taken.last_error, 0ul);
        QCOMPARE(taken.where, lock_.string());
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
        QTest::newRow("runtime folder that takes no new file") << "immutable folder"
                                                               << "Operation not permitted";
    }

    void refused() {
        QFETCH(QString, setup);
        QFETCH(QString, reason);
        const fs::path target = fs::path(runtime_.path().toStdString()) / "target";
        const QString folder = runtime_.path();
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
