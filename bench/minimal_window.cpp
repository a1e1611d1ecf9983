// The floor bench/run_startup_x.sh compares the program's start-up with: a Qt Widgets program
// that shows one window with a label, timed to its first paint as the program is.

#include "app/first_paint.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    FirstPaintMark *mark = FirstPaintMark::installIfAsked("MinimalWindow");
    QWidget window;
    window.setObjectName(QStringLiteral("MinimalWindow"));
    window.setWindowTitle(QStringLiteral("Окно"));
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("Окно с надписью")));
    window.show();
    if (mark) {
        mark->waitForPaint();
        return 0;
    }
    return QApplication::exec();
}
