// A primary with a synchronous streaming standby, two clusters of this test's own: the program
// started on the list of both connects to the one that takes writes, whatever the list's order;
// and when the primary dies under a clerk's session (kill -9 of all its processes, between two
// actions or inside a save's transaction) and the standby is promoted, the session goes on on
// the new primary: the action caught by the loss says so and writes nothing, the same action
// again writes once, the journal reads, acceptance accepts, the version check keeps the program
// running, the history goes on, and every record saved before the loss is there. The old
// primary then comes back as the standby, and the second failover goes the other way.

#include "support/entry_fixture.h"
#include "support/reconnect_fixture.h"

#include "app/login_window.h"
#include "db/db_error.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

using namespace entrytest;

namespace {

const QString kDatabase = QStringLiteral("tabel_failover");

// Runs a script of scripts/ to its end; its output, or a failure of the test with its output
// and `log`'s tail.
QString script(const QString &name, const QStringList &args, const QString &log = QString())
{
    const QString dir = QFileInfo(testing::TestServer::get().pgctl).absolutePath();
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(dir + u'/' + name, args);
    const bool ok
        = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    const QString out = QString::fromUtf8(p.readAll()).trimmed();
    if (!ok) {
        QFile f(log);
        const QString tail
            = f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll().right(2000)) : QString();
        QTest::qFail(
            qPrintable(QStringLiteral("%1 %2: %3\n%4").arg(name, args.join(u' '), out, tail)),
            __FILE__, __LINE__);
    }
    return out;
}

QString server(int port)
{
    return QStringLiteral("127.0.0.1:%1").arg(port);
}

} // namespace

class TestFailover : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void pickedServer_data();
    void pickedServer();
    void sessionGoesOn_data();
    void sessionGoesOn();

private:
    QString pg(const QStringList &args, const QString &cluster)
    {
        return script(QStringLiteral("pg.sh"), args, cluster + QStringLiteral("/server.log"));
    }
    // First column of the first row on the server of the pair that takes writes, as the admin.
    QString onPrimary(const QString &sql) const
    {
        db::ConnectionParams p;
        p.database = kDatabase;
        p.login = QStringLiteral("tabel_admin");
        p.password = QStringLiteral("tabel_admin");
        p.setServers(
            {{QStringLiteral("127.0.0.1"), m_port[0]}, {QStringLiteral("127.0.0.1"), m_port[1]}});
        db::Connection c;
        c.open(db::buildConnectionString(p));
        return testing::scalarOn(c, sql);
    }
    // The port of the server the program's own connection is on.
    static int programPort()
    {
        return testing::scalarOn(dataModule().ADO_DB, QStringLiteral("select inet_server_port()"))
            .toInt();
    }
    int primaryPort() const { return m_port[m_primary]; }
    int standbyPort() const { return m_port[1 - m_primary]; }

    QTemporaryDir m_dir;
    QString m_cluster[2];
    int m_port[2] = {0, 0};
    int m_primary = 0; // which of the two takes writes
    int m_nobodyPort = 0;
};

void TestFailover::initTestCase()
{
    QVERIFY(m_dir.isValid());
    testing::openToServer(m_dir.path());
    m_cluster[0] = m_dir.filePath(QStringLiteral("a"));
    m_cluster[1] = m_dir.filePath(QStringLiteral("b"));
    m_port[0] = pg({QStringLiteral("free-port"), QStringLiteral("27400")}, m_cluster[0]).toInt();
    QVERIFY(m_port[0] > 0);
    pg({QStringLiteral("start"), m_cluster[0], QString::number(m_port[0])}, m_cluster[0]);
    script(QStringLiteral("load_db.sh"),
           {m_cluster[0], QString::number(m_port[0]), kDatabase, QStringLiteral("demo")});
    m_port[1]
        = pg({QStringLiteral("free-port"), QString::number(m_port[0] + 1)}, m_cluster[1]).toInt();
    QVERIFY(m_port[1] > m_port[0]);
    pg({QStringLiteral("standby"), m_cluster[0], m_cluster[1], QString::number(m_port[1]),
        QStringLiteral("sync")},
       m_cluster[1]);
    // A port nothing listens on: a server that is switched off.
    m_nobodyPort
        = pg({QStringLiteral("free-port"), QString::number(m_port[1] + 1)}, m_cluster[1]).toInt();
}

void TestFailover::cleanupTestCase()
{
    for (const QString &cluster : m_cluster) {
        if (!cluster.isEmpty())
            script(QStringLiteral("pg.sh"), {QStringLiteral("stop"), cluster});
    }
}

