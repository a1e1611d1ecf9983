// Records keep what they name: a worker, operation or item that shift records, hours rows,
// brigade rows, norms, operations or processes name keeps its key and its code, whoever asks and
// whatever saves at the same moment; and each login changes only the columns its windows write.

#include "support/db_logins.h"
#include "support/test_db.h"

#include <QTest>

#include <map>
#include <memory>

using namespace testing;

namespace {

const QString kWorkerUsed = QStringLiteral("У работника есть записи в журнале, изменить его код нельзя");
const QString kOperationUsed
    = QStringLiteral("Операция техпроцесса есть в записях журнала, изменить ее код нельзя");
const QString kItemUsed = QStringLiteral("Изделие есть в записях журнала, изменить его код нельзя");

// Every key and code of the workers, operations and items, to see that a refused change left
// them all as they were.
QString keys(const TestDatabase &db)
{
    return db.scalar(
        "select (select string_agg(id || '=' || coalesce(s_code, ''), ',' order by id) from "
        "cmn_contractor.person) || ' / ' || (select string_agg(id::text, ',' order by id) from "
        "mnf_operation.operation) || ' / ' || (select string_agg(id::text, ',' order by id) from "
        "cmn_inventory_items.inventory_items)");
}

// Rows that name a worker, operation or item that is not there (none in the demo plant).
int namingNothing(const TestDatabase &db)
{
    return db
        .scalar("select (select count(*) from accounts_dep.smena s where not exists (select 1 "
                "from cmn_contractor.person p where p.s_code = s.w_id::text) or not exists "
                "(select 1 from mnf_operation.operation o where o.id = s.o_id) or not exists "
                "(select 1 from cmn_inventory_items.inventory_items i where i.id = s.i_id)) + "
                "(select count(*) from accounts_dep.h_tabel h where not exists (select 1 from "
                "cmn_contractor.person p where p.s_code = h.w_id::text)) + (select count(*) from "
                "accounts_dep.person_temp t where not exists (select 1 from "
                "cmn_contractor.person p where p.id = t.id_person)) + (select count(*) from "
                "mnf_operation.operation o where not exists (select 1 from "
                "cmn_inventory_items.inventory_items i where i.id = o.id_inventory_items)) + "
                "(select count(*) from mnf_proc_tech.proc_tech t where not exists (select 1 from "
                "cmn_inventory_items.inventory_items i where i.id = t.id_inventory_items))")
        .toInt();
}

// What the demo plant lacks for the cases below: a worker only in hours rows (30), one only in
// a brigade (29), an operation only in norms (25), items only in a process (9500) or in its
// operation (9501), an item nothing names (9502). Worker 31 and operation 24 are named by
// nothing in the demo plant.
void addNamedRows(const TestDatabase &db)
{
    db.exec("insert into accounts_dep.h_tabel (w_id, smena, month, year) values (30, 1, 1, 2027); "
            "insert into accounts_dep.person_temp (id_smena, id_person) values ((select min(id) "
            "from accounts_dep.smena where ok = 'no'), 29); "
            "insert into accounts_dep.norm (o_id, norma) values (25, 1); "
            "insert into cmn_inventory_items.inventory_items (id, marka) values (9500, 'П'), "
            "(9501, 'О'), (9502, 'Н'); "
            "insert into mnf_proc_tech.proc_tech (id, s_caption, id_inventory_items) values "
            "(9500, 'ТП', 9500); "
            "insert into mnf_operation.operation (id_type, id_state, id_inventory_items, "
            "id_proc_tech, orderby) values (1, 1, 9501, 9500, 1)");
}

const QStringList kAllLogins {QStringLiteral("wvk"),         QStringLiteral("senior"),
                              QStringLiteral("clerk"),       QStringLiteral("approverone"),
                              QStringLiteral("checker"),     QStringLiteral("signatory"),
                              QStringLiteral("plonta")};
const QStringList kEntryLogins {QStringLiteral("wvk"), QStringLiteral("senior"),
                                QStringLiteral("clerk")};

} // namespace

