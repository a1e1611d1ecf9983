// Tabel: the shift output journal of the production-accounting office.

#include "app/first_paint.h"
#include "app/startup.h"
#include "db/formats.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // The application object has just taken every locale category from LANG.
    db::useCNumberLocale();
    // Timed starts (bench/run_startup_x.sh) end once the login window has been painted and the
    // version check is done.
    FirstPaintMark *mark = FirstPaintMark::installIfAsked("TForm23");
    if (!startAndShowLogin(QApplication::arguments())) {
        stopProgram();
        return 1;
    }
    if (mark) {
        mark->waitForPaint();
        stopProgram();
        return 0;
    }
    const int rc = QApplication::exec();
    stopProgram();
    return rc;
}