void TestFailover::pickedServer_data()
{
    QTest::addColumn<bool>("standbyFirst"); // otherwise a server that does not answer is first
    QTest::addColumn<bool>("inConfig"); // the list in tabel.conf, no arguments
    QTest::newRow("first server down, on the command line") << false << false;
    QTest::newRow("first server a standby, on the command line") << true << false;
    QTest::newRow("first server a standby, in tabel.conf") << true << true;
}

void TestFailover::pickedServer()
{
    QFETCH(bool, standbyFirst);
    QFETCH(bool, inConfig);
    Editor t;
    const QString list
        = server(standbyFirst ? standbyPort() : m_nobodyPort) + u',' + server(primaryPort());
    QStringList args {QStringLiteral("tabel")};
    if (inConfig) {
        QSettings c(t.p.configDir() + QStringLiteral("/tabel.conf"), QSettings::IniFormat);
        c.setValue(QStringLiteral("server"), list);
        c.setValue(QStringLiteral("database"), kDatabase);
    } else {
        args << list << kDatabase;
    }
    QVERIFY(t.p.start(args));
    QCOMPARE(programPort(), primaryPort());
    QCOMPARE(t.p.loginWindow()->Label3->text(),
             inConfig ? QStringLiteral("Сервер: , БД: ")
                      : QStringLiteral("Серверы: %1, %2; БД: %3")
                            .arg(server(standbyFirst ? standbyPort() : m_nobodyPort),
                                 server(primaryPort()), kDatabase));
    t.p.login(QStringLiteral("senior"), QStringLiteral("senior"));
    QVERIFY2(t.messages().shown().isEmpty(), qPrintable(t.messages().texts().join(u'\n')));
    QCOMPARE(programPort(), primaryPort());
    QVERIFY(dataModule().Smena1.recordCount() > 0);
}

void TestFailover::sessionGoesOn_data()
{
    QTest::addColumn<bool>("inTransaction");
    // The primary dies between the typing and the press.
    QTest::newRow("killed before the save") << false;
    // It dies while the save's transaction is open on it, its hours being posted; then the old
    // primary has come back as the new one's standby, so this failover goes the other way.
    QTest::newRow("killed inside the save, back the other way") << true;
}

