// The history of shift records as the database keeps it, whatever a login sends: only the
// division itself makes a step read as a division.

#include "support/test_db.h"

#include "db/dataset.h"
#include "db/db_error.h"

#include <QTest>

using namespace testing;

namespace {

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

} // namespace

class TestDbHistory : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void ownChangeNeverReadsAsDivision_data();
    void ownChangeNeverReadsAsDivision();
    void divisionReadsAsDivision_data();
    void divisionReadsAsDivision();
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

QTEST_MAIN(TestDbHistory)
#include "tst_db_history.moc"
