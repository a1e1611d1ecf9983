// The office's rules as the database keeps them, whoever writes, however many write at once and
// at whatever isolation level: a requisition line is never made beyond its need (by a record's
// change or by a process's), an accepted record stays as it was accepted, acceptance finds its
// material rows, only acceptance marks a record, a forgotten session is ended, and each login
// writes only what its access mode offers. Two clerks are two connections sending the program's
// own statements.

#include "support/db_logins.h"
#include "support/test_db.h"

#include "db/connection.h"
#include "db/dataset.h"
#include "db/db_error.h"

#include <QTest>

#include <map>
#include <memory>

using namespace testing;

namespace {

// Refusal text of the rule that bounds a line by its need. Rows compare the database's message
// word for word, so this text and the database's wording must stay the same.
const QString kNeed = QStringLiteral("Количество изделий не может быть больше требуемого!");
// Refusal text when acceptance finds no material rows for the record. Both acceptance races
// compare against it.
const QString kNoMaterials = QStringLiteral("Не заведен расход ТМЦ!");
// The line of the demo plant that still needs 19 of its 40 (the line 7).
const int kLine = 7;

// The editor's insert of a new record (values as the editor fills them) on a requisition line,
// with the given operation of the line's process.
QString editorInsert(const TestDatabase &db, int line, const QString &operation, const QString &qty,
                     int rejects = 0)
{
    // Builds the value list in SQL so that the item, operation, price, colour, document, line and
    // goods come from the demo rows themselves. Placeholders: %1 is the quantity, %2 the rejects,
    // %3 the line, %4 the operation. The quantity goes in unquoted, so "19.000001" and "-5" reach
    // the column as numbers. Example: qty "15" with rejects 0 gives "…, 15, 0, date '2026-12-10',
    // 1, …". The order must match the column list after w_id below.
    const QString values = db.scalar(
        QStringLiteral(
            "select format('%s, %s, %s, %s', o.id_inventory_items, o.id, o.price, '%1') "
            "|| format(', %s, date ''2026-12-10'', 1, %s, 8, ''10.12.2026'', ''no'', 0, %s, "
            "%s, 0, %s, 0', %2, ri.id_gds_color, ri.id_doc, ri.id, ri.id_gds) from "
            "mnf_doc.requisition_item ri, mnf_operation.operation o where ri.id = %3 and o.id = "
            "%4")
            .arg(qty)
            .arg(rejects)
            .arg(line)
            .arg(operation));
    // Mirrors the editor's own insert with worker 5 fixed. "returning id" lets callers take the
    // new record's id through executeScalar.
    return QStringLiteral(
               "insert into accounts_dep.SMENA(w_id, i_id, o_id, cena, kol_vo, brak, data, "
               "smena, color, time, vvod,ok, prize, id_doc, id_doc_item, f_gds_qty_use, "
               "id_gds_use, id_cons_use) values(5, %1) returning id")
        .arg(values);
}

// The first or the last operation of the process that makes the line's goods.
QString operationOf(const TestDatabase &db, int line, bool last)
{
    // Orders the operations of every process that makes the line's goods by orderby. Ascending
    // with limit 1 gives the first operation; descending gives the last. The id comes back as text
    // for splicing into statements.
    return db.scalar(QStringLiteral("select o.id from mnf_doc.requisition_item ri join "
                                    "mnf_proc_tech.proc_tech pt on pt.id_inventory_items = "
                                    "ri.id_gds join mnf_operation.operation o on o.id_proc_tech "
                                    "= pt.id where ri.id = %1 order by o.orderby %2 limit 1")
                         .arg(line)
                         .arg(last ? QStringLiteral("desc") : QStringLiteral("asc")));
}

// What the line still lacks, as text: the line's quantity less what the made-view counts. It reads
// "19" on the demo plant, and "4" once 15 more are made at the last operation.
QString stillNeeded(const TestDatabase &db, int line)
{
    // The integer cast only shapes the text for comparison. The tests read it with toInt() and
    // require it to stay at 0 or above.
    return db.scalar(
        QStringLiteral("select (ri.f_qty - m.f_qty_made)::integer from mnf_doc.requisition_item "
                       "ri join mnf_doc.v_requisition_item_made m on m.id_doc_item = ri.id "
                       "where ri.id = %1")
            .arg(line));
}

// The whole row of a record and its material rows, to see that nothing of it changed.
QString recordState(const TestDatabase &db, int id)
{
    // The record's row, its material rows in id order (or '' when it has none), and the count of
    // all records. A refused change to the record, its materials or a division that added records
    // shows up as a different string.
    return db.scalar(QStringLiteral("select (select row(s.*)::text from accounts_dep.smena s "
                                    "where s.id = %1) || ' / ' || (select "
                                    "coalesce(string_agg(row(u.*)::text, ';' order by u.id), '') "
                                    "from accounts_dep.smena_gds_use u where u.id_smena = %1) || "
                                    "' / ' || (select count(*) from accounts_dep.smena)")
                         .arg(id));
}

// A later writer that a concurrent change made wrong: refused by the rule's text, or failed to
// serialize (the changes it did not see would have made it wrong).
bool refusedAs(const Outcome &o, const QString &rule)
{
    // A refusal counts either way. Under repeatable read or serializable, the later writer may
    // fail to serialize (40001) rather than meet the rule's own exception.
    return !o.ran && (o.text == rule || o.state == QLatin1String("40001"));
}

// Rule: the write is the mode's, but a rule of the database refuses it.
enum Modes { None = 0, Entry = 1, Acceptance = 2, Stamp = 4, Rule = 8 };

// The demo logins and what each one's access mode offers.
const std::map<QString, int> kLogins {
    {QStringLiteral("wvk"), Entry | Acceptance | Stamp},
    {QStringLiteral("senior"), Entry | Acceptance},
    {QStringLiteral("clerk"), Entry},
    {QStringLiteral("approverone"), Acceptance},
    {QStringLiteral("checker"), Acceptance},
    {QStringLiteral("signatory"), Acceptance},
    {QStringLiteral("plonta"), None},
};

} // namespace

