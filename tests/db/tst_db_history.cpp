// The history of shift records as the database keeps it, whatever a login sends: only the
// division itself makes a step read as a division, and a step's time is the server's moment
// whatever zone the session sets. An older database keeps its history through the upgrade.

#include "support/test_db.h"

#include "db/dataset.h"
#include "db/db_error.h"

#include <QProcess>
#include <QTest>

#include <map>
#include <optional>

using namespace testing;

namespace {

// The version whose history kept the session's wall clock: the database an upgrade meets.
const char *const kOlderVersion = "3fe0d1b";

// A shift record of the demo that is not accepted, beyond `after`.
int openRecord(const TestDatabase &db, int after = 0)
{
    return db
        .scalar(QStringLiteral("select min(id) from accounts_dep.smena where ok = 'no' and "
                               "id > %1")
                    .arg(after))
        .toInt();
}

// Gives a record a brigade member other than its worker: a division has a share to give.
void addMember(const TestDatabase &db, int record)
{
    db.exec(QStringLiteral("insert into accounts_dep.person_temp (id_smena, id_person) select %1, "
                           "min(p.id) from cmn_contractor.person p where p.s_code ~ '^[0-9]+$' "
                           "and p.s_code::integer <> (select w_id from accounts_dep.smena where "
                           "id = %1) and p.s_code::integer in (select id from "
                           "accounts_dep.workers)")
                .arg(record));
}

// The kinds of a record's history rows of the record itself, oldest first.
QString kindsOf(const TestDatabase &db, int record)
{
    return db.scalar(QStringLiteral("select string_agg(s_kind, ',' order by id) from "
                                    "accounts_dep.smena_history where id_smena = %1 and s_what = "
                                    "'smena'")
                         .arg(record));
}

// A schema file as the older version had it; nothing when the source tree has no history of
// its own to read it from (a copy without .git, a shallow clone).
std::optional<QByteArray> olderFile(const QString &name)
{
    QProcess git;
    git.start(QStringLiteral("git"),
              {QStringLiteral("-C"), QStringLiteral(TABEL_SOURCE_DIR), QStringLiteral("show"),
               QStringLiteral("%1:schema/%2").arg(QLatin1String(kOlderVersion), name)});
    git.waitForFinished(60000);
    if (git.exitStatus() != QProcess::NormalExit || git.exitCode() != 0)
        return std::nullopt;
    return git.readAllStandardOutput();
}

// The history rows and the history's start, each time as the wall clock of `zone`.
QString historyIn(const TestDatabase &db, const QString &zone)
{
    return db.scalar(
        QStringLiteral("select (select string_agg(concat_ws('|', id, id_smena, to_char(d_when %1, "
                       "'YYYY-MM-DD HH24:MI:SS.US'), s_login, s_what, s_kind, id_row, j_old, "
                       "j_new), ';' order by id) from accounts_dep.smena_history) || ' since ' || "
                       "(select string_agg(to_char(d_since %1, 'YYYY-MM-DD HH24:MI:SS'), ';') "
                       "from accounts_dep.history_since)")
            .arg(zone.isEmpty() ? QString() : QStringLiteral("at time zone '%1'").arg(zone)));
}

} // namespace

class TestDbHistory : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void ownChangeNeverReadsAsDivision_data();
    void ownChangeNeverReadsAsDivision();
    void divisionReadsAsDivision_data();
    void divisionReadsAsDivision();
    void sessionZoneChangesNothing_data();
    void sessionZoneChangesNothing();
    void upgradeKeepsTheHistory_data();
    void upgradeKeepsTheHistory();
};

