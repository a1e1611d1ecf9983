/*
 * Chooses, for each report, the connection it reads through, and remembers that choice so the
 * report window can say where its data came from. setServer() resets the state. connection() calls
 * choose(), which first checks an open report connection and reopens it when needed. If opening
 * throws DbError, choose() falls back to the main connection. connection() then copies note() into
 * the window's label.
 */
#include "report_source.h"

#include "db/dataset.h"
#include "db/db_error.h"
#include "ui/error_log.h"
#include "ui/seams.h"

#include <QLabel>

ReportSource::ReportSource(db::Connection &main)
    : m_main(main)
{
}

void ReportSource::setServer(const QString &name, const QString &connectionString)
{
    // Closing drops any session with an earlier server, so the next choose() opens the new
    // connection string instead of reusing the old one.
    m_report.close();
    m_name = name;
    m_connectionString = connectionString;
    m_last = Read::Main;
    m_told = false;
}

db::Connection &ReportSource::connection(QWidget *window, QLabel *note)
{
    db::Connection &c = choose(window);
    const QString text = this->note();
    note->setText(text);
    // While reports read from the main server because no report server is set, note() is empty and
    // the label stays hidden.
    note->setVisible(!text.isEmpty());
    return c;
}

db::Connection &ReportSource::choose(QWidget *window)
{
    if (m_name.isEmpty()) {
        m_last = Read::Main;
        return m_main;
    }
    // A report server that went away since the last report is found here, not by the report's
    // own query: a read that asks nothing of the server it cannot answer, so the report can
    // still go to the main server.
    if (m_report.isOpen() && !m_report.lost()) {
        try {
            db::Command probe(&m_report);
            probe.setText(QStringLiteral("select 1"));
            probe.execute();
        } catch (const db::DbError &) {
            // A failed probe only closes the connection. The open below then tries a fresh session
            // before anything falls back.
            m_report.close();
        }
    }
    try {
        if (!m_report.isOpen() || m_report.lost())
            m_report.open(m_connectionString);
        m_last = Read::Report;
        // Clearing m_told after a successful pick means the message box comes again only if the
        // server answers at least once between failures.
        m_told = false;
        return m_report;
    } catch (const db::DbError &e) {
        m_report.close();
        m_last = Read::FellBack;
        ui::appendErrorLog(window, e.logText());
        if (!m_told) {
            m_told = true;
            ui::showInformation(window, QStringLiteral("Отчеты"),
                                QStringLiteral("Резервный сервер %1 не отвечает. Отчет строится "
                                               "по данным основного сервера.")
                                    .arg(m_name));
        }
        return m_main;
    }
}

QString ReportSource::note() const
{
    switch (m_last) {
    case Read::Report:
        return QStringLiteral("Данные резервного сервера %1").arg(m_name);
    case Read::FellBack:
        return QStringLiteral("Резервный сервер %1 не отвечает: данные основного сервера")
            .arg(m_name);
    case Read::Main:
        break;
    }
    return {};
}

QLabel *ReportSource::makeLabel()
{
    auto *label = new QLabel;
    label->setObjectName(QStringLiteral("LabelSource"));
    label->setWordWrap(true);
    label->hide();
    return label;
}