// Most slots build a fresh demo database per row. rights keeps one database and one connection per
// login across all its rows, and cleanupTestCase releases them.
class TestDbRules : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each slot with a _data twin runs once per row that the twin adds. QTest calls
    // cleanupTestCase after the last slot.
    void twoClerksOnOneLine();
    void lineNeed_data();
    void lineNeed();
    void processChange_data();
    void processChange();
    void brigadeRejects_data();
    void brigadeRejects();
    void isolation_data();
    void isolation();
    void abandonedTransactionEnds();
    void acceptedRecordStays_data();
    void acceptedRecordStays();
    void acceptanceMeetsMaterialChange_data();
    void acceptanceMeetsMaterialChange();
    void rights_data();
    void rights();
    void cleanupTestCase();

private:
    // One database for the table of rights: every write is rolled back.
    std::unique_ptr<TestDatabase> m_rightsDb;
    // Connections that rights opens on first use of a login and reuses for that login's later
    // rows.
    std::map<QString, std::unique_ptr<db::Connection>> m_logins;
    // Maps braced names such as {open} to ids. Filled once, together with m_rightsDb, then
    // substituted into every row's statement.
    std::map<QString, QString> m_ids; // placeholders of the rights' statements
};

// Two clerks save 15 each on a line that needs 19: one fits and the other must be refused, even
// while the first is still uncommitted.
void TestDbRules::twoClerksOnOneLine()
{
    TestDatabase db(TestDatabase::From::Demo);
    // Precondition on the demo plant; every number below rests on it.
    QCOMPARE(stillNeeded(db, kLine), QStringLiteral("19"));
    // The same statement for both clerks, at the last operation, so each record counts as made.
    const QString save = editorInsert(db, kLine, operationOf(db, kLine, true), "15");
    auto first = db.connectAs(QStringLiteral("clerk"));
    auto second = db.connectAs(QStringLiteral("clerk"));

    // The first clerk's save is under way (the record and its hours are one transaction) when
    // the second one saves on the same line: the second waits for the line, then counts it.
    const auto secondSave = secondWaitsForFirst(db, *first, save, *second, save);
    // secondWaitsForFirst gives no outcome when the second did not block on the first. Otherwise
    // it gives the second's outcome after the first ends.
    QVERIFY2(secondSave, "the second save did not wait for the line");
    QVERIFY(!secondSave->ran);
    QCOMPARE(secondSave->text, kNeed);
    // 19 − 15 = 4: only the first clerk's record was made.
    QCOMPARE(stillNeeded(db, kLine), QStringLiteral("4"));
}

// Each "before" entry is "operation quantity rejects", saved in order before the clerk's save.
void TestDbRules::lineNeed_data()
{
    // Records on the line before the clerk's save (operation "last" or "first" of the process,
    // quantity, rejects), then what the clerk saves: a new record ("insert" operation quantity
    // rejects), the first record changed ("update" with the editor's columns; {last} and {first}
    // stand for the operations), or the first record deleted; and the refusal, empty when the
    // save goes through. The line still needs 19 of its 40.
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("save");
    QTest::addColumn<QString>("refusal");

    const QString quantities
        = QStringLiteral("Количество изделий и брак записи журнала — числа от 0 и больше");
    const QString rejectsAbove = QStringLiteral("Брак не может быть больше количества изделий!");
    // 19 at the last operation leaves 0 still needed, which is allowed.
    QTest::newRow("the whole need") << QStringList() << "insert last 19 0" << QString();
    QTest::newRow("one above the need") << QStringList() << "insert last 20 0" << kNeed;
    // Even 0.000001 over the need is refused, so the bound must not be rounded to whole pieces.
    QTest::newRow("a fraction above") << QStringList() << "insert last 19.000001 0" << kNeed;
    // A step makes nothing, yet its quantity is still bounded by the need.
    QTest::newRow("an earlier operation is bounded too")
        << QStringList() << "insert first 20 0" << kNeed;
    // Two 15s at the first operation make nothing, so 19 at the last operation still fits.
    QTest::newRow("earlier operations make nothing")
        << QStringList {"first 15 0", "first 15 0"} << "insert last 19 0" << QString();
    // 15 made with 5 rejects count as 10, and 10 + 9 = 19 fits. The next row's 10 gives 20 and is
    // refused.
    QTest::newRow("rejects are not made") << QStringList {"last 15 5"} << "insert last 9 0"
                                          << QString();
    QTest::newRow("rejects are not made, the rest is")
        << QStringList {"last 15 5"} << "insert last 10 0" << kNeed;
    // The changed record's old 15 is not counted against its new 19, so 19 ≤ 19.
    QTest::newRow("a change counts the others, not the record")
        << QStringList {"last 15 0"} << "update kol_vo=19" << QString();
    // With the other record's 2, changing 15 to 18 gives 20 > 19.
    QTest::newRow("a change above the need")
        << QStringList {"last 15 0", "last 2 0"} << "update kol_vo=18" << kNeed;
    // 15 − 10 + 14 = 19 before; with rejects at 0 it becomes 15 + 14 = 29 > 19.
    QTest::newRow("rejects lowered beyond the need")
        << QStringList {"last 15 10", "last 14 0"} << "update brak=0" << kNeed;
    // 15 − 5 + 9 = 19 fits exactly.
    QTest::newRow("rejects lowered within the need")
        << QStringList {"last 15 10", "last 9 0"} << "update brak=5" << QString();
    // The step's 15 starts counting next to the 19 already made: 34 > 19.
    QTest::newRow("a step that becomes the last operation")
        << QStringList {"first 15 0", "last 19 0"} << "update o_id={last}" << kNeed;
    // Only the 4 of the second record stays made.
    QTest::newRow("the last operation becomes a step")
        << QStringList {"last 15 0", "last 4 0"} << "update o_id={first}" << QString();
    // Rejects below 0, a quantity below 0 or unknown rejects all share the quantities refusal.
    QTest::newRow("negative rejects") << QStringList() << "insert last 19 -1" << quantities;
    QTest::newRow("rejects made negative")
        << QStringList {"last 19 0"} << "update brak=-5" << quantities;
    QTest::newRow("negative quantity") << QStringList() << "insert first -5 0" << quantities;
    QTest::newRow("rejects made unknown")
        << QStringList {"last 15 10"} << "update brak=null" << quantities;
    // 6 rejects of 5 pieces is refused by its own rule, not by the need.
    QTest::newRow("more rejects than pieces") << QStringList() << "insert last 5 6" << rejectsAbove;
    // A deletion only lowers what is made.
    QTest::newRow("a record deleted") << QStringList {"last 19 0"} << "delete" << QString();
    // Hours as the editor takes them, whatever client writes them.
    const QString hours = QStringLiteral("Время работы не может быть больше 24 часов! Поле "
                                         "«Время» принимает целое число часов от 0 до 24.");
    // 24 hours are allowed; 25 or −1 are refused with the hours text.
    QTest::newRow("a day's hours") << QStringList {"last 15 0"} << "update time=24" << QString();
    QTest::newRow("more hours than a day")
        << QStringList {"last 15 0"} << "update time=25" << hours;
    QTest::newRow("negative hours") << QStringList {"last 15 0"} << "update time=-1" << hours;
}