class TestDbKeys : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void usedKeyStays_data();
    void usedKeyStays();
    void columnRights_data();
    void columnRights();
    void saveMeetsKeyChange_data();
    void saveMeetsKeyChange();
    void cleanupTestCase();

private:
    // One database for the table of rights: every write is rolled back.
    std::unique_ptr<TestDatabase> m_rightsDb;
    std::map<QString, std::unique_ptr<db::Connection>> m_logins;
};

void TestDbKeys::usedKeyStays_data()
{
    // Who asks (empty: the database's owner), the change, and the refusal (empty: it goes
    // through, for a key that nothing names).
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("refusal");

    const struct
    {
        const char *name;
        const char *sql;
        QString refusal;
    } changes[] = {
        {"worker's key, with records", "update cmn_contractor.person set id = 9001 where id = 1",
         kWorkerUsed},
        {"two workers' codes swapped",
         "update cmn_contractor.person set s_code = case id when 1 then '2' else '1' end where "
         "id in (1, 2)",
         kWorkerUsed},
        {"worker's code, with records", "update cmn_contractor.person set s_code = 'A1' where id = 1",
         kWorkerUsed},
        {"a code that records name given to another worker",
         "update cmn_contractor.person set s_code = '1' where id = 31",
         "Код 1 уже указан в записях журнала или табеле, присвоить его работнику нельзя"},
        {"worker's key, with hours", "update cmn_contractor.person set id = 9030 where id = 30",
         "У работника есть часы в табеле, изменить его код нельзя"},
        {"worker's key, in a brigade", "update cmn_contractor.person set id = 9029 where id = 29",
         "Работник включен в бригаду записи журнала, изменить его код нельзя"},
        {"operation's key, with records",
         "update mnf_operation.operation set id = 9001 where id = (select min(o_id) from "
         "accounts_dep.smena)",
         kOperationUsed},
        {"operation's key, with norms", "update mnf_operation.operation set id = 9025 where id = 25",
         "У операции техпроцесса есть нормативы, изменить ее код нельзя"},
        {"item's key, with records",
         "update cmn_inventory_items.inventory_items set id = 9001 where id = (select min(i_id) "
         "from accounts_dep.smena)",
         kItemUsed},
        {"item's key, in an operation",
         "update cmn_inventory_items.inventory_items set id = 9601 where id = 9501",
         "Изделие указано в операциях техпроцессов, изменить его код нельзя"},
        {"item's key, of a process",
         "update cmn_inventory_items.inventory_items set id = 9600 where id = 9500",
         "Изделие указано в техпроцессах, изменить его код нельзя"},
        {"worker's key, nothing names it",
         "update cmn_contractor.person set id = 9031 where id = 31", QString()},
        {"worker's code, nothing names it",
         "update cmn_contractor.person set s_code = '931' where id = 31", QString()},
        {"operation's key, nothing names it",
         "update mnf_operation.operation set id = 9024 where id = 24", QString()},
        {"item's key, nothing names it",
         "update cmn_inventory_items.inventory_items set id = 9602 where id = 9502", QString()},
    };
    for (const QString &login : {QString(), QStringLiteral("clerk")}) {
        const QString who = login.isEmpty() ? QStringLiteral("owner") : login;
        for (const auto &c : changes)
            QTest::addRow("%s: %s", qPrintable(who), c.name) << login << c.sql << c.refusal;
    }
}

