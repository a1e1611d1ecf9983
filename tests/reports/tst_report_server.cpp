// Reports read from a report server (tabel.conf "report_server"): a second cluster holding a
// copy of the plant's database that differs from the main one, so each report shows which
// server it read; and a streaming standby of the main server, whose replay is held so that it
// lags. The windows say so; a report server that does not answer leaves the reports to the main
// server, said once, and is read again once it answers.

#include "support/report_fixture.h"
#include "support/scratch_cluster.h"

#include "core/data_module.h"
#include "core/forms.h"
#include "reports/engine/pages.h"
#include "reports/summary_reports_window.h"
#include "reports/worker_report_window.h"

#include <QLabel>
#include <QSettings>

using reptest::Program;

namespace {

constexpr int kTodayYear = 2021;
const QDate kToday(kTodayYear, 4, 10);
const QDate kFrom(kTodayYear, 3, 1);
const QDate kTo(kTodayYear, 4, 1);

// The worker report of March: the names it lists, and the window's note on its server.
std::pair<QStringList, QString> workerReport(Program &p)
{
    QStringList names;
    QString note;
    p.modal().script<TForm12>([&](TForm12 *w) {
        w->DTPicker1->setDate(kFrom);
        w->DTPicker2->setDate(kTo);
        QTest::mouseClick(w->Button1, Qt::LeftButton);
        names = reptest::columnTexts(w->DBGrid1->model(), 0);
        note = w->LabelSource->isVisibleTo(w) ? w->LabelSource->text() : QString();
        return int(QDialog::Rejected);
    });
    forms().workerReport->openFromMenu();
    return {names, note};
}

// Every text of a previewed report.
QString previewText(Program &p)
{
    QStringList texts;
    for (const QStringList &row : p.p.seams.previews.last().allRows())
        texts << row;
    return texts.join(u'\n');
}

} // namespace

class TestReportServer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void withoutSettingMainServer();
    void readsFromReportServer();
    void readsFromStreamingStandby();

private:
    // The program on a demo copy with worker `standby` in March on the report server alone
    // (a record and hours) and worker `main` on the main server alone.
    void prepare(Program &p, const QString &reportServer);

    std::unique_ptr<testing::ScratchCluster> m_standby;
    int m_standbyWorker = 0;
    int m_mainWorker = 0;
};

void TestReportServer::initTestCase()
{
    m_standby = std::make_unique<testing::ScratchCluster>(27600);
    QVERIFY2(m_standby->ok(), qPrintable(m_standby->error()));
    bool ok = false;
    const QString out = m_standby->psql(
        QStringLiteral("postgres"),
        {QStringLiteral("-f"), QStringLiteral(TABEL_SOURCE_DIR "/schema/roles.sql")}, &ok);
    QVERIFY2(ok, qPrintable(out));
}

void setReportServer(Program &p, const QString &reportServer)
{
    QSettings c(p.p.configDir() + QStringLiteral("/tabel.conf"), QSettings::IniFormat);
    if (!reportServer.isEmpty())
        c.setValue(QStringLiteral("report_server"), reportServer);
}

void TestReportServer::prepare(Program &p, const QString &reportServer)
{
    setReportServer(p, reportServer);
    m_standbyWorker = p.worker(0);
    m_mainWorker = p.worker(1);
    // What both had, then what the main server alone has since.
    const int record = p.addRecord({QDate(kTodayYear, 3, 2), 1, m_standbyWorker, 8, 0, 10, 0, 2});
    p.addHoursRow(m_standbyWorker, 1, 3, kTodayYear, {{2, 8}});
    if (!reportServer.isEmpty()) {
        const QString error = m_standby->copyDatabase(p.p.db.name());
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }
    p.exec(QStringLiteral("delete from accounts_dep.smena where id = %1").arg(record));
    p.exec(QStringLiteral(
               "delete from accounts_dep.h_tabel where w_id = %1 and month = 3 and year = %2")
               .arg(m_standbyWorker)
               .arg(kTodayYear));
    p.addRecord({QDate(kTodayYear, 3, 3), 1, m_mainWorker, 8, 0, 30, 0, 2});
    p.addHoursRow(m_mainWorker, 1, 3, kTodayYear, {{3, 7}});
    p.in();
}

void TestReportServer::withoutSettingMainServer()
{
    Program p(kToday);
    prepare(p, QString());
    const auto [names, note] = workerReport(p);
    QCOMPARE(names, QStringList {p.name(m_mainWorker)});
    QCOMPARE(note, QString());
    QVERIFY(p.messages().shown().isEmpty());
}

