// Datasets and commands against the server: typed reading, parameters, typed NULLs, long and
// Cyrillic texts, and row editing of table datasets.

#include "db/connection.h"
#include "db/dataset.h"
#include "db/db_error.h"
#include "db/odbc.h"
#include "support/test_db.h"

#include <QTest>
#include <memory>

using namespace db;

// Every slot shares one test database and one connection, opened once in initTestCase, so rows
// left by one slot stay visible to the next. Each slot therefore empties or refills the tables it
// reads before relying on their contents.
class TestDbDataset : public QObject
{
    Q_OBJECT
    std::unique_ptr<testing::TestDatabase> m_db;
    // Opened only after the database's search_path is set, so unqualified names such as kinds,
    // people and note resolve to the dbtest schema.
    std::unique_ptr<Connection> m_conn;

    // Runs one statement on the shared connection and returns what Command::execute returns. The
    // tests compare that to affected row counts, for example 3 for an insert of three rows in
    // commands().
    qint64 run(const QString &sql)
    {
        Command c(m_conn.get());
        c.setText(sql);
        return c.execute();
    }
    // The kinds table holds only these rows ("(columns) values (...), ...").
    void kindsHold(const QString &rows)
    {
        // The delete comes first so that earlier slots' rows do not change the record counts and
        // sort orders the caller expects. rows is appended as is, so it must begin with the column
        // list.
        run(QStringLiteral("delete from kinds"));
        run(QStringLiteral("insert into kinds ") + rows);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Created first because the connection string opened below comes from it.
        m_db = std::make_unique<testing::TestDatabase>();
        // The template holds the program's schema; these tables live in a schema of their own
        // that the test's connection finds first.
        m_db->exec(QStringLiteral(
            "create schema dbtest;"
            "create domain dbtest.t_id as numeric(15,0);"
            "create table dbtest.kinds (id serial primary key, i int, b bigint, n0 numeric(15,0),"
            " n4 numeric(15,4), f float8, t text, v varchar(20), d date, ts timestamp,"
            " ok boolean, code dbtest.t_id);"
            "create table dbtest.ver (d int, t int, delim text);"
            "create table dbtest.people (id serial primary key, fio text not null,"
            " kol int default 5, made date default '2024-01-02');"
            "create table dbtest.log (msg text);"
            "create function dbtest.note(m text) returns int language sql as"
            " $$ insert into dbtest.log values (m) returning 1 $$;"));
        // A database-level search_path applies only to sessions started afterwards. That is why
        // the connection is opened after this statement; opened earlier, its session would not
        // look in dbtest first.
        m_db->exec(QStringLiteral("alter database %1 set search_path to dbtest, public")
                       .arg(m_db->name()));
        m_conn = std::make_unique<Connection>();
        m_conn->open(m_db->connectionString());
    }
    void cleanupTestCase()
    {
        // The connection goes first, before the TestDatabase it was opened against.
        m_conn.reset();
        m_db.reset();
    }

