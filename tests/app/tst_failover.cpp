// A primary with a synchronous streaming standby, two clusters of this test's own: the program
// started on the list of both connects to the one that takes writes, whatever the list's order;
// and when the primary dies under a clerk's session (kill -9 of all its processes) and the
// standby is promoted, the session goes on on the new primary: the action caught by the loss
// says so and writes nothing, the same action again writes once, the journal reads, acceptance
// accepts, the version check keeps the program running, the history goes on, and every record
// saved before the loss is there.

#include "support/entry_fixture.h"
#include "support/reconnect_fixture.h"

#include "app/login_window.h"
#include "db/db_error.h"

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
        p.setServers({{QStringLiteral("127.0.0.1"), m_primaryPort},
                      {QStringLiteral("127.0.0.1"), m_standbyPort}});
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

    QTemporaryDir m_dir;
    QString m_primary;
    QString m_standby;
    int m_primaryPort = 0;
    int m_standbyPort = 0;
    int m_nobodyPort = 0;
};

void TestFailover::initTestCase()
{
    QVERIFY(m_dir.isValid());
    testing::openToServer(m_dir.path());
    m_primary = m_dir.filePath(QStringLiteral("primary"));
    m_standby = m_dir.filePath(QStringLiteral("standby"));
    m_primaryPort = pg({QStringLiteral("free-port"), QStringLiteral("27400")}, m_primary).toInt();
    QVERIFY(m_primaryPort > 0);
    pg({QStringLiteral("start"), m_primary, QString::number(m_primaryPort)}, m_primary);
    script(QStringLiteral("load_db.sh"),
           {m_primary, QString::number(m_primaryPort), kDatabase, QStringLiteral("demo")});
    m_standbyPort
        = pg({QStringLiteral("free-port"), QString::number(m_primaryPort + 1)}, m_standby).toInt();
    QVERIFY(m_standbyPort > m_primaryPort);
    pg({QStringLiteral("standby"), m_primary, m_standby, QString::number(m_standbyPort),
        QStringLiteral("sync")},
       m_standby);
    // A port nothing listens on: a server that is switched off.
    m_nobodyPort
        = pg({QStringLiteral("free-port"), QString::number(m_standbyPort + 1)}, m_standby).toInt();
}

void TestFailover::cleanupTestCase()
{
    for (const QString &cluster : {m_standby, m_primary}) {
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
        = server(standbyFirst ? m_standbyPort : m_nobodyPort) + u',' + server(m_primaryPort);
    QStringList args {QStringLiteral("tabel")};
    if (inConfig) {
        QSettings c(t.p.configDir() + QStringLiteral("/tabel.conf"), QSettings::IniFormat);
        c.setValue(QStringLiteral("server"), list);
        c.setValue(QStringLiteral("database"), kDatabase);
    } else {
        args << list << kDatabase;
    }
    QVERIFY(t.p.start(args));
    QCOMPARE(programPort(), m_primaryPort);
    QCOMPARE(t.p.loginWindow()->Label3->text(),
             inConfig ? QStringLiteral("Сервер: , БД: ")
                      : QStringLiteral("Серверы: %1, %2; БД: %3")
                            .arg(server(standbyFirst ? m_standbyPort : m_nobodyPort),
                                 server(m_primaryPort), kDatabase));
    t.p.login(QStringLiteral("senior"), QStringLiteral("senior"));
    QVERIFY2(t.messages().shown().isEmpty(), qPrintable(t.messages().texts().join(u'\n')));
    QCOMPARE(programPort(), m_primaryPort);
    QVERIFY(dataModule().Smena1.recordCount() > 0);
}

void TestFailover::sessionGoesOn()
{
    Editor t;
    QVERIFY(t.p.start({QStringLiteral("tabel"),
                       server(m_primaryPort) + u',' + server(m_standbyPort), kDatabase}));
    t.p.login(QStringLiteral("senior"), QStringLiteral("senior"));
    QVERIFY2(t.messages().shown().isEmpty(), qPrintable(t.messages().texts().join(u'\n')));
    QCOMPARE(programPort(), m_primaryPort);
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

    // The third is typed; the primary's machine dies before "Запись" is pressed.
    QString problem;
    int id = 0, onStandbyAfterFailure = -1;
    t.add([&](TForm11 *w) {
        t.fillByRequisition(w, 2, 4, 24, 21, QStringLiteral("5"), QStringLiteral("1"));
        pg({QStringLiteral("crash"), m_primary}, m_primary);
        w->Button1->click();
        problem = reconnect::oneLostError(t.messages());
        pg({QStringLiteral("promote"), m_standby}, m_standby);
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
    QCOMPARE(programPort(), m_standbyPort);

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
    QCOMPARE(onPrimary(QStringLiteral("select string_agg(kol_vo::int::text, ',' order by id) "
                                      "from accounts_dep.smena where id in (%1, %2, %3)")
                           .arg(saved.at(0))
                           .arg(saved.at(1))
                           .arg(id)),
             QStringLiteral("3,4,5"));
    // The history goes on: each record's making once, and the acceptance, by the clerk.
    QCOMPARE(onPrimary(QStringLiteral("select string_agg(n::text, ',' order by k) from (select "
                                      "s_kind || id_smena as k, count(*) as n from "
                                      "accounts_dep.smena_history where s_what = 'smena' and "
                                      "s_kind in ('insert', 'accept') and s_login = 'senior' and "
                                      "id_smena in (%1, %2, %3) group by 1) h")
                           .arg(saved.at(0))
                           .arg(saved.at(1))
                           .arg(id)),
             QStringLiteral("1,1,1,1"));
    QCOMPARE(onPrimary(QStringLiteral("select case when (select d10 from accounts_dep.h_tabel "
                                      "where w_id = 24 and smena = 1 and month = 12 and year = "
                                      "2026) = (select sum(time) from accounts_dep.smena where "
                                      "w_id = 24 and smena = 1 and data = '2026-12-10') then "
                                      "'same' else 'differ' end")),
             QStringLiteral("same"));
}

QTEST_MAIN(TestFailover)
#include "tst_failover.moc"
