// The floor of the start-up benchmark: a minimal Qt Widgets program, built as the application
// is, that shows a window of the same size and ends at its first painted frame.
#include "first_paint_exit.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    kv::bench::FirstPaintExit exitOnPaint;
    QMainWindow window;
    window.setCentralWidget(new QLabel(QStringLiteral("Kelvoran")));
    window.resize(1280, 800);
    window.show();
    return QApplication::exec();
}