void TestDbKeys::usedKeyStays()
{
    QFETCH(QString, login);
    QFETCH(QString, sql);
    QFETCH(QString, refusal);
    TestDatabase db(TestDatabase::From::Demo);
    addNamedRows(db);
    // The rule holds whoever may write the key: here the clerk is given the right that no
    // login has.
    db.exec("grant update (id, s_code) on cmn_contractor.person to clerk; "
            "grant update (id) on mnf_operation.operation, cmn_inventory_items.inventory_items "
            "to clerk");
    QCOMPARE(namingNothing(db), 0);
    const QString before = keys(db);

    auto c = db.connectAs(login);
    const Outcome o = attempt(*c, sql);
    if (refusal.isEmpty()) {
        QVERIFY2(o.ran, qPrintable(o.text));
        QVERIFY(keys(db) != before);
    } else {
        QVERIFY2(!o.ran, "a key that rows name was changed");
        QCOMPARE(o.text, refusal);
        QCOMPARE(keys(db), before);
    }
    QCOMPARE(namingNothing(db), 0);
}

void TestDbKeys::columnRights_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("allowed");

    // Of each table, the columns the windows write, then those no login changes: the keys, a
    // worker's code, and what a row belongs to.
    const struct
    {
        const char *table;
        QStringList written;
        QStringList kept;
    } tables[] = {
        {"cmn_contractor.person",
         {"s_caption", "s_second_name", "s_first_name", "s_third_name", "id_staffpos",
          "id_department", "id_role"},
         {"id", "s_code"}},
        {"cmn_department.department", {"s_caption", "s_description", "id_parent", "type", "s_type"},
         {"id"}},
        {"hrms_staffpos.staffpos", {"s_caption", "s_description", "id_department"}, {"id"}},
        {"cmn_inventory_items.nomenclature", {"s_caption", "id_department"}, {"id"}},
        {"cmn_inventory_items.inventory_items", {"marka", "massa", "id_nom"}, {"id"}},
        {"mnf_operation.operation_type", {"s_caption", "s_description"}, {"id"}},
        {"mnf_operation.operation", {"id_type", "id_state", "price", "id_inventory_items", "orderby"},
         {"id"}},
        {"mnf_proc_tech.proc_tech", {"s_caption", "id_inventory_items"}, {"id"}},
        {"accounts_dep.norm", {"norma", "prize", "price"}, {"id", "o_id"}},
        {"accounts_dep.h_tabel", {}, {"id", "w_id", "smena", "month", "year"}},
        {"accounts_dep.smena_gds_use", {},
         {"id", "id_smena", "id_gds_use", "f_qty_use", "id_cons_use"}},
        {"accounts_dep.person_temp", {}, {"id", "id_smena", "id_person"}},
    };
    QStringList days;
    for (int d = 1; d <= 31; ++d)
        days << QStringLiteral("d%1").arg(d);

    for (const QString &login : kAllLogins) {
        const bool entry = kEntryLogins.contains(login);
        for (const auto &t : tables) {
            const QString table = QLatin1String(t.table);
            const QStringList written
                = table == QLatin1String("accounts_dep.h_tabel") ? days : t.written;
            const auto add = [&](const QString &column, bool allowed) {
                QTest::addRow("%s: %s.%s", qPrintable(login), t.table, qPrintable(column))
                    << login
                    << QStringLiteral("update %1 set %2 = %2 where id = (select min(id) from %1)")
                           .arg(table, column)
                    << allowed;
            };
            for (const QString &column : written)
                add(column, entry);
            for (const QString &column : t.kept)
                add(column, false);
        }
    }
}

void TestDbKeys::columnRights()
{
    QFETCH(QString, login);
    QFETCH(QString, sql);
    QFETCH(bool, allowed);
    if (!m_rightsDb)
        m_rightsDb = std::make_unique<TestDatabase>(TestDatabase::From::Demo);
    std::unique_ptr<db::Connection> &c = m_logins[login];
    if (!c)
        c = m_rightsDb->connectAs(login);

    c->beginTransaction();
    const Outcome o = attempt(*c, sql);
    c->rollback();
    if (allowed) {
        QVERIFY2(o.ran, qPrintable(o.text));
    } else {
        QVERIFY2(!o.ran, "a column the login's windows do not write was written");
        QCOMPARE(o.state, QStringLiteral("42501"));
    }
}