void TestDbRules::lineNeed()
{
    QFETCH(QStringList, before);
    QFETCH(QString, save);
    QFETCH(QString, refusal);
    TestDatabase db(TestDatabase::From::Demo);
    auto clerk = db.connectAs(QStringLiteral("clerk"));
    // "last" picks the line's last operation; any other word picks the first.
    const auto op = [&](const QString &which) {
        return operationOf(db, kLine, which == QLatin1String("last"));
    };
    // Id of the first "before" record, which update and delete rows target. Every update or delete
    // row lists at least one record before.
    QString firstId;
    for (const QString &r : before) {
        const QStringList f = r.split(u' ');
        // Set-up records go through the clerk, as the editor would save them. Their ids come from
        // "returning id".
        db::Command ins(clerk.get());
        ins.setText(editorInsert(db, kLine, op(f[0]), f[1], f[2].toInt()));
        const QString id = ins.executeScalar().toString();
        if (firstId.isEmpty())
            firstId = id;
    }
    // Captured after the set-up so that a refused save can be shown to have left the need and
    // every record as they were.
    const QString need = stillNeeded(db, kLine);
    const QString rows = db.scalar("select string_agg(row(s.*)::text, ';' order by s.id) from "
                                   "accounts_dep.smena s");

    // Split on spaces: "insert last 19 0" gives operation, quantity and rejects; "update
    // kol_vo=19" gives one assignment, which therefore must hold no space.
    const QStringList s = save.split(u' ');
    QString sql;
    if (s[0] == QLatin1String("insert"))
        sql = editorInsert(db, kLine, op(s[1]), s[2], s[3].toInt());
    else if (s[0] == QLatin1String("delete"))
        sql = QStringLiteral("delete from accounts_dep.smena where id=%1").arg(firstId);
    else
        sql = QStringLiteral("update accounts_dep.SMENA set %1, vvod='10.12.2026' where id=%2")
                  .arg(QString(s[1])
                           .replace(QLatin1String("{last}"), op(QStringLiteral("last")))
                           .replace(QLatin1String("{first}"), op(QStringLiteral("first"))),
                       firstId);
    const Outcome o = attempt(*clerk, sql);
    // Running must match an empty refusal. On a mismatch the database's text is shown.
    QVERIFY2(o.ran == refusal.isEmpty(), qPrintable(o.text));
    if (!refusal.isEmpty()) {
        QCOMPARE(o.text, refusal);
        QCOMPARE(stillNeeded(db, kLine), need);
        QCOMPARE(db.scalar("select string_agg(row(s.*)::text, ';' order by s.id) from "
                           "accounts_dep.smena s"),
                 rows);
    }
    // Whatever went through, the line is not made beyond its need.
    QVERIFY2(stillNeeded(db, kLine).toInt() >= 0, qPrintable(stillNeeded(db, kLine)));
}

// The added operation sits right after the last one, so records there are steps and make nothing.
// Example: two 15s save fine; once the added operation stops following them, 15 + 15 = 30 > 19 and
// the change must be refused.
void TestDbRules::processChange_data()
{
    // Records on the line at the process's last operation, saved while an operation added after
    // it made it a step; then a change of the process; and whether it goes through. The line
    // still needs 19 of its 40, and its records at the last operation made the other 21.
    QTest::addColumn<QStringList>("quantities");
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("allowed");

    // Two records of 15, which together exceed the 19 still needed once they count again.
    const QStringList twice {"15", "15"};
    // Without the added operation, the old last operation is last again: 30 > 19.
    QTest::newRow("the added operation removed")
        << twice << "delete from mnf_operation.operation where id={added}" << false;
    // Orderby 0 puts the added operation before the step, so the step is last again.
    QTest::newRow("the added operation moved first")
        << twice << "update mnf_operation.operation set orderby=0 where id={added}" << false;
    QTest::newRow("the added operation moved to another process")
        << twice
        << "update mnf_operation.operation set id_proc_tech=(select min(id) from "
           "mnf_proc_tech.proc_tech where id <> {process}) where id={added}"
        << false;
    // Orderby 100 puts the step after the added operation, making it the line's last again.
    QTest::newRow("the step moved after the added operation")
        << twice << "update mnf_operation.operation set orderby=100 where id={last}" << false;
    QTest::newRow("the step moved to another process")
        << twice
        << "update mnf_operation.operation set id_proc_tech=(select min(id) from "
           "mnf_proc_tech.proc_tech where id <> {process}) where id={last}"
        << false;
    // 15 + 4 = 19 fits when the records count again.
    QTest::newRow("removed within the need")
        << QStringList {"15", "4"} << "delete from mnf_operation.operation where id={added}"
        << true;
    // A price change leaves every count as it was.
    QTest::newRow("a price changed")
        << twice << "update mnf_operation.operation set price=9 where id={last}" << true;
    // Orderby 200 keeps the step a step.
    QTest::newRow("another operation added at the end")
        << twice
        << "insert into mnf_operation.operation (id_type, id_state, price, id_inventory_items, "
           "id_proc_tech, orderby) select id_type, id_state, 1, id_inventory_items, "
           "id_proc_tech, 200 from mnf_operation.operation where id={added}"
        << true;
}

