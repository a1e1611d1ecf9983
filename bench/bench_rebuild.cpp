// Speed of the timesheet's month rebuild on a month of 300 workers (--workers) x 3 shifts x 31 days
// of shift records: the program's rebuild, one set-based statement that computes the same rows, and
// the statement-by-statement posting (two statements per worker, shift and day) it replaced. Makes
// its own database from the schema template and drops it at the end.
//   bench_rebuild --server 127.0.0.1 --port 5432 --login tabel_admin --password ...
//                 [--template tabel_template] [--runs 5] [--workers 300] [--no-old]

#include "bench/measure.h"
#include "db/connection.h"
#include "db/dataset.h"
#include "db/db_error.h"
#include "timesheet/hours_posting.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>
#include <algorithm>
#include <functional>
#include <vector>

namespace {

QTextStream out(stdout);

// January of a fixed year, which has 31 days, so the fill's make_date for days 1 to 31 is always
// valid and every day column d1 to d31 gets data.
const int kMonth = 1;
const int kYear = 2027;
const int kShifts = 3;

// The month's rows cleared untimed, then `work` timed; in ms.
double timeOnce(db::Connection &c, const std::function<void()> &work)
{
    // Every timed run starts from an empty h_tabel: the whole table, not just the month, is
    // deleted first, and that delete stays out of the measured time.
    return bench::timeOnce(work, [&] {
        db::Command clear(&c);
        clear.setText(QStringLiteral("delete from accounts_dep.h_tabel"));
        clear.execute();
    });
}

// Expands the pattern once per day and joins the results, always 31 items whatever the month's
// length; for example "d%1" gives "d1, d2, …, d31".
QString dayList(const QString &pattern)
{
    QStringList l;
    for (int d = 1; d <= 31; ++d)
        l << pattern.arg(d);
    return l.join(QStringLiteral(", "));
}

// A digest of the month's rows, to see that all three ways write the same.
QString digest(db::Connection &c)
{
    // The rows are ordered by w_id and smena before hashing, so the order in which a way wrote
    // them does not matter. A null day cell is hashed as '-', so a cell left unwritten differs
    // from one written as 0.
    db::Command q(&c);
    q.setText(QStringLiteral("select count(*) || ' rows, ' || md5(string_agg(concat_ws(',', "
                             "w_id, smena, month, year, %1), ';' order by w_id, smena)) from "
                             "accounts_dep.h_tabel where month = %2 and year = %3")
                  .arg(dayList(QStringLiteral("coalesce(d%1::text, '-')")))
                  .arg(kMonth)
                  .arg(kYear));
    return q.executeScalar().toString();
}

void setBased(db::Connection &c)
{
    db::Command q(&c);
    // Deletes the month in a CTE and inserts in the same statement, one row per (smena, w_id).
    // Each day column is that day's filtered sum, and coalesce writes 0 for a day with no records.
    // Shift records whose w_id is null are skipped. The date range runs from the first of the
    // month up to, but not including, the first of the next month.
    q.setText(QStringLiteral("with cleared as (delete from accounts_dep.h_tabel where month = "
                             "%1 and year = %2) insert into accounts_dep.h_tabel(smena, w_id, "
                             "month, year, %3) select smena, w_id, %1, %2, %4 from "
                             "accounts_dep.smena where data >= make_date(%2, %1, 1) and data < "
                             "make_date(%2, %1, 1) + interval '1 month' and w_id is not null "
                             "group by smena, w_id")
                  .arg(kMonth)
                  .arg(kYear)
                  .arg(dayList(QStringLiteral("d%1")),
                       dayList(QStringLiteral("coalesce(sum(time) filter (where extract(day "
                                              "from data) = %1), 0)"))));
    q.execute();
}

// The posting as it was: the month cleared, then per day the day groups and, per group, the
// existence check and an update or insert, each its own request with its own text.
void statementByStatement(db::Connection &c, const std::function<void(int)> &progress)
{
    const QString m = QString::number(kMonth);
    const QString y = QString::number(kYear);
    db::Command del(&c);
    del.setText(
        QStringLiteral("delete from accounts_dep.h_tabel where month=%1 and year=%2").arg(m, y));
    del.execute();
    // One grouped read per day, using the :data parameter; it is reopened for each day with a new
    // date.
    db::Dataset dt(&c);
    dt.setSql(QStringLiteral(" select smena, w_id, sum(time) as tim from accounts_dep.smena "
                             "where data=:data group by smena,w_id;"));
    db::Dataset control(&c);
    db::Command ins(&c);
    // 31 for January; days are counted from the calendar here, unlike the fixed 31 of dayList.
    const int days = QDate(kYear, kMonth, 1).daysInMonth();
    for (int i = 1; i <= days; ++i) {
        dt.params().setDate(QStringLiteral("data"), QDate(kYear, kMonth, i));
        dt.open();
        for (dt.first(); !dt.eof(); dt.next()) {
            const QString w = dt.asString(QStringLiteral("w_id"));
            const QString s = dt.asString(QStringLiteral("smena"));
            const QString h = dt.asString(QStringLiteral("tim"));
            // The values are written into the text, so every existence check, update and insert is
            // a new statement text, and there is one round trip per group for each.
            control.setSql(QStringLiteral("select count(w_id) as cnt from accounts_dep.h_tabel "
                                          "h_tabel where w_id=%1 and smena=%2 and month=%3 and "
                                          "year=%4")
                               .arg(w, s, m, y));
            control.open();
            const qint64 cnt = control.asInteger(QStringLiteral("cnt"));
            control.close();
            // An insert sets only day i, leaving the row's other days null until later days update
            // them. The update writes the hours as a quoted literal.
            if (cnt != 0) {
                ins.setText(QStringLiteral("update accounts_dep.h_tabel set d%1='%2' where "
                                           "w_id=%3 and smena=%4 and month=%5 and year=%6")
                                .arg(QString::number(i), h, w, s, m, y));
            } else {
                ins.setText(QStringLiteral("insert into accounts_dep.h_tabel(smena, w_id, month, "
                                           "year, d%1) values(%2, %3, %4, %5, %6)")
                                .arg(QString::number(i), s, w, m, y, h));
            }
            ins.execute();
            // Called once per group, not once per day, so with the full fill the count is workers
            // × 3 × 31, which is 27 900 for 300 workers.
            progress(i);
        }
        dt.close();
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption server(QStringLiteral("server"), QStringLiteral("адрес сервера"),
                                    QStringLiteral("host"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("порт"),
                                  QStringLiteral("port"), QStringLiteral("5432"));
    const QCommandLineOption login(QStringLiteral("login"), QStringLiteral("суперпользователь"),
                                   QStringLiteral("login"), QStringLiteral("tabel_admin"));
    const QCommandLineOption password(QStringLiteral("password"), QStringLiteral("пароль"),
                                      QStringLiteral("password"), QStringLiteral("tabel_admin"));
    const QCommandLineOption templ(QStringLiteral("template"),
                                   QStringLiteral("база со схемой без данных"),
                                   QStringLiteral("name"), QStringLiteral("tabel_template"));
    const QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("прогонов на замер"),
                                        QStringLiteral("n"), QStringLiteral("5"));
    const QCommandLineOption workersOption(QStringLiteral("workers"), QStringLiteral("работников"),
                                           QStringLiteral("n"), QStringLiteral("300"));
    // The old posting takes minutes at ten times the demo; the scale bench leaves it out.
    const QCommandLineOption noOld(QStringLiteral("no-old"),
                                   QStringLiteral("без прежнего способа, оператор за оператором"));
    parser.addOptions({server, port, login, password, templ, runsOption, workersOption, noOld});
    parser.process(app);
    // toInt gives 0 for text that is not a number, so a bad --runs or --workers value becomes 1.
    const int runs = std::max(1, parser.value(runsOption).toInt());
    const int workers = std::max(1, parser.value(workersOption).toInt());
    const bool withOld = !parser.isSet(noOld);

    db::ConnectionParams p;
    p.server = parser.value(server);
    p.port = parser.value(port).toInt();
    p.login = parser.value(login);
    p.password = parser.value(password);
    // The maintenance database, used only to create and drop the bench database.
    p.database = QStringLiteral("postgres");
    // The process id in the name keeps parallel runs from sharing a database.
    const QString name
        = QStringLiteral("tabel_bench_rebuild_%1").arg(QCoreApplication::applicationPid());
    db::Connection admin;
    auto adminExec = [&](const QString &sql) {
        db::Command c(&admin);
        c.setText(sql);
        c.execute();
    };
    try {
        admin.open(db::buildConnectionString(p));
        // If the connection or the create fails, nothing was made and there is nothing to drop, so
        // the program returns here.
        adminExec(QStringLiteral("create database %1 template %2").arg(name, parser.value(templ)));
    } catch (const db::DbError &e) {
        out << "Ошибка: " << e.text() << Qt::endl;
        return 1;
    }

    int rc = 0;
    try {
        p.database = name;
        db::Connection c;
        c.open(db::buildConnectionString(p));
        db::Command fill(&c);
        // One record for every worker, shift and day. Hours are (w·7 + d·3 + s) mod 13, from 0 to
        // 12; for example w=1, d=1, s=1 gives 11 and w=2, d=1, s=1 gives 5.
        fill.setText(QStringLiteral("insert into accounts_dep.smena(data, smena, w_id, time) "
                                    "select make_date(%1, %2, d), s, w, (w * 7 + d * 3 + s) % 13 "
                                    "from generate_series(1, %3) w, generate_series(1, %4) s, "
                                    "generate_series(1, 31) d")
                         .arg(kYear)
                         .arg(kMonth)
                         .arg(workers)
                         .arg(kShifts));
        fill.execute();
        // Fresh statistics after the bulk insert, so the plans of the timed statements fit the
        // data.
        fill.setText(QStringLiteral("analyze accounts_dep.smena"));
        fill.execute();
        out << "Месяц " << kMonth << "." << kYear << ": " << workers << " работников x " << kShifts
            << " смены x 31 день = " << workers * kShifts * 31
            << " записей смен; медиана и минимум из " << runs << " прогонов, способы по очереди"
            << Qt::endl;

        // The two legs alternate round by round, so a change of load on the machine weighs on
        // both; each leg's rows are read after its own run.
        std::vector<double> oneMs, rebuildMs;
        QString expected, rebuilt;
        int lastDay = 0, steps = 0;
        // On the first mismatch the loop stops, leaving expected and rebuilt different so that the
        // `same` check below reports it; the timings gathered so far are still summarized.
        for (int i = 0; i < runs; ++i) {
            oneMs.push_back(timeOnce(c, [&] { setBased(c); }));
            expected = digest(c);
            rebuildMs.push_back(timeOnce(c, [&] {
                // Reset inside the timed work, so the report shows the progress of the last run
                // only.
                lastDay = steps = 0;
                timesheet::HoursPosting(c).rebuildMonth(kMonth, kYear, [&](int day) {
                    lastDay = day;
                    ++steps;
                });
            }));
            rebuilt = digest(c);
            if (rebuilt != expected)
                break;
        }
        const bench::Timing one = bench::summarize(oneMs), rb = bench::summarize(rebuildMs);
        const double oneStatement = one.median, rebuild = rb.median;

        // Without the old way, oldRows equals expected, so the `same` check compares only the two
        // timed ways.
        int oldSteps = 0;
        double old = 0;
        QString oldRows = expected;
        if (withOld) {
            // Timed once and outside the loop, since a single run is already far longer than the
            // others.
            old = timeOnce(c, [&] { statementByStatement(c, [&](int) { ++oldSteps; }); });
            oldRows = digest(c);
        }
        // The figures are recorded before the verdicts are printed, and they are recorded even
        // when the digests differ.
        bench::figure(QStringLiteral("rebuild.records"), workers * kShifts * 31);
        bench::figure(QStringLiteral("rebuild.set_based"), oneStatement);
        bench::figure(QStringLiteral("rebuild"), rebuild);

        out << QStringLiteral("один set-based оператор:      %1 мс (мин. %2)")
                   .arg(oneStatement, 0, 'f', 1)
                   .arg(one.min, 0, 'f', 1)
            << Qt::endl
            << QStringLiteral("перестроение месяца:          %1 мс (мин. %2; прогресс: %3 шагов, "
                              "до дня %4)")
                   .arg(rebuild, 0, 'f', 1)
                   .arg(rb.min, 0, 'f', 1)
                   .arg(steps)
                   .arg(lastDay)
            << Qt::endl;
        if (withOld) {
            out << QStringLiteral("оператор за оператором:       %1 мс (1 прогон)")
                       .arg(old, 0, 'f', 1)
                << Qt::endl;
        }
        // The rebuild is one statement plus the walk over its rows for the progress: no slower
        // than the set-based statement that computes the same rows.
        const bool rebuildOk = rebuild <= oneStatement;
        out << QStringLiteral("перестроение / set-based:     %1 (минимумы %2; цель ≤ 1: %3)")
                   .arg(rebuild / oneStatement, 0, 'f', 2)
                   .arg(rb.min / one.min, 0, 'f', 2)
                   .arg(rebuildOk ? QStringLiteral("да") : QStringLiteral("НЕТ"))
            << Qt::endl;
        // The rebuild passes only if its median is at most the set-based median, with no margin
        // allowed.
        if (!rebuildOk)
            rc = 1;
        if (withOld) {
            // The old way must be at least 30 times slower than the rebuild's median; for example,
            // a rebuild of 40 ms needs the old way to take 1200 ms or more.
            const bool oldOk = old >= 30 * rebuild;
            out << QStringLiteral("оператор за оператором / перестроение: %1 (цель ≥ 30: %2)")
                       .arg(old / rebuild, 0, 'f', 1)
                       .arg(oldOk ? QStringLiteral("да") : QStringLiteral("НЕТ"))
                << Qt::endl;
            if (!oldOk)
                rc = 1;
        }
        // This needs the last digest of each loop leg to match, and the old way's as well when it
        // ran; any mismatch sets rc to 1.
        const bool same = expected == rebuilt && expected == oldRows;
        out << "строки: " << expected
            << (!same         ? " — РАЗЛИЧАЮТСЯ"
                    : withOld ? " — одинаковы у всех трёх"
                              : " — одинаковы у обоих")
            << Qt::endl;
        if (!same) {
            out << "перестроение: " << rebuilt << "; оператор за оператором: " << oldRows
                << Qt::endl;
            rc = 1;
        }
    } catch (const db::DbError &e) {
        out << "Ошибка: " << e.text() << Qt::endl;
        rc = 1;
    }
    // The drop runs whether the measurement succeeded or threw. The connection `c` was declared
    // inside the try block above and has already gone out of scope. A failed drop is printed but
    // does not change the exit code.
    try {
        adminExec(QStringLiteral("drop database %1").arg(name));
    } catch (const db::DbError &e) {
        out << "Ошибка: " << e.text() << Qt::endl;
    }
    return rc;
}