void TestDbKeys::saveMeetsKeyChange_data()
{
    // The change of a key that a clerk's save names, the refusals of the one that comes second
    // (under READ COMMITTED: the change's when the save comes first, the save's when the change
    // does), whether the change comes first, and the isolation of the one that comes second.
    // Under REPEATABLE READ the second one fails to serialize (40001) instead.
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("changeRefused");
    QTest::addColumn<QString>("saveRefused");
    QTest::addColumn<bool>("changeFirst");
    QTest::addColumn<QString>("isolation");

    const QString worker = QStringLiteral("Код работника 31 только что изменен: выберите работника заново");
    const struct
    {
        const char *name;
        const char *sql;
        QString changeRefused;
        QString saveRefused;
    } changes[] = {
        {"worker's key", "update cmn_contractor.person set id = 9031 where id = 31", kWorkerUsed,
         worker},
        {"worker's code", "update cmn_contractor.person set s_code = '931' where id = 31",
         kWorkerUsed, worker},
        {"operation's key", "update mnf_operation.operation set id = 9024 where id = 24",
         kOperationUsed,
         "Код операции техпроцесса 24 только что изменен: выберите операцию заново"},
        {"item's key", "update cmn_inventory_items.inventory_items set id = 9602 where id = 9502",
         kItemUsed, "Код изделия 9502 только что изменен: выберите изделие заново"},
    };
    for (const auto &c : changes) {
        for (const bool changeFirst : {false, true}) {
            for (const char *isolation : {"read committed", "repeatable read"}) {
                QTest::addRow("%s, %s first, second under %s", c.name,
                              changeFirst ? "the change" : "the save", isolation)
                    << QString::fromLatin1(c.sql) << c.changeRefused << c.saveRefused
                    << changeFirst << QString::fromLatin1(isolation);
            }
        }
    }
}

void TestDbKeys::saveMeetsKeyChange()
{
    QFETCH(QString, change);
    QFETCH(QString, changeRefused);
    QFETCH(QString, saveRefused);
    QFETCH(bool, changeFirst);
    QFETCH(QString, isolation);
    TestDatabase db(TestDatabase::From::Demo);
    addNamedRows(db);
    const QString before = keys(db);
    // The editor's save of a record naming worker 31, operation 24 and item 9502, which nothing
    // named before.
    const QString save = QStringLiteral(
        "insert into accounts_dep.smena (data, smena, w_id, i_id, o_id, kol_vo) values "
        "(date '2026-12-10', 1, 31, 9502, 24, 1)");
    auto clerk = db.connectAs(QStringLiteral("clerk"));
    auto owner = db.connectAs(QString());
    db::Connection &second = changeFirst ? *clerk : *owner;
    QVERIFY(attempt(second, QStringLiteral("set default_transaction_isolation = '%1'")
                                .arg(isolation))
                .ran);

    const auto later = changeFirst ? secondWaitsForFirst(db, *owner, change, *clerk, save)
                                   : secondWaitsForFirst(db, *clerk, save, *owner, change);
    QVERIFY2(later, "the second one did not wait for the first");
    QVERIFY2(!later->ran, "both went through");
    if (isolation == QLatin1String("read committed"))
        QCOMPARE(later->text, changeFirst ? saveRefused : changeRefused);
    else
        QCOMPARE(later->state, QStringLiteral("40001"));
    // Whichever went through, every row names what is there.
    QCOMPARE(namingNothing(db), 0);
    QCOMPARE(db.scalar("select count(*) from accounts_dep.smena where w_id = 31"),
             changeFirst ? QStringLiteral("0") : QStringLiteral("1"));
    QCOMPARE(keys(db) == before, !changeFirst);
}

void TestDbKeys::cleanupTestCase()
{
    m_logins.clear();
    m_rightsDb.reset();
}

QTEST_GUILESS_MAIN(TestDbKeys)
#include "tst_db_keys.moc"