void TestDbRules::processChange()
{
    QFETCH(QStringList, quantities);
    QFETCH(QString, change);
    QFETCH(bool, allowed);
    TestDatabase db(TestDatabase::From::Demo);
    auto clerk = db.connectAs(QStringLiteral("clerk"));
    // The line's last operation before one is added after it.
    const QString last = operationOf(db, kLine, true);
    // The process of that operation, for {process} and for rows that move an operation to another
    // process.
    const QString process
        = db.scalar("select id_proc_tech from mnf_operation.operation where id = " + last);
    // Copies the last operation with orderby + 1, so the copy follows it and turns it into a step.
    // The clerk may add operations.
    db::Command add(clerk.get());
    add.setText(QStringLiteral(
                    "insert into mnf_operation.operation (id_type, id_state, price, "
                    "id_inventory_items, id_proc_tech, orderby) select id_type, id_state, 1, "
                    "id_inventory_items, id_proc_tech, orderby + 1 from mnf_operation.operation "
                    "where id = %1 returning id")
                    .arg(last));
    const QString added = add.executeScalar().toString();
    // Both saves must go through, since steps make nothing.
    for (const QString &q : quantities)
        QVERIFY2(attempt(*clerk, editorInsert(db, kLine, last, q)).ran, qPrintable(q));
    // The need after the saves, which a refused change must leave unchanged.
    const QString need = stillNeeded(db, kLine);

    // The change as the owner: an operation's process is no entry login's to change, and the
    // rule holds for whoever may.
    auto owner = db.connectAs(QString());
    // Fills the placeholders of the row's statement with the ids found above.
    const Outcome o = attempt(*owner, QString(change)
                                          .replace(QLatin1String("{added}"), added)
                                          .replace(QLatin1String("{last}"), last)
                                          .replace(QLatin1String("{process}"), process));
    QVERIFY2(o.ran == allowed, qPrintable(o.text));
    if (!allowed) {
        QCOMPARE(o.text, kNeed);
        QCOMPARE(stillNeeded(db, kLine), need);
    }
    // Whether or not it went through, the line is never over-made.
    QVERIFY2(stillNeeded(db, kLine).toInt() >= 0, qPrintable(stillNeeded(db, kLine)));
}

// A division never leaves a part with more rejects than pieces: the members take more whole
// rejects where the worker's rest would, and a record whose whole rejects cannot be shared so
// is refused and stays as it was.
void TestDbRules::brigadeRejects_data()
{
    // Pieces as text, so fractions such as 2.5 reach the insert unchanged.
    QTest::addColumn<QString>("pieces");
    QTest::addColumn<int>("rejects");
    QTest::addColumn<QList<int>>("members");
    QTest::addColumn<QString>("parts"); // worker:pieces:rejects, empty when refused
    // 4 pieces between 2 gives 2 each. 1 reject: floor 0 each, and worker 5 keeps the rest of 1.
    QTest::newRow("rest keeps the odd reject") << "4" << 1 << QList<int> {24}
                                               << "5:2.00:1,24:2.00:0";
    // 2.5 between 2 gives 1.25 each; 2 rejects give 1 each.
    QTest::newRow("shares as the floor") << "2.5" << 2 << QList<int> {24} << "5:1.25:1,24:1.25:1";
    // 3 between 3 gives 1 each. Rejects floor 0, rest 2: the worker taking 2 would exceed 1 piece,
    // so each member takes one more.
    QTest::newRow("members take one more") << "3" << 2 << QList<int> {24, 25}
                                           << "5:1.00:0,24:1.00:1,25:1.00:1";
    // 7 between 3 gives 2.33. Rejects floor 1, rest 2: the worker at 3 would exceed 2.33, so the
    // members take 2 each.
    QTest::newRow("members take two more") << "7" << 5 << QList<int> {24, 25}
                                           << "5:2.33:1,24:2.33:2,25:2.33:2";
    // 2 between 3 gives 0.67; whoever holds a reject would have more rejects than pieces.
    QTest::newRow("cannot be shared") << "2" << 2 << QList<int> {24, 25} << QString();
}

void TestDbRules::brigadeRejects()
{
    QFETCH(QString, pieces);
    QFETCH(int, rejects);
    QFETCH(QList<int>, members);
    QFETCH(QString, parts);
    TestDatabase db(TestDatabase::From::Demo);
    auto clerk = db.connectAs(QStringLiteral("clerk"));
    db::Command ins(clerk.get());
    // A record at the line's first operation with the row's pieces and rejects.
    ins.setText(editorInsert(db, kLine, operationOf(db, kLine, false), pieces, rejects));
    const QString id = ins.executeScalar().toString();
    // Members are added by the owner directly, one brigade row each.
    for (int m : members)
        db.exec(QStringLiteral("insert into accounts_dep.person_temp(id_smena, id_person) "
                               "values (%1, %2)")
                    .arg(id)
                    .arg(m));
    // Taken after the brigade rows exist, so a refusal is compared with the record as it was
    // offered for division.
    const QString before = recordState(db, id.toInt());
    // The division runs as the clerk, as entry logins do.
    const Outcome o =
        attempt(*clerk, QStringLiteral("select accounts_dep.divide_between_person(%1)").arg(id));
    QVERIFY2(o.ran == !parts.isEmpty(), qPrintable(o.text));
    if (parts.isEmpty()) {
        // The count includes the record's own worker: members + 1.
        QCOMPARE(o.text, QStringLiteral("Запись журнала № %1 не разделить между %2 работниками: у "
                                        "кого-то брака было бы больше, чем изделий")
                             .arg(id)
                             .arg(members.size() + 1));
        // A refused division leaves the record, its materials and the record count untouched.
        QCOMPARE(recordState(db, id.toInt()), before);
        return;
    }
    // Parts are the divided record and the records it adds, read as those with ids from the
    // record's own up. kol_vo is shown to 2 decimals.
    QCOMPARE(db.scalar(QStringLiteral("select string_agg(w_id || ':' || kol_vo::numeric(10, 2) "
                                      "|| ':' || brak, ',' order by w_id) from accounts_dep.smena "
                                      "where id >= %1")
                           .arg(id)),
             parts);
    // What was entered is what the parts add up to.
    QCOMPARE(db.scalar(QStringLiteral("select sum(kol_vo)::numeric(10, 6) || ':' || sum(brak) "
                                      "from accounts_dep.smena where id >= %1")
                           .arg(id)),
             QStringLiteral("%1:%2").arg(QString::number(pieces.toDouble(), 'f', 6)).arg(rejects));
}

// Three levels times five races, plus a row that sets the level through the login's default.
void TestDbRules::isolation_data()
{
    // The isolation level of the later writer (its transaction began, and read, before the first
    // writer's change committed), and what the two do.
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("race");

    for (const char *level : {"read committed", "repeatable read", "serializable"}) {
        // Each race pairs a first clerk's committed write with a later writer whose snapshot
        // predates it.
        for (const char *race : {"two saves", "a save waits for a save", "acceptance and materials",
                                 "a process change after a save",
                                 "a save after a process change"})
            QTest::addRow("%s: %s", level, race) << QString::fromLatin1(level)
                                                 << QString::fromLatin1(race);
    }
    // A login may make any level its default for every session.
    QTest::newRow("the login's default: two saves") << QString() << "two saves";
}