    // Each row gives the text as written, the SQL with '?' markers and the parameter names in
    // order. Names come back lowercased (:B gives b, :X gives x), and a repeated name appears once
    // per use. A colon becomes a marker only outside string literals, quoted identifiers,
    // comments, dollar-quoted bodies, '::' casts and array slices.
    void parameterParsing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("simple") << "select * from t where a=:a and b = :B"
                                << "select * from t where a=? and b = ?" << QStringList {"a", "b"};
        QTest::newRow("twice") << "where :x > 1 or :X < 0"
                               << "where ? > 1 or ? < 0" << QStringList {"x", "x"};
        QTest::newRow("cast kept") << "select :d::date, a::t_integer"
                                   << "select ?::date, a::t_integer" << QStringList {"d"};
        QTest::newRow("string literal") << "select ':no', 'it''s :no', :yes"
                                        << "select ':no', 'it''s :no', ?" << QStringList {"yes"};
        QTest::newRow("quoted identifier")
            << "select \":no\" from t where a=:a"
            << "select \":no\" from t where a=?" << QStringList {"a"};
        QTest::newRow("line comment") << "select 1 -- :no\n, :a"
                                      << "select 1 -- :no\n, ?" << QStringList {"a"};
        QTest::newRow("block comment") << "select /* :no /* :deep */ :no */ :a"
                                       << "select /* :no /* :deep */ :no */ ?" << QStringList {"a"};
        QTest::newRow("dollar quote") << "select $f$ :no $f$, $$ :no $$, :a"
                                      << "select $f$ :no $f$, $$ :no $$, ?" << QStringList {"a"};
        QTest::newRow("dollar tag with digits") << "select $fn1$ :no $fn1$, :a"
                                                << "select $fn1$ :no $fn1$, ?" << QStringList {"a"};
        QTest::newRow("dollar tag with underscore")
            << "select $a_1$ it's :no $q$ $a_1$, :a"
            << "select $qq$ it's :no $q$ $qq$, ?" << QStringList {"a"};
        // A tag cannot start with a digit, so $1$ opens no dollar quote and the :a after it is
        // still a parameter.
        QTest::newRow("digit is no tag") << "select $1$ :a"
                                         << "select $1$ ?" << QStringList {"a"};
        // In an E'' string a backslash escapes the quote, so the literal runs to the second quote
        // and the :no inside it is left alone.
        QTest::newRow("escape string") << "select E'\\' :no', :a"
                                       << "select E'\\' :no', ?" << QStringList {"a"};
        QTest::newRow("cyrillic name") << "where a=:дата"
                                       << "where a=?" << QStringList {"дата"};
        QTest::newRow("array slice") << "select a[1:2]"
                                     << "select a[1:2]" << QStringList {};
        // A positional $1 passes through untouched next to the named marker.
        QTest::newRow("positional dollar") << "select $1, :a"
                                           << "select $1, ?" << QStringList {"a"};
    }
    void parameterParsing()
    {
        QFETCH(QString, text);
        QFETCH(QString, sql);
        QFETCH(QStringList, names);
        const ParsedSql parsed = parseParameters(text);
        QCOMPARE(parsed.sql, sql);
        QCOMPARE(parsed.names, names);
    }

    // Names bind without regard to case: :A and :a both take the single value set as "a", giving
    // 20 + 20 = 40. "TXT" fills :Txt, and :ignored sits in a line comment, so it needs no value.
    // The list form of setSql is joined into one statement.
    void namedParametersBind()
    {
        Dataset ds(m_conn.get());
        ds.setSql(QStringList {QStringLiteral("select :A::int + :a::int as s,"),
                               QStringLiteral(" :Txt as t -- :ignored")});
        ds.params().setInteger(QStringLiteral("a"), 20);
        ds.params().setText(QStringLiteral("TXT"), QStringLiteral("Иванов's"));
        ds.open();
        QCOMPARE(ds.asInteger(QStringLiteral("s")), 40);
        QCOMPARE(ds.asString(QStringLiteral("T")), QStringLiteral("Иванов's"));

        // A marker with no value set makes open throw before anything is read, and the dataset
        // stays closed.
        Dataset missing(m_conn.get());
        missing.setSql(QStringLiteral("select :nothing"));
        try {
            missing.open();
            QFAIL("opened without its parameter");
        } catch (const DbError &e) {
            QCOMPARE(e.text(), QStringLiteral("Параметр «nothing» не задан"));
        }
        QVERIFY(!missing.isOpen());
    }

    // Shows how server types map to field types. int, bigint, numeric(15,0) and the domain over it
    // read as Integer; numeric(15,4) and float8 read as Float; boolean reads as String "1".
    // Numbers print with a decimal comma, dates as dd.MM.yyyy, and the timestamp text drops
    // milliseconds that the value keeps.
    void typedReading()
    {
        kindsHold(QStringLiteral(
            "(i, b, n0, n4, f, t, v, d, ts, ok, code) values"
            " (7, 9000000000, 123456789012345, 12.3456, 0.5, 'текст', 'вар', '2024-02-29',"
            " '2024-02-29 13:45:10.250', true, 42)"));
        Dataset ds(m_conn.get());
        ds.setSql(QStringLiteral("select k.*, 1 as id, k.i + 0.5 as half from kinds k"));
        ds.open();
        QCOMPARE(ds.recordCount(), 1);
        struct Expect
        {
            const char *name;
            FieldType type;
        };
        // k.* starts with the table's own id, so the later "1 as id" is the second column of that
        // name and is read as id_1.
        const Expect expected[] = {
            {"id", FieldType::Integer},   {"i", FieldType::Integer},  {"b", FieldType::Integer},
            {"n0", FieldType::Integer},   {"n4", FieldType::Float},   {"f", FieldType::Float},
            {"t", FieldType::String},     {"v", FieldType::String},   {"d", FieldType::Date},
            {"ts", FieldType::DateTime},  {"ok", FieldType::String},  {"code", FieldType::Integer},
            {"id_1", FieldType::Integer}, {"half", FieldType::Float},
        };
        QCOMPARE(ds.fields().size(), std::size(expected));
        for (size_t i = 0; i < std::size(expected); ++i) {
            QCOMPARE(ds.fields()[i].name, QLatin1String(expected[i].name));
            QCOMPARE(int(ds.fields()[i].type), int(expected[i].type));
        }
        // Index 4 is n4; its scale comes from numeric(15,4).
        QCOMPARE(ds.fields()[4].scale, 4);
        QCOMPARE(ds.value(QStringLiteral("b")).toLongLong(), 9000000000LL);
        QCOMPARE(ds.value(QStringLiteral("n0")).toLongLong(), 123456789012345LL);
        QCOMPARE(ds.asFloat(QStringLiteral("n4")), 12.3456);
        QCOMPARE(ds.asString(QStringLiteral("n4")), QStringLiteral("12,3456"));
        QCOMPARE(ds.asString(QStringLiteral("t")), QStringLiteral("текст"));
        QCOMPARE(ds.asDate(QStringLiteral("d")), QDate(2024, 2, 29));
        QCOMPARE(ds.asString(QStringLiteral("ts")), QStringLiteral("29.02.2024 13:45:10"));
        QCOMPARE(ds.value(QStringLiteral("ts")).toDateTime().time().msec(), 250);
        QCOMPARE(ds.asString(QStringLiteral("ok")), QStringLiteral("1"));
        QCOMPARE(ds.asInteger(QStringLiteral("code")), 42);
        QCOMPARE(ds.asInteger(QStringLiteral("id_1")), 1);
        QCOMPARE(ds.asString(QStringLiteral("half")), QStringLiteral("7,5"));
        // A text that is not a number fails with ConversionError rather than DbError.
        QVERIFY_THROWS_EXCEPTION(ConversionError, ds.asInteger(QStringLiteral("t")));
        try {
            ds.value(QStringLiteral("nope"));
            QFAIL("no error for a missing field");
        } catch (const DbError &e) {
            QCOMPARE(e.text(), QStringLiteral("Поле «nope» не найдено"));
        }
        // After close every read throws DbError, with the closed-dataset text rather than a
        // missing-field one.
        ds.close();
        try {
            ds.value(QStringLiteral("i"));
            QFAIL("no error for a closed dataset");
        } catch (const DbError &e) {
            QCOMPARE(e.text(), QStringLiteral("Набор данных закрыт"));
        }
    }

    // Reads by column index give what reads by name give, row by row (a row of nulls too), for
    // every type; while a row is edited they read the edited values.
    void readsByColumn()
    {
        // The statement is only set here; it runs at open, so it sees the rows that kindsHold
        // inserts in between.
        Dataset ds(m_conn.get());
        ds.setSql(QStringLiteral("select k.*, k.i + 0.5 as half from kinds k order by k.id"));
        kindsHold(QStringLiteral(
            "(i, b, n0, n4, f, t, v, d, ts, ok, code) values"
            " (7, 9000000000, 123456789012345, 12.3456, 0.5, '12,5', 'вар', '2024-02-29',"
            " '2024-02-29 13:45:10.250', true, 42), (null, null, null, null, null, null, null,"
            " null, null, null, null)"));
        ds.open();
        QCOMPARE(ds.recordCount(), 2);
        struct Expect
        {
            const char *name;
            // Columns with -1 are only read as text. t holds the text '12,5', which reads as the
            // number 12.5 through the decimal comma; it is kept out of the asInteger check below.
            double number; // -1: not a number
            const char *text;
        };
        const Expect expected[] = {
            {"i", 7, "7"},
            {"b", 9000000000.0, "9000000000"},
            {"n0", 123456789012345.0, "123456789012345"},
            {"n4", 12.3456, "12,3456"},
            {"f", 0.5, "0,5"},
            {"t", 12.5, "12,5"},
            {"v", -1, "вар"},
            {"d", -1, "29.02.2024"},
            {"ok", -1, "1"},
            {"code", 42, "42"},
            {"half", 7.5, "7,5"},
        };
        // Each column is checked on both rows in turn: first the filled row, then the all-NULL
        // row. On the NULL row every reader gives its empty value: an empty string, 0 or 0.0.
        for (const Expect &e : expected) {
            const QString name = QLatin1String(e.name);
            const int c = ds.column(name);
            QCOMPARE(c, ds.fieldIndex(name));
            ds.first();
            QVERIFY(!ds.isNull(c));
            QCOMPARE(ds.asString(c), QString::fromUtf8(e.text));
            if (e.number >= 0) {
                QCOMPARE(ds.asFloat(c), e.number);
                // floatAt takes a zero-based row number and reads it directly; row 0 is the first
                // row.
                QCOMPARE(ds.floatAt(0, c), e.number);
                if (name != QLatin1String("t"))
                    QCOMPARE(ds.asInteger(c), qRound64(e.number));
            }
            ds.next(); // the row of nulls
            QVERIFY(ds.isNull(c));
            QCOMPARE(ds.asString(c), QString());
            QCOMPARE(ds.asInteger(c), 0);
            QCOMPARE(ds.asFloat(c), 0.0);
            QCOMPARE(ds.floatAt(1, c), 0.0);
        }
        ds.first();
        const int n4 = ds.column(QStringLiteral("n4"));
        // asDecimal keeps the exact digits; its text uses the decimal comma, yet it equals the
        // value parsed from the dot form.
        QCOMPARE(ds.asDecimal(n4).text(), QStringLiteral("12,3456"));
        QCOMPARE(ds.asDecimal(ds.column(QStringLiteral("i"))).text(), QStringLiteral("7"));
        QVERIFY(ds.asDecimal(n4) == db::Decimal::parse(QStringLiteral("12.3456")));
        // Only rows 0 and 1 exist, so row 5 reads as 0.0 instead of throwing.
        QCOMPARE(ds.floatAt(5, n4), 0.0); // no such row
        QVERIFY_THROWS_EXCEPTION(DbError, ds.column(QStringLiteral("nope")));
        // An index equal to the number of fields is one past the last column and throws.
        QVERIFY_THROWS_EXCEPTION(DbError, ds.asInteger(int(ds.fields().size())));
        ds.close();
        QVERIFY_THROWS_EXCEPTION(DbError, ds.asInteger(0));

        // A table dataset can be edited. While a row is in edit, reads by column show the edit
        // buffer: "2,25" is parsed through the decimal comma into 2.25, and a null QVariant makes
        // t NULL. cancel brings back the stored 0.5 and '12,5'.
        Dataset table(m_conn.get());
        table.setTable(QStringLiteral("kinds"));
        table.open();
        table.setSort(QStringLiteral("id"));
        table.first();
        const int f = table.column(QStringLiteral("f"));
        const int t = table.column(QStringLiteral("t"));
        table.edit();
        table.setValue(QStringLiteral("f"), QStringLiteral("2,25"));
        table.setValue(QStringLiteral("t"), QVariant());
        QCOMPARE(table.asFloat(f), 2.25);
        QCOMPARE(table.floatAt(0, f), 2.25);
        QVERIFY(table.isNull(t));
        table.cancel();
        QCOMPARE(table.asFloat(f), 0.5);
        QCOMPARE(table.asFloat(t), 12.5);
    }

    // A name is found in any case and with blanks around, and always among the columns of the
    // statement open now: the same name read before a reopen with other columns finds its new
    // place, and a name that was missing is found once it is there.
    // One statement shared out by an integer key: each part gets its rows in the statement's
    // order with every type's values as they are read whole; rows of no part's key, a key
    // that is NULL, go nowhere. A failure leaves every part closed, also one open before.
    void partsOfOneStatement()
    {
        // openParts runs the statement once and shares its rows out by the value in column I; the
        // name matches column i regardless of case. Sorted by t, the rows go like this: а (i=1)
        // goes to one; б and в (i=2) go to two in that order; ничей (NULL) and чужой (7) match no
        // key. The query itself stays closed, and three is open with no rows but all 5 fields.
        Dataset query(m_conn.get());
        query.setSql(QStringLiteral("select t, n4, d, ts, i from kinds where t <> :no order by t"));
        query.params().setText(QStringLiteral("no"), QStringLiteral("нет"));
        kindsHold(QStringLiteral(
            "(i, n4, t, d, ts) values"
            " (2, 1.0001, 'б', '2024-02-29', '2024-02-29 13:45:10.250'), (1, null, 'а', null, null),"
            " (null, 5, 'ничей', null, null), (2, 3.5, 'в', '2024-03-01', null),"
            " (7, 0, 'чужой', null, null)"));
        Dataset one(m_conn.get()), two(m_conn.get()), three(m_conn.get());
        query.openParts(QStringLiteral("I"), {{1, &one}, {2, &two}, {3, &three}});
        QVERIFY(!query.isOpen());
        QVERIFY(one.isOpen() && two.isOpen() && three.isOpen());
        QCOMPARE(one.recordCount(), 1);
        QVERIFY(one.isNull(QStringLiteral("n4")) && one.isNull(QStringLiteral("d")));
        QCOMPARE(one.asString(QStringLiteral("t")), QStringLiteral("а"));
        QCOMPARE(two.recordCount(), 2);
        QCOMPARE(two.asString(QStringLiteral("t")), QStringLiteral("б"));
        QCOMPARE(two.asString(QStringLiteral("n4")), QStringLiteral("1,0001"));
        QCOMPARE(two.asDate(QStringLiteral("d")), QDate(2024, 2, 29));
        QCOMPARE(two.value(QStringLiteral("ts")).toDateTime().time().msec(), 250);
        two.next();
        QCOMPARE(two.asString(QStringLiteral("t")), QStringLiteral("в"));
        QCOMPARE(two.asFloat(QStringLiteral("n4")), 3.5);
        QVERIFY(two.isNull(QStringLiteral("ts")));
        QCOMPARE(three.recordCount(), 0);
        QCOMPARE(three.fields().size(), size_t(5));

        // The key column t holds text, so the split fails. one and two, both open from the call
        // above, are left closed.
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 query.openParts(QStringLiteral("t"), {{1, &one}, {2, &two}}));
        QVERIFY(!one.isOpen() && !two.isOpen());
        // A statement the server refuses has the same effect on a part that was already open.
        query.setSql(QStringLiteral("select i from no_such_table"));
        QVERIFY_THROWS_EXCEPTION(DbError, query.openParts(QStringLiteral("i"), {{1, &one}}));
        QVERIFY(!one.isOpen());
    }

    // Lookups ignore blanks and case: " B " finds b. After reopening with other columns, a moves
    // from index 0 to 2 and c appears at 0, with no stale position kept. A closed dataset finds no
    // name and returns -1.
    void fieldNamesFollowTheColumns()
    {
        Dataset ds(m_conn.get());
        ds.setSql(QStringLiteral("select 1 as a, 2 as b"));
        ds.open();
        QCOMPARE(ds.asInteger(QStringLiteral("b")), 2);
        QCOMPARE(ds.asInteger(QStringLiteral(" B ")), 2);
        QCOMPARE(ds.fieldIndex(QStringLiteral("c")), -1);
        ds.close();
        ds.setSql(QStringLiteral("select 3 as c, 4 as b, 5 as a"));
        ds.open();
        QCOMPARE(ds.asInteger(QStringLiteral("b")), 4);
        QCOMPARE(ds.asInteger(QStringLiteral(" B ")), 4);
        QCOMPARE(ds.asInteger(QStringLiteral("A")), 5);
        QCOMPARE(ds.fieldIndex(QStringLiteral("c")), 0);
        ds.close();
        QCOMPARE(ds.fieldIndex(QStringLiteral("b")), -1);
    }

    // Every type's NULL reaches the server typed (an untyped one would arrive as bytea and be
    // refused by the typed columns), and every value survives the round trip.
    void typedParameters_data()
    {
        // The field type is kept as an int in the row data and turned back into a FieldType in the
        // test.
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("int") << "i" << int(FieldType::Integer) << QVariant(qint64(-5)) << "-5";
        QTest::newRow("bigint") << "b" << int(FieldType::Integer)
                                << QVariant(qint64(1234567890123LL)) << "1234567890123";
        QTest::newRow("numeric 15,0") << "n0" << int(FieldType::Integer)
                                      << QVariant(qint64(987654321012345LL)) << "987654321012345";
        QTest::newRow("numeric 15,4")
            << "n4" << int(FieldType::Float) << QVariant(1.2345) << "1,2345";
        QTest::newRow("float") << "f" << int(FieldType::Float) << QVariant(-0.125) << "-0,125";
        QTest::newRow("text") << "t" << int(FieldType::String) << QVariant(QStringLiteral("Ёж"))
                              << "Ёж";
        QTest::newRow("varchar") << "v" << int(FieldType::String)
                                 << QVariant(QStringLiteral("O'Brien")) << "O'Brien";
        QTest::newRow("date") << "d" << int(FieldType::Date) << QVariant(QDate(1999, 12, 31))
                              << "31.12.1999";
        QTest::newRow("timestamp")
            << "ts" << int(FieldType::DateTime)
            << QVariant(QDateTime(QDate(2020, 5, 6), QTime(7, 8, 9))) << "06.05.2020 07:08:09";
        // A Boolean parameter true is stored and then read back as the text "1", as typedReading
        // shows for boolean columns.
        QTest::newRow("boolean") << "ok" << int(FieldType::Boolean) << QVariant(true) << "1";
        QTest::newRow("domain") << "code" << int(FieldType::Integer) << QVariant(qint64(77))
                                << "77";
    }
    void typedParameters()
    {
        QFETCH(QString, column);
        QFETCH(int, type);
        QFETCH(QVariant, value);
        QFETCH(QString, shown);
        run(QStringLiteral("delete from kinds"));
        Command ins(m_conn.get());
        // The value and a typed NULL go in through the same statement. "nulls last" in the read
        // below puts the value's row first.
        ins.setText(QStringLiteral("insert into kinds (%1) values (:v), (:n)").arg(column));
        ins.params().set(QStringLiteral("v"), ParamValue {FieldType(type), value});
        ins.params().setNull(QStringLiteral("n"), FieldType(type));
        QCOMPARE(ins.execute(), 2);

        Dataset ds(m_conn.get());
        ds.setSql(QStringLiteral("select %1 from kinds order by %1 nulls last").arg(column));
        ds.open();
        QCOMPARE(ds.recordCount(), 2);
        QCOMPARE(ds.asString(column), shown);
        QVERIFY(!ds.isNull(column));
        ds.next();
        QVERIFY(ds.isNull(column));
        QCOMPARE(ds.asString(column), QString());
        // A NULL field's value is an invalid QVariant, not an empty string.
        QVERIFY(!ds.value(column).isValid());

        // The same value finds its row when bound in a condition.
        Command count(m_conn.get());
        count.setText(QStringLiteral("select count(*) from kinds where %1 = :v").arg(column));
        // Binding under "V" fills :v; the comparison only matches if the value keeps its type on
        // the way in.
        count.params().set(QStringLiteral("V"), ParamValue {FieldType(type), value});
        QCOMPARE(count.executeScalar().toLongLong(), 1);
    }

    // The texts are 8000, 8190 and 20005 characters long, plus line breaks and an empty text.
    // Every character lies in the Basic Multilingual Plane, so QString::size equals the character
    // count that the server's length() reports.
    void longAndCyrillicTexts_data()
    {
        QTest::addColumn<QString>("text");
        QString mixed;
        for (int i = 0; i < 8000; ++i)
            mixed += QChar(i % 3 == 0 ? u'Ж' : (i % 3 == 1 ? u'z' : u'ё'));
        QTest::newRow("8000 mixed") << mixed;
        QTest::newRow("8190 cyrillic") << QString(8190, QChar(u'Щ'));
        QTest::newRow("beyond the cap") << QString(20000, QChar(u'я')) + QStringLiteral("конец");
        QTest::newRow("line breaks") << QStringLiteral("строка 1\nстрока 2\nстрока 3\n");
        QTest::newRow("empty") << QString();
    }
    void longAndCyrillicTexts()
    {
        QFETCH(QString, text);
        run(QStringLiteral("delete from kinds"));
        Command ins(m_conn.get());
        ins.setText(QStringLiteral("insert into kinds (t, v) values (:t, 'x')"));
        ins.params().setText(QStringLiteral("t"), text);
        ins.execute();
        // For the empty row, this check expects length 0 from the server, and isNull is false
        // below; so the empty text is stored as an empty string, not NULL.
        QCOMPARE(m_db->scalar(QStringLiteral("select length(t) from kinds")),
                 QString::number(text.size()));
        Dataset ds(m_conn.get());
        ds.setSql(QStringLiteral("select t, v, t as again from kinds"));
        ds.open();
        QCOMPARE(ds.asString(QStringLiteral("t")).size(), text.size());
        QCOMPARE(ds.asString(QStringLiteral("t")), text);
        QCOMPARE(ds.asString(QStringLiteral("again")), text);
        QCOMPARE(ds.asString(QStringLiteral("v")), QStringLiteral("x"));
        QVERIFY(!ds.isNull(QStringLiteral("t")));
    }

    // 4567 rows cover every kind of column at once. kind repeats only 7 texts, while name repeats
    // one text for g < 100 and then gives a new text on every row.
    void manyRowsInBlocks()
    {
        Dataset ds(m_conn.get());
        ds.setSql(QStringLiteral("select g as id, repeat('ы', g % 50) as t, g * 0.5 as h,"
                                 " case when g % 3 = 0 then null else g end as n,"
                                 " date '2024-01-01' + g as d,"
                                 " timestamp '2024-01-01 10:00' + g * interval '1 minute' as ts,"
                                 " g::numeric(15,0) as n0,"
                                 // Texts that repeat, and texts that repeat and then stop
                                 // repeating (more distinct ones than a column keeps shared).
                                 " 'вид ' || g % 7 as kind,"
                                 " case when g < 100 then 'один' else 'имя ' || g end as name"
                                 " from generate_series(1, 4567) g"));
        ds.open();
        QCOMPARE(ds.recordCount(), 4567);
        int nulls = 0;
        // recNo is one-based and equals g on every row. The time only wraps when it passes
        // midnight: g=900 adds 15 hours to 10:00, which on both sides gives 01:00.
        for (ds.first(); !ds.eof(); ds.next()) {
            const qint64 g = ds.asInteger(QStringLiteral("id"));
            QCOMPARE(ds.recNo(), int(g));
            QCOMPARE(ds.asString(QStringLiteral("t")).size(), int(g % 50));
            QCOMPARE(ds.asFloat(QStringLiteral("h")), g * 0.5);
            nulls += ds.isNull(QStringLiteral("n"));
            QCOMPARE(ds.asDate(QStringLiteral("d")), QDate(2024, 1, 1).addDays(g));
            QCOMPARE(ds.value(QStringLiteral("ts")).toDateTime().time(),
                     QTime(10, 0).addSecs(60 * g));
            QCOMPARE(ds.asInteger(QStringLiteral("n0")), g);
            QCOMPARE(ds.asString(QStringLiteral("kind")), QStringLiteral("вид %1").arg(g % 7));
            QCOMPARE(ds.asString(QStringLiteral("name")),
                     g < 100 ? QStringLiteral("один") : QStringLiteral("имя %1").arg(g));
        }
        // n is NULL where g is a multiple of 3, from 3 up to 4566, which is 4567 / 3 = 1522 rows.
        QCOMPARE(nulls, 4567 / 3);
    }

    // The update touches b and c but not a, so execute returns 2.
    void commands()
    {
        run(QStringLiteral("delete from log"));
        Command c(m_conn.get());
        c.setText(QStringLiteral("insert into log values ('a'), ('b'), ('c')"));
        QCOMPARE(c.execute(), 3);
        c.setText(QStringLiteral("update log set msg = msg || '!' where msg <> :m"));
        c.params().setText(QStringLiteral("m"), QStringLiteral("a"));
        QCOMPARE(c.execute(), 2);
        // A select of a server function runs it; its result is dropped.
        c.setText(QStringLiteral("select note(:m)"));
        // The parameter m still holds "a" from the setText above, so note inserts a second 'a'
        // row. That is why the count that follows is 2.
        c.execute();
        QCOMPARE(m_db->scalar(QStringLiteral("select count(*) from log where msg = 'a'")),
                 QStringLiteral("2"));
        c.setText(QStringLiteral("select max(msg) from log where msg like :p"));
        c.params().setText(QStringLiteral("p"), QStringLiteral("%!"));
        QCOMPARE(c.executeScalar().toString(), QStringLiteral("c!"));
        c.setText(QStringLiteral("select msg from log where false"));
        // With no rows, executeScalar gives a null QVariant instead of throwing.
        QVERIFY(c.executeScalar().isNull());
    }

    // Posting an appended row brings back the id and the column defaults the server filled (kol 5,
    // made 2024-01-02). The string values set on the second row are converted by field type, for
    // example "03.04.2024" into a date.
    void tableWithId()
    {
        run(QStringLiteral("delete from people"));
        Dataset ds(m_conn.get());
        ds.setTable(QStringLiteral("dbtest.people"));
        ds.open();
        QVERIFY(ds.isEmpty());

        // Appending to an empty table; the id and the defaults come back from the server.
        ds.append();
        QCOMPARE(ds.state(), Dataset::State::Insert);
        ds.setValue(QStringLiteral("fio"), QStringLiteral("О'Коннор"));
        ds.post();
        QCOMPARE(ds.state(), Dataset::State::Browse);
        QCOMPARE(ds.recordCount(), 1);
        const qint64 id = ds.asInteger(QStringLiteral("id"));
        QVERIFY(id > 0);
        QCOMPARE(ds.asInteger(QStringLiteral("kol")), 5);
        QCOMPARE(ds.asDate(QStringLiteral("made")), QDate(2024, 1, 2));
        QCOMPARE(m_db->scalar(QStringLiteral("select fio from people where id = %1").arg(id)),
                 QStringLiteral("О'Коннор"));

        ds.append();
        ds.setValue(QStringLiteral("fio"), QStringLiteral("Бобров"));
        ds.setValue(QStringLiteral("kol"), QStringLiteral("12"));
        ds.setValue(QStringLiteral("made"), QStringLiteral("03.04.2024"));
        ds.post();
        QCOMPARE(ds.recordCount(), 2);
        QCOMPARE(ds.asString(QStringLiteral("fio")), QStringLiteral("Бобров"));
        const qint64 second = ds.asInteger(QStringLiteral("id"));

        // Edit and post: only this row changes on the server.
        ds.edit();
        // An integer value is accepted as well as a string, and is read back at once from the edit
        // buffer.
        ds.setValue(QStringLiteral("kol"), 13);
        QCOMPARE(ds.asInteger(QStringLiteral("kol")), 13);
        ds.post();
        QCOMPARE(m_db->scalar(QStringLiteral("select string_agg(kol::text, ',' order by id)"
                                             " from people")),
                 QStringLiteral("5,13"));

        // Cancel leaves the row and the server as they were.
        ds.edit();
        ds.setValue(QStringLiteral("fio"), QStringLiteral("Никто"));
        ds.cancel();
        QCOMPARE(ds.asString(QStringLiteral("fio")), QStringLiteral("Бобров"));
        ds.append();
        ds.cancel();
        QCOMPARE(ds.recordCount(), 2);
        QCOMPARE(m_db->scalar(QStringLiteral("select count(*) from people")), QStringLiteral("2"));

        // A value the server refuses: the error, and the dataset still editing.
        ds.edit();
        // fio is declared not null, so post fails on the server. The dataset stays in Edit, and
        // only cancel leaves it.
        ds.setValue(QStringLiteral("fio"), QVariant());
        QVERIFY_THROWS_EXCEPTION(DbError, ds.post());
        QCOMPARE(ds.state(), Dataset::State::Edit);
        ds.cancel();
        // edit runs first and setValue then throws, since "много" cannot become an int for kol.
        QVERIFY_THROWS_EXCEPTION(ConversionError, ds.edit(),
                                 ds.setValue(QStringLiteral("kol"), QStringLiteral("много")));
        ds.cancel();

        // Delete by id; the other row stays.
        QVERIFY(ds.locate(QStringLiteral("id"), second));
        ds.remove();
        QCOMPARE(ds.recordCount(), 1);
        QCOMPARE(ds.asInteger(QStringLiteral("id")), id);
        QCOMPARE(m_db->scalar(QStringLiteral("select count(*) from people")), QStringLiteral("1"));

        // Refresh shows what others wrote and keeps the record number.
        run(QStringLiteral("insert into people (fio) values ('Аксенов'), ('Яшин')"));
        // Two rows are inserted outside the dataset. refresh shows them, bringing the count to 3,
        // and keeps record number 1.
        ds.setRecNo(1);
        ds.refresh();
        QCOMPARE(ds.recordCount(), 3);
        QCOMPARE(ds.recNo(), 1);
    }

    void tableCondition()
    {
        run(QStringLiteral("delete from people"));
        run(QStringLiteral("insert into people (fio, kol) values ('А', 1), ('Б', 2), ('В', 2)"));
        Dataset ds(m_conn.get());
        // The second argument is a condition with its own parameter; of the three people, two have
        // kol 2.
        ds.setTable(QStringLiteral("people"), QStringLiteral("kol = :kol"));
        ds.params().setInteger(QStringLiteral("kol"), 2);
        ds.open();
        QCOMPARE(ds.recordCount(), 2);
        Dataset query(m_conn.get());
        query.setSql(QStringLiteral("select * from people"));
        query.open();
        // A dataset built from setSql is not a table dataset, so edit throws.
        QVERIFY_THROWS_EXCEPTION(DbError, query.edit());
    }

    // The version table has no id: rows are found by all of their original values, and only
    // one of two equal rows changes.
    void tableWithoutId()
    {
        // ver has no id, so the first two rows are identical. Editing the first changes only one
        // of them: string_agg skips the NULL delim of the third row and gives ",." (one ',' left
        // and one '.'), not "..".
        run(QStringLiteral("delete from ver"));
        Dataset ds(m_conn.get());
        ds.setTable(QStringLiteral("ver"));
        ds.open();
        ds.append();
        ds.setValue(QStringLiteral("d"), 20240101);
        ds.setValue(QStringLiteral("t"), 1200);
        ds.setValue(QStringLiteral("delim"), QStringLiteral(","));
        ds.post();
        ds.append();
        ds.setValue(QStringLiteral("d"), 20240101);
        ds.setValue(QStringLiteral("t"), 1200);
        ds.setValue(QStringLiteral("delim"), QStringLiteral(","));
        ds.post();
        ds.append();
        ds.setValue(QStringLiteral("d"), 1);
        ds.post(); // t and delim stay NULL
        QCOMPARE(m_db->scalar(QStringLiteral("select count(*) from ver")), QStringLiteral("3"));

        ds.first();
        ds.edit();
        ds.setValue(QStringLiteral("delim"), QStringLiteral("."));
        ds.post();
        QCOMPARE(m_db->scalar(QStringLiteral("select string_agg(delim, '' order by delim)"
                                             " from ver")),
                 QStringLiteral(",."));
        // The row found here has NULL t and delim. Finding it again by its original values has to
        // match those NULLs, and the t=5 read below shows that the update reached it.
        QVERIFY(ds.locate(QStringLiteral("d"), 1));
        ds.edit();
        ds.setValue(QStringLiteral("t"), 5);
        ds.post();
        QCOMPARE(m_db->scalar(QStringLiteral("select t from ver where d = 1")),
                 QStringLiteral("5"));
        // Deletes the d=1 row found above. Of the two rows left, first() then picks one to delete,
        // which leaves a single row on the server and in the dataset.
        ds.remove();
        QCOMPARE(m_db->scalar(QStringLiteral("select count(*) from ver")), QStringLiteral("2"));
        ds.first();
        ds.remove();
        QCOMPARE(m_db->scalar(QStringLiteral("select count(*) from ver")), QStringLiteral("1"));
        QCOMPARE(ds.recordCount(), 1);
    }
};

// Runs the slots under a core application with no GUI.
QTEST_GUILESS_MAIN(TestDbDataset)
#include "tst_db_dataset.moc"
