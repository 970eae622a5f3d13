// The program's start-up alone, for the start-up measure: the program's own
// libraries and nothing of the benchmark suite's, started in the working
// directory given as it starts for a user, ended at the main window's first
// paint (see firstpaint.h).
//   kvartson_startup FOLDER
#include "firstpaint.h"

#include "app/mainwindow.h"
#include "app/program.h"

#include <QApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: kvartson_startup FOLDER\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!QDir::setCurrent(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "no folder %s\n", argv[1]);
        return 2;
    }
    kvartson::setUpApplication();
    kvartson::Program program;
    program.start();
    return runToFirstPaint(program.mainWindow());
}