void TestDbRules::isolation()
{
    QFETCH(QString, level);
    QFETCH(QString, race);
    TestDatabase db(TestDatabase::From::Demo);
    // An empty level makes repeatable read the clerk's default in this database only. New sessions
    // from connectAs then get it without asking.
    if (level.isEmpty())
        db.exec(QStringLiteral("alter role clerk in database \"%1\" set "
                               "default_transaction_isolation = 'repeatable read'")
                    .arg(db.name()));
    // Acceptance is the checker's mode; every other race has a clerk as the later writer.
    const QString login = race == QLatin1String("acceptance and materials")
        ? QStringLiteral("checker")
        : QStringLiteral("clerk");
    // connectAt opens the later writer at the row's level.
    auto later = level.isEmpty() ? db.connectAs(login) : connectAt(db, login, level);
    auto first = db.connectAs(QStringLiteral("clerk"));
    const QString last = operationOf(db, kLine, true);

    if (race == QLatin1String("two saves") || race == QLatin1String("a save waits for a save")) {
        const QString save = editorInsert(db, kLine, last, "15");
        // The later writer starts its transaction and snapshot before the first writes, so it
        // cannot see that write.
        beginWithSnapshot(*later);
        Outcome o;
        // The first save commits at once; the later one then saves on a snapshot that lacks it.
        if (race == QLatin1String("two saves")) {
            QVERIFY(attempt(*first, save).ran);
            o = attempt(*later, save);
        } else {
            // Here the first save is still open. The later save must block on it, and its outcome
            // is taken after the commit.
            first->beginTransaction();
            QVERIFY(attempt(*first, save).ran);
            OtherSession other(db, *later, save);
            QVERIFY2(other.waited(), "the later save did not wait for the line");
            first->commit();
            o = other.join();
        }
        later->rollback();
        // Whichever way the later writer fails, only the first 15 is made: 19 − 15 = 4.
        QVERIFY2(refusedAs(o, kNeed), qPrintable(o.state + u' ' + o.text));
        QCOMPARE(stillNeeded(db, kLine), QStringLiteral("4"));
    } else if (race == QLatin1String("acceptance and materials")) {
        // An open record with exactly one material row, so the deletion leaves it with none.
        const QString id = db.scalar(
            "select min(s.id) from accounts_dep.smena s where s.ok = 'no' and "
            "(select count(*) from accounts_dep.smena_gds_use u where u.id_smena = s.id) = 1");
        beginWithSnapshot(*later);
        // The first writer removes the material rows and commits before the acceptance.
        QVERIFY(attempt(*first,
                        "delete from accounts_dep.smena_gds_use where id_smena = " + id)
                    .ran);
        const Outcome o
            = attempt(*later, "select accounts_dep.smena__accept_row_hwo(" + id + ")");
        // Committing a success lets the check below catch a record accepted with no materials.
        if (o.ran)
            later->commit();
        else
            later->rollback();
        QVERIFY2(refusedAs(o, kNoMaterials), qPrintable(o.state + u' ' + o.text));
        // The record stays open whether the acceptance was refused or failed to serialize.
        QCOMPARE(db.scalar("select ok from accounts_dep.smena where id = " + id),
                 QStringLiteral("no"));
    } else {
        // The line's last operation is a step while an operation added after it stands: records
        // there make nothing yet, and each one alone fits the line.
        QVERIFY(attempt(*first,
                        "insert into mnf_operation.operation (id_type, id_state, price, "
                        "id_inventory_items, id_proc_tech, orderby) select id_type, id_state, 1, "
                        "id_inventory_items, id_proc_tech, 1000 from mnf_operation.operation "
                        "where id = " + last)
                    .ran);
        // Identifies the added operation by its orderby of 1000.
        const QString removeAdded = QStringLiteral(
            "delete from mnf_operation.operation where orderby = 1000");
        const QString save = editorInsert(db, kLine, last, "15");
        // The first 15 at the now-step operation makes nothing.
        QVERIFY(attempt(*first, save).ran);
        beginWithSnapshot(*later);
        // Either side alone would fit the line: 21 made, and 15 more, or 15 and 15 at a step.
        Outcome o;
        // Together: 21 + 15 + 15 = 51 of 40 once the step is last again, so the later writer must
        // fail.
        if (race == QLatin1String("a process change after a save")) {
            QVERIFY(attempt(*first, save).ran);
            o = attempt(*later, removeAdded);
        } else {
            QVERIFY(attempt(*first, removeAdded).ran);
            o = attempt(*later, save);
        }
        later->rollback();
        // The later writer must be refused or fail to serialize, and the line must stay within its
        // need.
        QVERIFY2(refusedAs(o, kNeed), qPrintable(o.state + u' ' + o.text));
        QVERIFY2(stillNeeded(db, kLine).toInt() >= 0, qPrintable(stillNeeded(db, kLine)));
    }
}

void TestDbRules::abandonedTransactionEnds()
{
    TestDatabase db(TestDatabase::From::Demo);
    // Every login of the office has the limits, as a session of its own sees them.
    for (const auto &[login, modes] : kLogins) {
        Q_UNUSED(modes);
        auto c = db.connectAs(login);
        db::Command show(c.get());
        // Each limit must be set: a value of 0 turns that PostgreSQL timeout off.
        for (const char *setting :
             {"idle_in_transaction_session_timeout", "lock_timeout", "statement_timeout"}) {
            show.setText(QStringLiteral("select current_setting('%1')").arg(setting));
            const QString value = show.executeScalar().toString();
            QVERIFY2(value != QLatin1String("0"), qPrintable(login + u' ' + setting));
        }
    }
    // A clerk's save left open (his program gone, his psql forgotten) while another clerk saves
    // on the same line: the other waits only until the server ends the idle transaction. Here
    // the limit is a second, for this database only.
    db.exec(QStringLiteral("alter role clerk in database \"%1\" set "
                           "idle_in_transaction_session_timeout = '1s'")
                .arg(db.name()));
    auto gone = db.connectAs(QStringLiteral("clerk"));
    auto other = db.connectAs(QStringLiteral("clerk"));
    const QString save = editorInsert(db, kLine, operationOf(db, kLine, true), "15");
    // The forgotten save stays uncommitted and holds what the other save must wait for.
    gone->beginTransaction();
    QVERIFY(attempt(*gone, save).ran);
    // Blocks until the server ends the idle session after a second, then goes through.
    const Outcome o = attempt(*other, save);
    QVERIFY2(o.ran, qPrintable(o.text));
    // Only the other's 15 counts; the ended session's insert is gone.
    QCOMPARE(stillNeeded(db, kLine), QStringLiteral("4"));
    // The ended session answers nothing more.
    QVERIFY(!attempt(*gone, "select 1").ran);
    // Clears the local transaction state of the dead connection.
    gone->rollback();
}

