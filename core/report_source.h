#pragma once
// Where the summaries, the timesheet print and the report windows read: the program's one
// connection, or a second one to the report server of tabel.conf ("report_server", as a rule a
// standby of the main server), so that long reads leave the main server to the clerks' saving.

#include "db/connection.h"

#include <QString>

class QLabel;
class QWidget;

class ReportSource
{
public:
    explicit ReportSource(db::Connection &main);

    // Set at login: the report server as the windows name it ("host" or "host:port") and the
    // logged-in user's connection string there. An empty name: reports read from the main one.
    void setServer(const QString &name, const QString &connectionString);

    // The connection a report about to be read goes through: the report server's when it
    // answers. When it does not, the main one's: an office wants its report, and the main
    // server holds the same rows. The first such fall-back is said over `window`, the next ones
    // only in the window's note, until the report server answers again; the server's reason goes
    // to the error log. `note`, a report window's line (makeLabel), then says where the data
    // came from.
    db::Connection &connection(QWidget *window, QLabel *note);

    // What a report window says of the server its data came from; empty when no report server
    // is set.
    QString note() const;
    // A report window's line for the note, named "LabelSource", hidden while the note is empty.
    static QLabel *makeLabel();

private:
    enum class Read { Main, Report, FellBack };

    db::Connection &choose(QWidget *window);

    db::Connection &m_main;
    db::Connection m_report;
    QString m_name;
    QString m_connectionString;
    Read m_last = Read::Main;
    bool m_told = false;
};
