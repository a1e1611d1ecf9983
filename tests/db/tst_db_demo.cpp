// The demo plant made as of a day: its records fill the month before that day's month and the
// day itself, every shift of the plant on its days, and stay within the database's rules (no
// requisition line made beyond its need, hours rows what the records say). Made as of
// 10.12.2026 it is the demo every other test knows.

#include "support/test_db.h"

#include <QDate>
#include <QProcess>
#include <QTest>

using namespace testing;

namespace {

// Loads schema/demo.sql into a copy of the empty template as psql does for scripts/load_db.sh;
// an empty day loads it without the variable (today).
void loadDemo(const TestDatabase &db, const QString &day)
{
    const TestServer &s = TestServer::get();
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGPASSWORD"), s.adminPassword);
    p.setProcessEnvironment(env);
    QStringList args{QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"),
                     QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-h"), s.host,
                     QStringLiteral("-p"), QString::number(s.port), QStringLiteral("-U"),
                     s.admin, QStringLiteral("-d"), db.name()};
    if (!day.isEmpty())
        args << QStringLiteral("-v") << QStringLiteral("demo_day=%1").arg(day);
    args << QStringLiteral("-f") << QStringLiteral(TABEL_SOURCE_DIR "/schema/demo.sql");
    p.start(QStringLiteral("psql"), args);
    QVERIFY(p.waitForFinished(300000));
    QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0,
             qPrintable(QString::fromUtf8(p.readAllStandardError())));
}

QString iso(const QDate &d)
{
    return d.toString(Qt::ISODate);
}

// Every shift record of the demo in one text, in the order of its keys.
const char *const kRecords =
    "select md5(string_agg(format('%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s', id, data, smena, "
    "w_id, o_id, i_id, kol_vo, brak, time, prize, ok, vvod, id_doc_item), ';' order by id)) "
    "from accounts_dep.smena";

} // namespace

class TestDbDemo : public QObject
{
    Q_OBJECT

private slots:
    void recordsOfTheMonthUpToTheDay_data();
    void recordsOfTheMonthUpToTheDay();
    void theTestsDemoIsTheDemoOfItsDay();
};

void TestDbDemo::recordsOfTheMonthUpToTheDay_data()
{
    QTest::addColumn<QString>("day"); // as given to psql; empty: not given
    QTest::addColumn<QDate>("expected");
    QTest::newRow("first of a month after February") << "2027-03-01" << QDate(2027, 3, 1);
    QTest::newRow("middle of February, after January")
        << "2027-02-15" << QDate(2027, 2, 15);
    QTest::newRow("29 February, a leap year") << "2028-02-29" << QDate(2028, 2, 29);
    QTest::newRow("a Sunday, the 31st") << "2027-10-31" << QDate(2027, 10, 31);
    QTest::newRow("a Saturday after a 30-day month")
        << "2027-07-31" << QDate(2027, 7, 31);
    QTest::newRow("no day given: today") << QString() << QDate::currentDate();
}

void TestDbDemo::recordsOfTheMonthUpToTheDay()
{
    QFETCH(QString, day);
    QFETCH(QDate, expected);
    TestDatabase db;
    loadDemo(db, day);
    if (QTest::currentTestFailed())
        return;
    const QDate first = QDate(expected.year(), expected.month(), 1).addMonths(-1);
    const QDate last = first.addMonths(1).addDays(-1);

    // The month: shifts 1 to 3 on each weekday, the overtime shift 4 on each Saturday, no
    // Sunday; the days with their shifts as the calendar gives them.
    QString days;
    for (QDate x = first; x <= last; x = x.addDays(1)) {
        if (x.dayOfWeek() != 7)
            days += x.toString(QStringLiteral("dd:"))
                    + (x.dayOfWeek() == 6 ? QStringLiteral("4 ") : QStringLiteral("1,2,3 "));
    }
    struct Check
    {
        const char *what;
        const char *sql; // %1 the day, %2 and %3 the first and last of the month of records
        QString expected;
    };
    const Check checks[] = {
        {"nothing outside the month and the day",
         "select count(*) from accounts_dep.smena where data <> '%1' and data not between '%2' "
         "and '%3'",
         "0"},
        {"the day: shifts 1 and 2 (the night shift still to come)",
         "select string_agg(distinct smena::text, ',') from accounts_dep.smena where data = '%1'",
         "1,2"},
        {"the day: each worker of shifts 1 and 2",
         "select count(distinct w_id) from accounts_dep.smena where data = '%1'", "20"},
        {"the month: every working day with its shifts",
         "select string_agg(d, ' ' order by d) || ' ' from (select to_char(data, 'DD') || ':' || "
         "string_agg(distinct smena::text, ',') d from accounts_dep.smena where data between "
         "'%2' and '%3' group by data) x",
         days},
        {"entered on the evening of their day",
         "select count(*) from accounts_dep.smena where vvod::date <> data", "0"},
        {"no requisition line made beyond its need",
         "select count(*) from mnf_doc.requisition_item ri join mnf_doc.v_requisition_item_made "
         "m on m.id_doc_item = ri.id where m.f_qty_made > ri.f_qty",
         "0"},
        {"no requisition after the day", "select count(*) from mnf_doc.doc where d_date > '%1'",
         "0"},
        {"no batch after the day",
         "select count(*) from cmn_gds_and_srv.consignment where d_date > '%1'", "0"},
        {"every record on a requisition made by then",
         "select count(*) from accounts_dep.smena s join mnf_doc.doc r on r.id = s.id_doc where "
         "r.d_date > s.data",
         "0"},
        {"the hours rows are the records' hours, day by day",
         "select count(*) from (select w_id, smena, data, sum(time) t from accounts_dep.smena "
         "group by w_id, smena, data) s left join accounts_dep.h_tabel h on h.w_id = s.w_id and "
         "h.smena = s.smena and h.month = extract(month from s.data) and h.year = extract(year "
         "from s.data) where (to_jsonb(h) ->> ('d' || extract(day from s.data)))::numeric is "
         "distinct from s.t",
         "0"},
        {"a brigade waits on a record of the day",
         "select count(*) from accounts_dep.person_temp t join accounts_dep.smena s on s.id = "
         "t.id_smena where s.data = '%1' and s.ok = 'no'",
         "2"},
    };
    for (const Check &c : checks) {
        const QString found = db.scalar(QString::fromLatin1(c.sql)
                                            .replace(QLatin1String("%1"), iso(expected))
                                            .replace(QLatin1String("%2"), iso(first))
                                            .replace(QLatin1String("%3"), iso(last)));
        QVERIFY2(found == c.expected, qPrintable(QStringLiteral("%1: %2, expected %3")
                                                     .arg(QLatin1String(c.what), found,
                                                          c.expected)));
    }
}

void TestDbDemo::theTestsDemoIsTheDemoOfItsDay()
{
    TestDatabase loaded;
    loadDemo(loaded, QStringLiteral("2026-12-10"));
    if (QTest::currentTestFailed())
        return;
    TestDatabase demo(TestDatabase::From::Demo);
    QCOMPARE(demo.scalar(QStringLiteral("select max(data) from accounts_dep.smena")),
             QStringLiteral("2026-12-10"));
    QCOMPARE(loaded.scalar(QString::fromLatin1(kRecords)),
             demo.scalar(QString::fromLatin1(kRecords)));
}

QTEST_GUILESS_MAIN(TestDbDemo)
#include "tst_db_demo.moc"
