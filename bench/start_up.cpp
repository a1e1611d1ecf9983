/*
 * Runs the benchmarks and the picture programs around a caller's function. The program's modal
 * windows, message boxes and end are replaced by seams that never wait for a person. The program
 * is started, the caller's `measure` or `walk` runs, and then the program is stopped and the seams
 * are cleared. `runOnLargeDay` reads its command line before any seam is set, and prints what
 * `measure` throws. `runOnDemoDay` builds the application itself and fixes the clock before the
 * start. `logIn` fills the login window in a set order: the login, the optional hook, the
 * password, then the button.
 */
#include "start_up.h"

#include "app/login_window.h"
#include "app/startup.h"
#include "core/data_module.h"
#include "core/forms.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTextStream>

namespace bench {

void offscreenUnlessSet()
{
    // This must run before the QApplication is built, since Qt picks its platform then; a variable
    // that is set but empty counts as unset.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

void settle(int ms)
{
    QElapsedTimer t;
    t.start();
    // Events are processed in slices of at most 20 ms until `ms` has passed, so `settle(100)`
    // takes about five or more passes, and `ms <= 0` returns without processing any.
    while (t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

QMessageBox::StandardButton PrintedMessages::show(QWidget *, const QString &caption,
                                                  const QString &text, ui::Icon,
                                                  QMessageBox::StandardButtons buttons)
{
    ++shown;
    m_out << caption << ": " << text << '\n';
    // A box that offers No is answered No, and every other box gets Ok: a Yes|No question is
    // declined, and a plain Ok box is acknowledged.
    return buttons & QMessageBox::No ? QMessageBox::No : QMessageBox::Ok;
}

int runOnLargeDay(
    const QCoreApplication &app, QTextStream &out, const QString &defaultRuns, bool withConnection,
    const std::function<bool(const DayCommandLine &, const PrintedMessages &)> &measure)
{
    DayCommandLine line(defaultRuns, withConnection);
    // A bad command line returns 2 before any seam is set or the program started, so nothing needs
    // undoing.
    if (!line.read(app, out))
        return 2;
    NoModal modal;
    PrintedMessages messages(out);
    ui::setModalSeam(&modal);
    ui::setMessageSeam(&messages);
    if (!startProgram({QStringLiteral("tabel")}))
        return 1;
    int status = 0;
    try {
        status = measure(line, messages) ? 0 : 1;
    } catch (const std::exception &ex) {
        out << "Ошибка: " << ex.what() << '\n';
        status = 1;
    }
    out.flush();
    // The program is stopped while the seams are still set, so a box raised while it stops is
    // still printed and answered.
    stopProgram();
    ui::setModalSeam(nullptr);
    ui::setMessageSeam(nullptr);
    return status;
}

void setJournalDay(TDataModule6 &dm, const QDate &day)
{
    dm.Smena1.params().setDate(QStringLiteral("data"), day);
    dm.Smena1.params().setText(QStringLiteral("OK"), QStringLiteral("ta"));
}

db::ConnectionParams openJournalOfDay(TDataModule6 &dm, const DayCommandLine &line)
{
    const db::ConnectionParams p = line.storedAccount();
    dm.openConnection(db::buildConnectionString(p));
    // The parameters must be set before `open`, because the statement reads `:data` and `:OK`.
    setJournalDay(dm, line.day);
    dm.Smena1.open();
    return p;
}

QList<JournalSort> journalSorts()
{
    // Only these grid columns sort the journal; columns 4, 5, 7 and 9 have no entry.
    return {
        {0, QStringLiteral("fio")}, {1, QStringLiteral("marka")},  {2, QStringLiteral("vid")},
        {3, QStringLiteral("nmn")}, {6, QStringLiteral("kol_vo")}, {8, QStringLiteral("summa")},
        {10, QStringLiteral("ok")}, {11, QStringLiteral("vvod")},  {12, QStringLiteral("id_doc")}};
}

int runOnDemoDay(int &argc, char **argv, const char *usage,
                 const std::function<bool(const DemoArguments &)> &walk)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tabel"));
    const QStringList args = QApplication::arguments();
    // Six arguments are needed: `args.at(0)` is the program itself, followed by the five named in
    // the usage.
    if (args.size() < 6) {
        QTextStream(stderr) << usage << '\n';
        return 2;
    }
    const DemoArguments arguments {args.at(0), args.at(1), args.at(2),
                                   args.at(3), args.at(4), args.at(5)};
    KeepRunning keepRunning;
    ui::setEndSeam(&keepRunning);
    ui::setFixedNow(QDateTime(QDate(2026, 12, 10), QTime(9, 0)));
    if (!startProgram({arguments.program, arguments.server, arguments.database}))
        return 1;
    const bool made = walk(arguments);
    // The walk's seams are gone with it: nothing may reach them while the program stops.
    ui::setModalSeam(nullptr);
    ui::setMessageSeam(nullptr);
    ui::setSpreadsheetSeam(nullptr);
    ui::setReportPreviewSeam(nullptr);
    stopProgram();
    return made ? 0 : 1;
}

void logIn(const DemoArguments &arguments, std::optional<int> showMs,
           const std::function<void(TForm23 *)> &beforePassword)
{
    TForm23 *login = forms().login;
    // Without `showMs` the fields are filled in a window that was never shown.
    if (showMs) {
        login->show();
        settle(*showMs);
    }
    login->Edit1->setText(arguments.login);
    if (beforePassword)
        beforePassword(login);
    login->Edit2->setText(arguments.password);
    // The handler is called directly, without a click event.
    login->Button1Click();
}

} // namespace bench