void TestDbRules::acceptedRecordStays_data()
{
    // Who asks (empty: the database's owner), what, and the refusal (%1: the record).
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("refusal");

    const QString changed = QStringLiteral("Запись журнала № %1 уже принята: изменить её нельзя");
    const QString deleted = QStringLiteral("Запись журнала № %1 уже принята: удалить её нельзя");
    const QString materials
        = QStringLiteral("Запись журнала № %1 уже принята: изменить её расход ТМЦ нельзя");
    const QString editorUpdate = QStringLiteral(
        "update accounts_dep.SMENA set w_id=5, i_id=203, o_id=17, cena=3.5, kol_vo=3, brak=0, "
        "data=to_date('10.12.2026', 'DD.MM.YYYY'), smena=1, color=7035, time=8, "
        "vvod='10.12.2026', prize=0, f_gds_qty_use=0, id_gds_use=203, id_cons_use=0 where id=%1");
    // The five writes are repeated for a clerk, the login with every mode, and the owner.
    for (const QString &login : {QStringLiteral("clerk"), QStringLiteral("wvk"), QString()}) {
        const QString who = login.isEmpty() ? QStringLiteral("owner") : login;
        QTest::addRow("%s: the editor's update", qPrintable(who))
            << login << editorUpdate << changed;
        QTest::addRow("%s: delete", qPrintable(who))
            << login << "delete from accounts_dep.smena where id=%1" << deleted;
        QTest::addRow("%s: material row deleted", qPrintable(who))
            << login << "delete from accounts_dep.smena_gds_use where id_smena=%1" << materials;
        QTest::addRow("%s: material row added", qPrintable(who))
            << login
            << "insert into accounts_dep.smena_gds_use (id_smena, id_gds_use, f_qty_use) "
               "values (%1, 501, 1)"
            << materials;
        QTest::addRow("%s: divided between a brigade", qPrintable(who))
            << login
            << "insert into accounts_dep.person_temp(id_smena, id_person) values(%1,'9'); "
               "select accounts_dep.divide_between_person(%1)"
            << "Запись журнала № %1 уже принята: разделить её нельзя";
    }
    // Material rows are never changed in place by a login (no right to): the owner may, and
    // the rule holds for it, also for a row moved between records.
    QTest::newRow("owner: material row changed")
        << QString() << "update accounts_dep.smena_gds_use set f_qty_use = 0 where id_smena=%1"
        << materials;
    // The owner moves the record's material row onto an open record.
    QTest::newRow("owner: material row moved off it")
        << QString()
        << "update accounts_dep.smena_gds_use set id_smena = (select min(id) from "
           "accounts_dep.smena where ok = 'no') where id_smena=%1"
        << materials;
    // The owner moves an open record's material row onto the accepted one.
    QTest::newRow("owner: material row moved onto it")
        << QString()
        << "update accounts_dep.smena_gds_use set id_smena = %1 where id = (select min(u.id) "
           "from accounts_dep.smena_gds_use u join accounts_dep.smena s on s.id = u.id_smena "
           "where s.ok = 'no')"
        << materials;
    // Writing the mark back is itself a change of an accepted record.
    QTest::newRow("owner: made not accepted")
        << QString() << "update accounts_dep.smena set ok='no' where id=%1" << changed;
}

void TestDbRules::acceptedRecordStays()
{
    QFETCH(QString, login);
    QFETCH(QString, sql);
    QFETCH(QString, refusal);
    TestDatabase db(TestDatabase::From::Demo);
    // An accepted record with one material row.
    const QString id = db.scalar(
        "select min(s.id) from accounts_dep.smena s where s.ok = 'ok' and "
        "(select count(*) from accounts_dep.smena_gds_use u where u.id_smena = s.id) = 1");
    // The demo plant must hold such a record.
    QVERIFY(!id.isEmpty());
    const QString before = recordState(db, id.toInt());

    db::Connection c;
    // Opened directly with the login's demo password; an empty login connects as the owner.
    c.open(login.isEmpty() ? db.connectionString() : db.connectionString(login, demoPassword(login)));
    // Every %1 in the statement becomes the record's id.
    const Outcome o = attempt(c, sql.arg(id));
    QVERIFY2(!o.ran, "an accepted record was changed");
    QCOMPARE(o.text, refusal.arg(id));
    QCOMPARE(recordState(db, id.toInt()), before);
}

void TestDbRules::acceptanceMeetsMaterialChange_data()
{
    QTest::addColumn<bool>("acceptanceFirst");
    QTest::newRow("the material row goes first") << false;
    QTest::newRow("acceptance comes first") << true;
}

void TestDbRules::acceptanceMeetsMaterialChange()
{
    QFETCH(bool, acceptanceFirst);
    TestDatabase db(TestDatabase::From::Demo);
    // An open record with one material row, which a clerk deletes while the record is accepted.
    const QString id = db.scalar(
        "select min(s.id) from accounts_dep.smena s where s.ok = 'no' and "
        "(select count(*) from accounts_dep.smena_gds_use u where u.id_smena = s.id) = 1");
    QVERIFY(!id.isEmpty());
    auto clerk = db.connectAs(QStringLiteral("clerk"));
    auto checker = db.connectAs(QStringLiteral("checker"));
    const QString accept = QStringLiteral("select accounts_dep.smena__accept_row_hwo(%1)").arg(id);
    const QString remove
        = QStringLiteral("delete from accounts_dep.smena_gds_use where id_smena = %1").arg(id);

    // The first one runs and holds its transaction; the second must block on it.
    const auto later = acceptanceFirst
        ? secondWaitsForFirst(db, *checker, accept, *clerk, remove)
        : secondWaitsForFirst(db, *clerk, remove, *checker, accept);
    QVERIFY2(later, "the second change did not wait for the first");
    QVERIFY(!later->ran);
    // The delete meets the accepted-record rule; or the acceptance finds no material rows.
    QCOMPARE(later->text,
             acceptanceFirst
                 ? QStringLiteral("Запись журнала № %1 уже принята: изменить её расход ТМЦ нельзя")
                       .arg(id)
                 : kNoMaterials);
    // Either accepted with its row kept ("ok 1"), or still open with none ("no 0").
    QCOMPARE(db.scalar(QStringLiteral("select ok || ' ' || (select count(*) from "
                                      "accounts_dep.smena_gds_use u where u.id_smena = s.id) "
                                      "from accounts_dep.smena s where s.id = %1")
                           .arg(id)),
             acceptanceFirst ? QStringLiteral("ok 1") : QStringLiteral("no 0"));
}

