// The box the program shows, drawn with a text of the check's choosing, for
// the end-to-end checks to compare the program's boxes with, pixel by pixel:
//   message_box TITLE TEXT    shows the box through the program's prompter and ends when it is closed.
#include <QApplication>
#include <QString>
#include <cstdio>

#include "platform/prompter.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: message_box TITLE TEXT\n");
        return 2;
    }
    QApplication application(argc, argv);
    Prompter::instance().information(nullptr, QString::fromUtf8(argv[1]), QString::fromUtf8(argv[2]));
    return 0;
}
