// A program folder and a per-user data root in temporary folders, for tests
// and benchmarks that build a store: the built template database and icon are
// copied in, the working folder and LOCALAPPDATA point there, and both are put
// back when it goes.
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

struct ProgramFolderCopy {
    QTemporaryDir program;
    QTemporaryDir data;
    QString previous_cwd = QDir::currentPath();
    QByteArray previous_data_root = qgetenv("LOCALAPPDATA");

    // The built program folder: TAVRIN_PROGRAM_DIR, else bin/ beside the
    // executable's folder (bench/ and tests/ sit next to it).
    static QString built_program_dir() {
        const QString built = qEnvironmentVariable("TAVRIN_PROGRAM_DIR");
        return built.isEmpty() ? QCoreApplication::applicationDirPath() + "/../bin" : built;
    }

    ProgramFolderCopy() {
        const QString built = built_program_dir();
        for (const char* name : {"tavrindb.db", "logo.ico"})
            if (!QFile::copy(built + "/" + name, program.filePath(name)))
                qFatal("missing %s in the program folder %s", name, qPrintable(built));
        QDir::setCurrent(program.path());
        qputenv("LOCALAPPDATA", data.path().toUtf8());
    }

    ~ProgramFolderCopy() {
        QDir::setCurrent(previous_cwd);
        qputenv("LOCALAPPDATA", previous_data_root);
    }
    ProgramFolderCopy(const ProgramFolderCopy&) = delete;
    ProgramFolderCopy& operator=(const ProgramFolderCopy&) = delete;
};