void TestDbRules::rights_data()
{
    // Every write the program makes (its statements with values of the demo plant; ids in
    // braces are rows made for the purpose), and the access modes that offer it.
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("sql");
    // Empty when it goes through; otherwise why not: the login's rights (42501) or a rule of
    // the database (its exception, P0001), so that neither stands in for the other.
    QTest::addColumn<QString>("refusal");

    // Each write: its name, then the statement and the modes that offer it. Rule marks writes a
    // mode offers that a database rule still refuses.
    const QList<std::pair<QString, std::pair<QString, int>>> writes {
        {"record added",
         {"insert into accounts_dep.SMENA(w_id, i_id, o_id, cena, kol_vo, brak, data, smena, "
          "color, time, vvod,ok, prize, id_doc, id_doc_item, f_gds_qty_use, id_gds_use, "
          "id_cons_use) values(5, 203, 17, 3.5, 1, 0, to_date('10.12.2026', 'DD.MM.YYYY "
          "HH24:MI:SS'), 1, 7035, 8, '10.12.2026', 'no', 0, 3, 7, 0, 203, 0) returning id",
          Entry}},
        {"record changed",
         {"update accounts_dep.SMENA set w_id=5, i_id=203, o_id=17, cena=3.5, kol_vo=1, brak=0, "
          "data=to_date('10.12.2026', 'DD.MM.YYYY'), smena=1, color=7035, time=8, "
          "vvod='10.12.2026', prize=0, f_gds_qty_use=0, id_gds_use=203, id_cons_use=0 where "
          "id={open}",
          Entry}},
        {"record deleted", {"delete from accounts_dep.smena where id={open}", Entry}},
        {"record accepted", {"select accounts_dep.smena__accept_row_hwo({open})", Acceptance}},
        {"acceptance mark written",
         {"update accounts_dep.smena set ok='ok' where id={open}", None}},
        {"acceptance mark written as another word",
         {"update accounts_dep.smena set ok='да' where id={open}", None}},
        {"record's requisition line changed",
         {"update accounts_dep.smena set id_doc_item=6 where id={open}", None}},
        {"record added accepted",
         {"insert into accounts_dep.smena(data, smena, w_id, i_id, o_id, kol_vo, ok) values "
          "(date '2026-12-10', 1, 5, 203, 17, 1, 'ok')",
          Entry | Rule}},
        {"record added looking accepted",
         {"insert into accounts_dep.smena(data, smena, w_id, i_id, o_id, kol_vo, ok) values "
          "(date '2026-12-10', 1, 5, 203, 17, 1, 'да')",
          Entry | Rule}},
        {"rules' meeting row taken",
         {"select * from accounts_dep.rule_guard for update", None}},
        {"material row added",
         {"insert into accounts_dep.smena_gds_use (id_smena, id_gds_use, f_qty_use) values "
          "({open}, 501, 1) returning *",
          Entry}},
        {"material row changed",
         {"update accounts_dep.smena_gds_use set f_qty_use = 2 where id={material}", None}},
        {"material row deleted",
         {"delete from accounts_dep.smena_gds_use where id={material}", Entry}},
        {"brigade member added",
         {"insert into accounts_dep.person_temp(id_smena, id_person) values({open},'9')", Entry}},
        {"brigade member removed",
         {"delete from accounts_dep.person_temp where id = {member}", Entry}},
        {"brigade divided", {"select accounts_dep.divide_between_person({brigade})", Entry}},
        {"hours row added",
         {"insert into accounts_dep.h_tabel(smena, w_id, month, year, d3) values(1, 5, 1, 2027, "
          "8)",
          Entry}},
        {"hours day written", {"update accounts_dep.h_tabel set d10=8 where id={hours}", Entry}},
        {"hours row deleted", {"delete from accounts_dep.h_tabel where id={hours}", Entry}},
        {"norm added",
         {"insert into accounts_dep.norm (o_id, norma, prize, price) values (17, 1, 1, 1) "
          "returning *",
          Entry}},
        {"norm changed", {"update accounts_dep.norm set norma = 2 where id={norm}", Entry}},
        {"norm deleted", {"delete from accounts_dep.norm where id={norm}", Entry}},
        {"worker added",
         {"INSERT INTO cmn_contractor.person (s_caption, s_second_name, s_first_name, "
          "s_third_name, id_staffpos, id_department, id_role)VALUES('А Б В', 'А', 'Б', 'В', 4, "
          "4, 1)",
          Entry}},
        {"worker changed",
         {"UPDATE cmn_contractor.person set s_first_name='Б' where id={person}", Entry}},
        {"worker deleted", {"delete from cmn_contractor.person where id={person}", Entry}},
        {"department added",
         {"insert into cmn_department.department (s_caption, s_description, id_parent, type, "
          "s_type) values ('Цех', '', 0, -1, '')",
          Entry}},
        {"department changed",
         {"UPDATE cmn_department.department set s_caption='Цех' where id={department}", Entry}},
        {"department deleted",
         {"delete from cmn_department.department where id={department}", Entry}},
        {"position added",
         {"insert into hrms_staffpos.staffpos (s_caption, s_description, id_department) values "
          "('Мастер', '', 0)",
          Entry}},
        {"position changed",
         {"UPDATE hrms_staffpos.staffpos set s_caption='Мастер' where id={position}", Entry}},
        {"position deleted", {"delete from hrms_staffpos.staffpos where id={position}", Entry}},
        {"group added",
         {"insert into cmn_inventory_items.nomenclature (s_caption, id_department) values "
          "('Группа', 0)",
          Entry}},
        {"group changed",
         {"UPDATE cmn_inventory_items.nomenclature set s_caption='Группа' where id={group}",
          Entry}},
        {"group deleted", {"delete from cmn_inventory_items.nomenclature where id={group}", Entry}},
        {"item added",
         {"insert into cmn_inventory_items.inventory_items(marka, id_nom, massa)VALUES('Х' , 1, "
          "1)",
          Entry}},
        {"item changed",
         {"UPDATE cmn_inventory_items.inventory_items set marka='Х' where id={item}", Entry}},
        {"item deleted",
         {"delete from cmn_inventory_items.inventory_items where id={item}", Entry}},
        {"operation type added",
         {"insert into mnf_operation.operation_type (s_caption, s_description) values ('Резка', "
          "'')",
          Entry}},
        {"operation type changed",
         {"UPDATE mnf_operation.operation_type set s_caption='Резка' where id={type}", Entry}},
        {"operation type deleted",
         {"delete from mnf_operation.operation_type where id={type}", Entry}},
        {"process added",
         {"insert into mnf_proc_tech.proc_tech(s_caption, id_inventory_items)VALUES('ТП' ,201)",
          Entry}},
        {"process changed",
         {"UPDATE mnf_proc_tech.proc_tech set s_caption='ТП' where id={process}", Entry}},
        {"process deleted", {"delete from mnf_proc_tech.proc_tech where id={process}", Entry}},
        {"operation added",
         {"INSERT INTO mnf_operation.operation (id_type, id_state, price, id_inventory_items, "
          "id_proc_tech, orderby) VALUES (1, 1, 2.5, 201, {process}, 2)",
          Entry}},
        {"operation changed",
         {"UPDATE mnf_operation.operation set price=3 where id={operation}", Entry}},
        {"operation deleted", {"delete from mnf_operation.operation where id={operation}", Entry}},
        {"build stamped", {"update ver set d = d + 1, t = 0 where id = 1", Stamp}},
        {"decimal separator written", {"update ver set delim = ',' where id = 1", None}},
    };
    // Expected result: 42501 when the login's modes share no bit with the write's, else P0001 if
    // the write has Rule, else success. Example: a clerk adding a record marked accepted gets
    // P0001; approverone gets 42501. Writes marked None give 42501 for every login.
    for (const auto &[login, modes] : kLogins) {
        for (const auto &[name, write] : writes)
            QTest::addRow("%s: %s", qPrintable(login), qPrintable(name))
                << login << write.first
                << (!(modes & write.second)           ? QStringLiteral("42501")
                        : (write.second & Rule) != 0 ? QStringLiteral("P0001")
                                                     : QString());
    }
}

