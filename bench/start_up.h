// What the benchmarks and the README's picture programs do before they measure or picture
// anything: the platform, the seams that keep windows, boxes and files from waiting for a
// person, the program started, and a login typed into its window.

#pragma once

#include "bench/day_options.h"
#include "ui/seams.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QCoreApplication;
class QTextStream;
class TForm23;
class TDataModule6;

namespace bench {

// Qt's offscreen platform unless the caller chose one: nothing is shown.
void offscreenUnlessSet();

// Lets events run for `ms` milliseconds, so windows are painted before they are grabbed.
void settle(int ms);

// The end the program asks for (the login window closing) is only noted: the caller goes on.
class KeepRunning : public ui::EndSeam
{
public:
    void endProgram() override { }
};

// Windows come and go at once: only the handlers' own work is timed.
class NoModal : public ui::ModalSeam
{
public:
    int exec(QDialog *) override { return 0; }
};

// A box during a run is a fault of the run: it is printed and answered No.
class PrintedMessages : public ui::MessageSeam
{
public:
    explicit PrintedMessages(QTextStream &out)
        : m_out(out)
    {
    }
    int shown = 0;
    QMessageBox::StandardButton show(QWidget *, const QString &caption, const QString &text,
                                     ui::Icon, QMessageBox::StandardButtons buttons) override;

private:
    QTextStream &m_out;
};

// Workbooks go to a given folder; the one last saved is kept instead of being opened.
class SavedSpreadsheets : public ui::SpreadsheetSeam
{
public:
    explicit SavedSpreadsheets(QString folder)
        : m_folder(std::move(folder))
    {
    }
    QString folder() override { return m_folder; }
    bool open(const QString &path) override
    {
        last = path;
        return true;
    }
    bool openFolder(const QString &) override { return true; }
    QString last;

private:
    QString m_folder;
};

// A benchmark that drives the windows on the large day, from start to end: its command line
// read (`defaultRuns`, and the connection options when `withConnection`), windows that come and
// go at once, boxes printed on `out`, the program started on the tabel.conf of XDG_CONFIG_HOME
// (the stored account); then `measure`, which says whether the aims were met and may look at
// the boxes shown. What it throws is printed. Returns the exit status: 2 for a wrong command
// line, 1 when the start, the measuring or an aim failed.
int runOnLargeDay(
    const QCoreApplication &app, QTextStream &out, const QString &defaultRuns, bool withConnection,
    const std::function<bool(const DayCommandLine &, const PrintedMessages &)> &measure);

// The journal's dataset as the window opens it on `day`: the date and "ta" (every record).
void setJournalDay(TDataModule6 &dm, const QDate &day);

// Opens `dm` on the stored account of the demo at the server given, and its journal on the day
// given as the window opens it, which warms the server's caches. Returns where it connected.
db::ConnectionParams openJournalOfDay(TDataModule6 &dm, const DayCommandLine &line);

// The journal's columns whose titles sort it: the grid's column number, which the figures'
// names keep, and the field TForm1::sortTextFor takes.
struct JournalSort
{
    int column;
    QString field;
};
QList<JournalSort> journalSorts();

// --- the README's picture programs -----------------------------------------------------------

// Their command line: SERVER DB OUT LOGIN PASSWORD.
struct DemoArguments
{
    QString program;
    QString server;
    QString database;
    QString out;
    QString login;
    QString password;
};

// A picture program from start to end: the application; its command line read (the usage on
// stderr when it is short); the program's end held off and the program started on the demo
// plant's day, 10.12.2026 at 9:00, so the journal shows the demo's records and the summaries'
// default period is its November; then `walk`, which sets the seams it needs, logs in and says
// whether its pictures were made. The seams are then restored and the program stopped. Returns
// the exit status: 2 for a short command line, 1 when the start or the walk failed.
int runOnDemoDay(int &argc, char **argv, const char *usage,
                 const std::function<bool(const DemoArguments &)> &walk);

// Types the login and the password into the login window and presses its button. With
// `showMs` set the window is shown first and left to paint that long; `beforePassword` is
// called between the two.
void logIn(const DemoArguments &arguments, std::optional<int> showMs = std::nullopt,
           const std::function<void(TForm23 *)> &beforePassword = {});

} // namespace bench