// Steps a login sends before and around an ordinary change of a record ("change"; the record
// is {record} in a step); {other} is another record with a brigade member. "begin", "commit" and
// "rollback" are the connection's own; a step after "!" must be refused; "mark earlier" has the
// owner leave a division mark of this session's previous transaction.
void TestDbHistory::ownChangeNeverReadsAsDivision_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<QStringList>("steps");
    const QString setting = QStringLiteral("select set_config('tabel.dividing', '{record}', %1)");
    const QString mark = QStringLiteral("!insert into accounts_dep.history_dividing (pid, xact, "
                                        "id_smena) values (pg_backend_pid(), "
                                        "pg_current_xact_id(), {record})");
    const QString divide = QStringLiteral("select accounts_dep.divide_between_person({other})");
    for (const char *login : {"clerk", "senior", "wvk"}) {
        QTest::addRow("%s: the setting for the session", login)
            << login << QStringList {setting.arg(QLatin1String("false")), QStringLiteral("change")};
        QTest::addRow("%s: the setting for the transaction", login)
            << login
            << QStringList {QStringLiteral("begin"), setting.arg(QLatin1String("true")),
                            QStringLiteral("change"), QStringLiteral("commit")};
    }
    QTest::newRow("the mark written") << "clerk" << QStringList {mark, QStringLiteral("change")};
    QTest::newRow("the mark written in the transaction")
        << "clerk" << QStringList {QStringLiteral("begin"),    mark,
                                   QStringLiteral("rollback"), QStringLiteral("begin"),
                                   QStringLiteral("change"),   QStringLiteral("commit")};
    QTest::newRow("a mark of an earlier transaction")
        << "clerk" << QStringList {QStringLiteral("mark earlier"), QStringLiteral("change")};
    QTest::newRow("after a division in the same transaction")
        << "clerk"
        << QStringList {QStringLiteral("begin"), divide, QStringLiteral("change"),
                        QStringLiteral("commit")};
    QTest::newRow("after a division of the same record in the transaction")
        << "clerk"
        << QStringList {QStringLiteral("begin"),
                        QStringLiteral("select accounts_dep.divide_between_person({record})"),
                        QStringLiteral("change"), QStringLiteral("commit")};
    QTest::newRow("after a division rolled back to a savepoint")
        << "clerk"
        << QStringList {QStringLiteral("begin"),
                        QStringLiteral("savepoint before_division"),
                        divide,
                        QStringLiteral("rollback to savepoint before_division"),
                        QStringLiteral("change"),
                        QStringLiteral("commit")};
    QTest::newRow("after a division rolled back")
        << "clerk"
        << QStringList {QStringLiteral("begin"), divide, QStringLiteral("rollback"),
                        QStringLiteral("change")};
}

void TestDbHistory::ownChangeNeverReadsAsDivision()
{
    QFETCH(QString, login);
    QFETCH(QStringList, steps);
    TestDatabase db(TestDatabase::From::Demo);
    const int record = openRecord(db);
    const int other = openRecord(db, record);
    addMember(db, other);
    const auto c = db.connectAs(login);
    for (const QString &step : steps) {
        if (step == QLatin1String("begin")) {
            c->beginTransaction();
        } else if (step == QLatin1String("commit")) {
            c->commit();
        } else if (step == QLatin1String("rollback")) {
            c->rollback();
        } else if (step == QLatin1String("mark earlier")) {
            const QString pid = scalarOn(*c, QStringLiteral("select pg_backend_pid()"));
            const QString xact = scalarOn(*c, QStringLiteral("select pg_current_xact_id()"));
            db.exec(QStringLiteral("insert into accounts_dep.history_dividing (pid, xact, "
                                   "id_smena) values (%1, '%2', %3)")
                        .arg(pid, xact)
                        .arg(record));
        } else {
            const bool refused = step.startsWith(u'!');
            QString sql = step == QLatin1String("change") ? QStringLiteral(
                              "update accounts_dep.smena set time = time + 1 where id = {record}")
                                                          : step.mid(refused ? 1 : 0);
            sql.replace(QLatin1String("{record}"), QString::number(record))
                .replace(QLatin1String("{other}"), QString::number(other));
            try {
                scalarOn(*c, sql);
                QVERIFY2(!refused, qPrintable(sql));
            } catch (const db::DbError &e) {
                QVERIFY2(refused, qPrintable(e.text()));
                QVERIFY2(e.text().contains(QLatin1String("permission denied")),
                         qPrintable(e.text()));
            }
        }
    }
    QCOMPARE(kindsOf(db, record), QStringLiteral("update"));
    QCOMPARE(db.scalar(QStringLiteral("select string_agg(s_login, ',') from "
                                      "accounts_dep.smena_history where id_smena = %1")
                           .arg(record)),
             login);
}