void TestDbRules::rights()
{
    QFETCH(QString, login);
    QFETCH(QString, sql);
    QFETCH(QString, refusal);
    // Only the first row builds the database and its spare rows. Every later row reuses them,
    // since each write is rolled back.
    if (!m_rightsDb) {
        m_rightsDb = std::make_unique<TestDatabase>(TestDatabase::From::Demo);
        const TestDatabase &db = *m_rightsDb;
        // Rows each write may change or delete without touching anything else.
        db.exec("insert into cmn_department.department (id, s_caption) values (900, 'Цех 9'); "
                "insert into hrms_staffpos.staffpos (id, s_caption) values (900, 'Пост'); "
                "insert into cmn_inventory_items.nomenclature (id, s_caption) values (900, 'Г'); "
                "insert into cmn_inventory_items.inventory_items (id, marka) values (900, 'М'), "
                "(901, 'М1'); "
                "insert into mnf_operation.operation_type (id, s_caption) values (900, 'Т'), "
                "(901, 'Т1'); "
                "insert into mnf_proc_tech.proc_tech (id, s_caption, id_inventory_items) values "
                "(900, 'П', 900); "
                "insert into mnf_operation.operation (id, id_type, id_state, id_inventory_items, "
                "id_proc_tech, orderby) values (900, 900, 1, 900, 900, 1); "
                "insert into accounts_dep.norm (id, o_id, norma) values (900, 900, 1); "
                "insert into cmn_contractor.person (id, s_caption) values (900, 'Н Н Н'); "
                "insert into accounts_dep.h_tabel (id, w_id, smena, month, year) values (900, 5, "
                "1, 2, 2027)");
        // Item and type 900 are named by process 900 or operation 900, so the changes and
        // deletions use 901.
        m_ids = {{"{department}", "900"}, {"{position}", "900"}, {"{group}", "900"},
                 {"{item}", "901"},       {"{type}", "901"},     {"{process}", "900"},
                 {"{operation}", "900"},  {"{norm}", "900"},     {"{person}", "900"},
                 {"{hours}", "900"}};
        // An open record with material rows (acceptance passes), one of its rows, a brigade.
        m_ids["{open}"] = db.scalar(
            "select min(s.id) from accounts_dep.smena s where s.ok = 'no' and exists (select 1 "
            "from accounts_dep.smena_gds_use u where u.id_smena = s.id)");
        // One material row of that open record.
        m_ids["{material}"] = db.scalar(
            "select min(id) from accounts_dep.smena_gds_use where id_smena = " + m_ids["{open}"]);
        // A brigade row, and the record that row belongs to, for the division.
        m_ids["{member}"] = db.scalar("select min(id) from accounts_dep.person_temp");
        m_ids["{brigade}"] = db.scalar("select min(id_smena) from accounts_dep.person_temp");
        // The demo plant must supply every placeholder.
        for (const auto &[key, value] : m_ids)
            QVERIFY2(!value.isEmpty(), qPrintable(key));
    }
    // A reference into the map, so a connection made here is kept for that login's later rows.
    std::unique_ptr<db::Connection> &c = m_logins[login];
    if (!c)
        c = m_rightsDb->connectAs(login);
    // Placeholders absent from the statement leave it as it is.
    for (const auto &[key, value] : m_ids)
        sql.replace(key, value);

    // Each write runs in its own transaction and is rolled back, whether it ran or failed.
    c->beginTransaction();
    const Outcome o = attempt(*c, sql);
    c->rollback();
    if (refusal.isEmpty()) {
        QVERIFY2(o.ran, qPrintable(o.text));
    } else {
        QVERIFY2(!o.ran, "a write the access mode does not offer went through");
        // The state must match exactly, so a rule's refusal cannot pass for a missing right, nor
        // the other way round.
        QVERIFY2(o.state == refusal, qPrintable(o.state + u' ' + o.text));
    }
}

void TestDbRules::cleanupTestCase()
{
    // The connections close before the database they are connected to is dropped.
    m_logins.clear();
    m_rightsDb.reset();
}

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestDbRules)
#include "tst_db_rules.moc"