void TestReportServer::readsFromReportServer()
{
    Program p(kToday);
    const QString server = QStringLiteral("127.0.0.1:%1").arg(m_standby->port());
    prepare(p, server);
    if (QTest::currentTestFailed())
        return;
    const QString fromStandby = QStringLiteral("Данные резервного сервера ") + server;

    // The report window, the summaries and the timesheet's print read the report server.
    auto [names, note] = workerReport(p);
    QCOMPARE(names, QStringList {p.name(m_standbyWorker)});
    QCOMPARE(note, fromStandby);

    QString summaryNote;
    p.modal().script<TForm18>([&](TForm18 *w) {
        w->DTPicker1->setDate(kFrom);
        w->DTPicker2->setDate(kTo);
        QTest::mouseClick(w->Button4, Qt::LeftButton);
        summaryNote = w->LabelSource->text();
        return int(QDialog::Rejected);
    });
    p.journal()->N10Click();
    QCOMPARE(summaryNote, fromStandby);
    QVERIFY(previewText(p).contains(p.name(m_standbyWorker)));
    QVERIFY(!previewText(p).contains(p.name(m_mainWorker)));

    QString timesheetNote;
    reptest::openTimesheetOn(p, QDate(kTodayYear, 3, 15), [&](TForm19 *w) {
        QTest::mouseClick(w->Button6, Qt::LeftButton);
        timesheetNote = w->LabelSource->text();
    });
    QCOMPARE(timesheetNote, fromStandby);
    QVERIFY(previewText(p).contains(p.name(m_standbyWorker)));
    QVERIFY(!previewText(p).contains(p.name(m_mainWorker)));
    QVERIFY2(p.messages().shown().isEmpty(), qPrintable(p.messages().texts().join('\n')));

    // The report server goes away: the reports read the main server, said once in a box and
    // each time in the window.
    QVERIFY(m_standby->stop());
    const QString fellBack
        = QStringLiteral("Резервный сервер %1 не отвечает: данные основного сервера").arg(server);
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::tie(names, note) = workerReport(p);
        QCOMPARE(names, QStringList {p.name(m_mainWorker)});
        QCOMPARE(note, fellBack);
    }
    QCOMPARE(p.messages().shown().size(), 1);
    QCOMPARE(p.messages().last().caption, QStringLiteral("Отчеты"));
    QCOMPARE(p.messages().last().text,
             QStringLiteral("Резервный сервер %1 не отвечает. Отчет строится по данным "
                            "основного сервера.")
                 .arg(server));
    QVERIFY(p.p.seams.errorLog().contains(QStringLiteral("127.0.0.1")));

    // Back again: read there again, without a word.
    QVERIFY2(m_standby->start(), qPrintable(m_standby->error()));
    std::tie(names, note) = workerReport(p);
    QCOMPARE(names, QStringList {p.name(m_standbyWorker)});
    QCOMPARE(note, fromStandby);
    QCOMPARE(p.messages().shown().size(), 1);
}

void TestReportServer::readsFromStreamingStandby()
{
    Program p(kToday);
    const int worker = p.worker(0);
    const int other = p.worker(1);
    const int record = p.addRecord({QDate(kTodayYear, 3, 2), 1, worker, 8, 0, 10, 0, 2});
    testing::ScratchCluster standby(27700, testing::ScratchCluster::Kind::StandbyOfShared);
    QVERIFY2(standby.ok(), qPrintable(standby.error()));
    const QString db = p.p.db.name();
    const auto onStandby = [&](const QString &sql) {
        return standby.psql(db, {QStringLiteral("-c"), sql});
    };
    QCOMPARE(onStandby(QStringLiteral("select pg_is_in_recovery()")), QStringLiteral("t"));
    // What the main server writes from now on waits on the standby.
    onStandby(QStringLiteral("select pg_wal_replay_pause()"));
    p.exec(QStringLiteral("delete from accounts_dep.smena where id = %1").arg(record));
    p.addRecord({QDate(kTodayYear, 3, 3), 1, other, 8, 0, 30, 0, 2});
    const QString server = QStringLiteral("127.0.0.1:%1").arg(standby.port());
    setReportServer(p, server);
    // The program's own list names the standby first: it works on the primary all the same,
    // and its reports still read the standby.
    const testing::TestServer &s = testing::TestServer::get();
    QVERIFY(p.p.start({QStringLiteral("tabel"),
                       QStringLiteral("%1,%2:%3").arg(server, s.host).arg(s.port), p.p.db.name()}));
    p.p.login(QStringLiteral("senior"), QStringLiteral("senior"));
    QVERIFY2(p.messages().shown().isEmpty(), qPrintable(p.messages().texts().join('\n')));
    QVERIFY(dataModule().ADO_DB.connectionString().contains(QStringLiteral("target_session_attrs")));
    db::Command primary(&dataModule().ADO_DB);
    primary.setText(QStringLiteral("select pg_is_in_recovery()::text"));
    QCOMPARE(primary.executeScalar().toString(), QStringLiteral("false"));
    const QString fromStandby = QStringLiteral("Данные резервного сервера ") + server;

    auto [names, note] = workerReport(p);
    QCOMPARE(names, QStringList {p.name(worker)});
    QCOMPARE(note, fromStandby);

    // Replayed, the standby shows what the main server holds.
    onStandby(QStringLiteral("select pg_wal_replay_resume()"));
    const QString gone
        = QStringLiteral("select count(*) from accounts_dep.smena where id = %1").arg(record);
    QTRY_COMPARE_WITH_TIMEOUT(onStandby(gone), QStringLiteral("0"), 15000);
    std::tie(names, note) = workerReport(p);
    QCOMPARE(names, QStringList {p.name(other)});
    QCOMPARE(note, fromStandby);
    QVERIFY2(p.messages().shown().isEmpty(), qPrintable(p.messages().texts().join('\n')));
}

QTEST_MAIN(TestReportServer)
#include "tst_report_server.moc"