// A division by a login of entry still reads as one, under his login, and leaves no mark;
// a login without entry cannot divide.
void TestDbHistory::divisionReadsAsDivision_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<bool>("divides");
    QTest::newRow("clerk") << "clerk" << true;
    QTest::newRow("senior") << "senior" << true;
    QTest::newRow("wvk") << "wvk" << true;
    QTest::newRow("acceptance") << "approverone" << false;
    QTest::newRow("view-only") << "plonta" << false;
}

void TestDbHistory::divisionReadsAsDivision()
{
    QFETCH(QString, login);
    QFETCH(bool, divides);
    TestDatabase db(TestDatabase::From::Demo);
    const int record = openRecord(db);
    addMember(db, record);
    const auto c = db.connectAs(login);
    try {
        scalarOn(*c, QStringLiteral("select accounts_dep.divide_between_person(%1)").arg(record));
        QVERIFY(divides);
    } catch (const db::DbError &e) {
        QVERIFY2(!divides, qPrintable(e.text()));
        QVERIFY2(e.text().contains(QLatin1String("permission denied")), qPrintable(e.text()));
    }
    QCOMPARE(kindsOf(db, record), divides ? QStringLiteral("divide") : QString());
    QCOMPARE(
        db.scalar(QStringLiteral("select string_agg(concat_ws(' ', s_login, s_what, "
                                 "s_kind), ',' order by id) from accounts_dep.smena_history "
                                 "where id_row = %1 or id_smena = %1")
                      .arg(record)),
        QStringLiteral("tabel_admin brigade insert")
            + (divides
                   ? QStringLiteral(",%1 smena divide,%1 smena divide,%1 brigade divide").arg(login)
                   : QString()));
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from accounts_dep.history_dividing")),
             QStringLiteral("0"));
}

void TestDbHistory::sessionZoneChangesNothing_data()
{
    QTest::addColumn<QString>("zone");
    QTest::newRow("Kiritimati, UTC+14") << "Pacific/Kiritimati";
    QTest::newRow("Pago Pago, UTC-11") << "Pacific/Pago_Pago";
    QTest::newRow("Kolkata, UTC+5:30") << "Asia/Kolkata";
    QTest::newRow("the server's") << QString();
}

// The step's time is the moment its transaction began, whatever the session's zone: the same
// instant the session itself reads as now().
void TestDbHistory::sessionZoneChangesNothing()
{
    QFETCH(QString, zone);
    TestDatabase db(TestDatabase::From::Demo);
    const int record = openRecord(db);
    const auto c = db.connectAs(QStringLiteral("clerk"));
    if (!zone.isEmpty())
        scalarOn(*c, QStringLiteral("set timezone to '%1'").arg(zone));
    c->beginTransaction();
    scalarOn(
        *c,
        QStringLiteral("update accounts_dep.smena set time = time + 1 where id = %1").arg(record));
    const QString began = scalarOn(*c, QStringLiteral("select now()::text"));
    c->commit();
    const QString kept = db.scalar(
        QStringLiteral("select d_when || ' ' || count(*) filter (where d_when = '%2'::timestamptz "
                       "and abs(extract(epoch from now() - d_when)) < 600) from "
                       "accounts_dep.smena_history where id_smena = %1 group by d_when")
            .arg(record)
            .arg(began));
    QVERIFY2(kept.endsWith(QLatin1String(" 1")),
             qPrintable(began + QStringLiteral(" kept as ") + kept));
}

// A database of the older version, its sessions in the server's zone or in one set for the
// database, is upgraded twice by an admin whose own session is in another zone: every row
// stays, each time the moment its sessions' clock showed.
void TestDbHistory::upgradeKeepsTheHistory_data()
{
    QTest::addColumn<QString>("databaseZone");
    QTest::newRow("the server's zone") << QString();
    QTest::newRow("a zone of the database") << "Asia/Kamchatka";
}