void TestFailover::sessionGoesOn()
{
    QFETCH(bool, inTransaction);
    const QString primaryDir = m_cluster[m_primary], standbyDir = m_cluster[1 - m_primary];
    Editor t;
    QVERIFY(t.p.start(
        {QStringLiteral("tabel"), server(m_port[0]) + u',' + server(m_port[1]), kDatabase}));
    t.p.login(QStringLiteral("senior"), QStringLiteral("senior"));
    QVERIFY2(t.messages().shown().isEmpty(), qPrintable(t.messages().texts().join(u'\n')));
    QCOMPARE(programPort(), primaryPort());
    // Every commit waits until the standby has it.
    QCOMPARE(onPrimary(QStringLiteral("select string_agg(sync_state, ',') from "
                                      "pg_stat_replication")),
             QStringLiteral("sync"));
    const QString count = QStringLiteral("select count(*) from accounts_dep.smena");
    const int before = onPrimary(count).toInt();

    // Two records saved through the editor while the primary lives.
    QList<int> saved;
    for (const QString &quantity : {QStringLiteral("3"), QStringLiteral("4")}) {
        t.add([&](TForm11 *w) {
            t.fillByRequisition(w, 2, 4, 24, 21, quantity, QStringLiteral("1"));
            w->Button1->click();
            saved << w->recordId;
            w->Button9->click();
        });
    }
    QVERIFY(saved.size() == 2 && saved.at(0) > 0 && saved.at(1) > saved.at(0));

    if (inTransaction) {
        // The save stops for a while at its hours row on this primary (not on the next, whose
        // copy of a sequence might lag): there it is killed.
        onPrimary(QStringLiteral("create or replace function test_hold() returns trigger "
                                 "language plpgsql as $f$ begin if inet_server_port() = %1 then "
                                 "perform pg_sleep(30); end if; return new; end $f$; drop "
                                 "trigger if exists hold on accounts_dep.h_tabel; create trigger "
                                 "hold before insert or update on accounts_dep.h_tabel for each "
                                 "row execute function test_hold(); select 1")
                      .arg(primaryPort()));
    }
    // The third is typed; the primary's machine dies before "Запись" is pressed, or once the
    // save waits in its transaction.
    QString problem;
    int id = 0, onStandbyAfterFailure = -1;
    t.add([&](TForm11 *w) {
        t.fillByRequisition(w, 2, 4, 24, 21, QStringLiteral("5"), QStringLiteral("1"));
        QProcess killer;
        if (inTransaction) {
            killer.start(QStringLiteral("bash"),
                         {QStringLiteral("-c"),
                          QStringLiteral("until psql -X -tA -h \"$1\" -p \"$2\" -U tabel_admin -d "
                                         "postgres -c \"select 1 from pg_stat_activity where "
                                         "wait_event = 'PgSleep'\" | grep -q 1; do sleep 0.02; "
                                         "done; exec \"$3\" crash \"$1\""),
                          QStringLiteral("killer"), primaryDir, QString::number(primaryPort()),
                          testing::TestServer::get().pgctl});
        } else {
            pg({QStringLiteral("crash"), primaryDir}, primaryDir);
        }
        w->Button1->click();
        problem = reconnect::oneLostError(t.messages());
        if (inTransaction && !(killer.waitForFinished(60000) && killer.exitCode() == 0))
            QTest::qFail("the primary was not killed inside the save", __FILE__, __LINE__);
        pg({QStringLiteral("promote"), standbyDir}, standbyDir);
        onStandbyAfterFailure = onPrimary(count).toInt();
        // The same press again writes it, on the new primary.
        w->Button1->click();
        id = w->recordId;
        w->Button9->click();
    });
    t.verifyClean();
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // The records whose "Запись" returned came over; the one caught by the loss was not written.
    QCOMPARE(onStandbyAfterFailure, before + 2);
    QCOMPARE(t.messages().shown().size(), 1);
    QVERIFY(id > saved.at(1));
    m_primary = 1 - m_primary;
    QCOMPARE(programPort(), primaryPort());

    // The journal reads again and lists all three.
    t.refresh();
    for (int record : saved + QList<int> {id})
        QVERIFY2(t.journal().locate(QStringLiteral("id"), record),
                 qPrintable(QString::number(record)));
    // Acceptance accepts (a record with its material).
    onPrimary(QStringLiteral("insert into accounts_dep.smena_gds_use(id_smena, id_gds_use, "
                             "f_qty_use, id_cons_use) values (%1, 501, 1.5, 0) returning id")
                  .arg(saved.at(0)));
    t.go(saved.at(0));
    t.j()->Button5->click();
    QCOMPARE(
        onPrimary(
            QStringLiteral("select ok from accounts_dep.smena where id = %1").arg(saved.at(0))),
        QStringLiteral("ok"));
    // The version check finds the same database and keeps the program running.
    t.j()->Timer1Timer();
    QCOMPARE(t.p.seams.end.count(), 1); // only the journal's closing by the login script
    QCOMPARE(t.messages().shown().size(), 1);

    // Each record once, with its own quantity, and the worker's hours of the day as its records
    // give them: nothing written twice.
    QCOMPARE(onPrimary(count).toInt(), before + 3);
    const QString three = QStringLiteral("%1, %2, %3").arg(saved.at(0)).arg(saved.at(1)).arg(id);
    QCOMPARE(onPrimary(QStringLiteral("select string_agg(kol_vo::int::text, ',' order by id) "
                                      "from accounts_dep.smena where id in (%1)")
                           .arg(three)),
             QStringLiteral("3,4,5"));
    // The history goes on: each record's making once, and the acceptance, by the clerk.
    QCOMPARE(onPrimary(QStringLiteral("select string_agg(n::text, ',' order by k) from (select "
                                      "s_kind || id_smena as k, count(*) as n from "
                                      "accounts_dep.smena_history where s_what = 'smena' and "
                                      "s_kind in ('insert', 'accept') and s_login = 'senior' and "
                                      "id_smena in (%1) group by 1) h")
                           .arg(three)),
             QStringLiteral("1,1,1,1"));
    QCOMPARE(onPrimary(QStringLiteral("select case when (select d10 from accounts_dep.h_tabel "
                                      "where w_id = 24 and smena = 1 and month = 12 and year = "
                                      "2026) = (select sum(time) from accounts_dep.smena where "
                                      "w_id = 24 and smena = 1 and data = '2026-12-10') then "
                                      "'same' else 'differ' end")),
             QStringLiteral("same"));

    // The old primary comes back as the new one's standby, for the next failover.
    QDir(primaryDir).removeRecursively();
    pg({QStringLiteral("standby"), standbyDir, primaryDir, QString::number(m_port[1 - m_primary]),
        QStringLiteral("sync")},
       primaryDir);
}

QTEST_MAIN(TestFailover)
#include "tst_failover.moc"
