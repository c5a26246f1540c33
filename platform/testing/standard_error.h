// What the code between start() and stop() writes to this process's
// standard error, caught in a file: for the tests of what the program says there.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstdio>

class StandardError {
  public:
    void start() {
        std::fflush(stderr);
        saved_ = ::dup(2);
        const int file =
            ::open(file_.filePath("stderr").toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(file, 2);
        ::close(file);
    }
    QString stop() {
        std::fflush(stderr);
        ::dup2(saved_, 2);
        ::close(saved_);
        QFile file(file_.filePath("stderr"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

  private:
    QTemporaryDir file_;
    int saved_ = -1;
};