void TestDbHistory::upgradeKeepsTheHistory()
{
    QFETCH(QString, databaseZone);
    std::map<QString, QByteArray> older;
    for (const char *file : {"install.sql", "rules.sql", "history.sql", "grants.sql"}) {
        const std::optional<QByteArray> text = olderFile(QLatin1String(file));
        if (!text)
            QSKIP("the older version's schema needs the source tree's git history");
        older[QLatin1String(file)] = *text;
    }
    TestDatabase db;
    {
        db::ConnectionParams server = db.params();
        server.database = QStringLiteral("postgres");
        db::Connection admin;
        admin.open(db::buildConnectionString(server));
        scalarOn(admin, QStringLiteral("drop database %1 with (force)").arg(db.name()));
        scalarOn(
            admin,
            QStringLiteral("create database %1 encoding 'UTF8' template template0").arg(db.name()));
    }
    for (const char *file : {"install.sql", "rules.sql", "history.sql", "grants.sql"}) {
        const auto [code, error] = db.psql(QString(), {QStringLiteral("-f"), QStringLiteral("-")},
                                           older[QLatin1String(file)]);
        QVERIFY2(code == 0, qPrintable(error));
    }
    if (!databaseZone.isEmpty())
        db.exec(
            QStringLiteral("alter database %1 set timezone to '%2'").arg(db.name(), databaseZone));
    // The zone the database's sessions have, and so the one its history was written in.
    const QString zone = db.scalar(QStringLiteral("select current_setting('TimeZone')"));
    // The upgrade's own session is in another zone, which must not be taken for it.
    QVERIFY2(zone != QLatin1String("Pacific/Kiritimati"), qPrintable(zone));
    db.exec(QStringLiteral(
        "insert into accounts_dep.smena_history (id_smena, d_when, s_login, s_what, s_kind, "
        "id_row, j_old, j_new) values "
        "(7, '2026-03-29 01:30:00.250', 'clerk', 'smena', 'insert', null, null, "
        "'{\"kol_vo\": 5}'), "
        "(7, '2026-10-25 02:30:00', 'senior', 'gds_use', 'delete', 12, "
        "'{\"f_qty_use\": 2.5}', null), "
        "(7, localtimestamp, 'clerk', 'smena', 'update', null, '{\"time\": 8}', "
        "'{\"time\": 6}')"));
    const QString before = historyIn(db, QString());
    QVERIFY2(before.contains(QLatin1String("2026-03-29 01:30:00.250000|clerk|smena|insert")),
             qPrintable(before));

    const QString upgrade = QStringLiteral(TABEL_SOURCE_DIR "/schema/upgrade.sql");
    for (int run = 1; run <= 2; ++run) {
        const auto [code, error] = db.psql(QString(), {QStringLiteral("-f"), upgrade}, QByteArray(),
                                           {QStringLiteral("PGTZ=Pacific/Kiritimati")});
        QVERIFY2(code == 0, qPrintable(QStringLiteral("run %1: %2").arg(run).arg(error)));
        QCOMPARE(db.scalar(QStringLiteral(
                     "select string_agg(format_type(atttypid, atttypmod), ',' order by attrelid) "
                     "from pg_attribute where (attrelid, attname) in "
                     "(('accounts_dep.smena_history'::regclass, 'd_when'), "
                     "('accounts_dep.history_since'::regclass, 'd_since'))")),
                 QStringLiteral("timestamp with time zone,timestamp with time zone"));
        QCOMPARE(historyIn(db, zone), before);
    }
    // Read as before by every login, and written only as the history's own triggers write it.
    const auto plonta = db.connectAs(QStringLiteral("plonta"));
    QCOMPARE(scalarOn(*plonta,
                      QStringLiteral("select count(*) from "
                                     "accounts_dep.smena_history_lines(7)")),
             QStringLiteral("3"));
    QCOMPARE(db.scalar(QStringLiteral(
                 "select string_agg(r.rolname, ',' order by r.rolname) from pg_roles r where "
                 "r.rolname in ('clerk', 'approverone', 'plonta') and has_function_privilege("
                 "r.rolname, 'accounts_dep.divide_between_person(bigint)', 'execute')")),
             QStringLiteral("clerk"));
    QCOMPARE(db.scalar(QStringLiteral(
                 "select count(*) from pg_roles r where r.rolname in ('clerk', 'senior', 'wvk') "
                 "and has_table_privilege(r.rolname, 'accounts_dep.history_dividing', "
                 "'insert, update, delete')")),
             QStringLiteral("0"));
}

QTEST_MAIN(TestDbHistory)
#include "tst_db_history.moc"
