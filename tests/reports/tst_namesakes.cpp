// Two persons of one name: every list that sums by worker (the timesheet's window, print and
// workbook, the workers' summary, the detailed workers' report and the worker report grid) gives
// each of them a line of his own with his own hours or pay, told apart by the department after
// the name, or by the personnel number where the department is the same. A namesake who has no
// rows in the list leaves the name as it is.

#include "support/report_fixture.h"
#include "support/xlsx_reader.h"

#include "core/data_module.h"
#include "core/forms.h"
#include "reports/engine/render.h"
#include "reports/summary_reports_window.h"
#include "reports/worker_report_window.h"
#include "timesheet/timesheet_window.h"

#include <QAction>
#include <QProcess>
#include <QRadioButton>
#include <QTemporaryDir>
#include <optional>

using namespace reptest;

namespace {

// March 2021: outside the demo plant's months, so the lists hold the test's rows alone.
const QDate kFrom(2021, 3, 1);
const QDate kTo(2021, 4, 1);
const int kDay = 20; // the day the two namesakes both work

const QString kName = QStringLiteral("Кузнецова Анна Сергеевна");

enum class Output {
    TimesheetWindow,
    TimesheetPrint,
    TimesheetExport,
    WorkersSummary,
    WorkersDetail,
    WorkerGrid
};

// How the second person of the name stands to the first.
enum class Namesake {
    OtherDepartment, // works the same days in another department
    SameDepartment, // works the same days in the same department
    Idle, // in another department, with no hours and no records in March
};

// One line of a list: its caption, the sum it carries (the month's hours or the pay) and, in the
// timesheet, the hours of the day both namesakes worked.
struct Line
{
    QString caption;
    double sum = 0;
    double onDay = 0;
    bool operator==(const Line &) const = default;
};
using Lines = QList<Line>;

QString describe(const Lines &lines)
{
    QStringList out;
    for (const Line &l : lines)
        out << QStringLiteral("%1 | %2 | %3").arg(l.caption).arg(l.sum).arg(l.onDay);
    return out.join(u'\n');
}

// A printed or shown number ("28,00", "1 580,20", "16") as a number.
double number(QString text)
{
    text.remove(u' ').remove(QChar(0x00a0)).replace(u',', u'.');
    return text.toDouble();
}

bool isTimesheet(Output o)
{
    return o == Output::TimesheetWindow || o == Output::TimesheetPrint
        || o == Output::TimesheetExport;
}

int addDepartment(const Program &p, const QString &caption)
{
    return p.count(QStringLiteral("insert into cmn_department.department(s_caption) values ('%1') "
                                  "returning id")
                       .arg(caption));
}

// A new employee of the department; returns the personnel number.
int addPerson(const Program &p, int department)
{
    return p.count(QStringLiteral("insert into cmn_contractor.person(s_caption, s_second_name, "
                                  "s_first_name, s_third_name, id_department) values ('%1', "
                                  "'Кузнецова', 'Анна', 'Сергеевна', %2) returning s_code::integer")
                       .arg(kName)
                       .arg(department));
}

// The rows of the printed report that stand for a worker: a row of one text that begins with a
// worker's name, and the sum of the lines below it up to the next worker or the grand total.
Lines reportLines(const reports::PreparedReport &r, const QStringList &names, Output o)
{
    const std::vector<QStringList> rows = r.allRows();
    Lines lines;
    auto isWorker = [&](const QStringList &row) {
        return row.size() == 1 && std::any_of(names.begin(), names.end(), [&](const QString &n) {
                   return row.front().startsWith(n);
               });
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        if (!isWorker(rows[i]))
            continue;
        size_t end = i + 1;
        while (end < rows.size() && !isWorker(rows[end])
               && rows[end].value(0) != QStringLiteral("Итого:"))
            ++end;
        Line line {rows[i].front()};
        if (o == Output::WorkersSummary) {
            // The worker's total closes his lines.
            line.sum = number(rows[end - 1].value(0));
        } else {
            // The pay with the bonus, after "Итог:".
            for (size_t k = i + 1; k < end; ++k)
                if (rows[k].value(0) == QStringLiteral("Итог:"))
                    line.sum = number(rows[k].value(1));
        }
        lines << line;
    }
    return lines;
}

// The printed timesheet's lines: the name, 31 days and the total (the header ends in "Итого").
Lines timesheetLines(const reports::PreparedReport &r)
{
    Lines lines;
    for (const QStringList &row : r.allRows())
        if (row.size() == 33 && row.last() != QStringLiteral("Итого"))
            lines << Line {row.front(), number(row.last()), number(row.at(kDay))};
    return lines;
}

// The report saved as PDF and read back by pdftotext, a reader that is not the program's.
QStringList pdfLines(const reports::PreparedReport &r)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.pdf"));
    if (!reports::writePdf(r, path))
        return {};
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(30000);
    QStringList lines;
    for (const QString &l : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n'))
        lines << l.simplified();
    return lines;
}

// The column letters of the sheet: 1 -> "A", 33 -> "AG".
QString columnName(int column)
{
    QString name;
    for (int c = column; c > 0; c = (c - 1) / 26)
        name.prepend(QChar(u'A' + (c - 1) % 26));
    return name;
}

} // namespace

Q_DECLARE_METATYPE(Output)
Q_DECLARE_METATYPE(Namesake)

class TestNamesakes : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void linePerPerson_data();
    void linePerPerson();
};

void TestNamesakes::linePerPerson_data()
{
    QTest::addColumn<Output>("output");
    QTest::addColumn<Namesake>("namesake");
    const std::pair<Output, const char *> outputs[] = {
        {Output::TimesheetWindow, "timesheet window"},
        {Output::TimesheetPrint, "timesheet print"},
        {Output::TimesheetExport, "timesheet workbook"},
        {Output::WorkersSummary, "workers' summary"},
        {Output::WorkersDetail, "detailed workers' report"},
        {Output::WorkerGrid, "worker report grid"},
    };
    const std::pair<Namesake, const char *> namesakes[] = {
        {Namesake::OtherDepartment, "other department"},
        {Namesake::SameDepartment, "same department"},
        {Namesake::Idle, "namesake idle"},
    };
    for (const auto &[output, outputName] : outputs)
        for (const auto &[namesake, namesakeName] : namesakes)
            QTest::addRow("%s, %s", outputName, namesakeName) << output << namesake;
}

void TestNamesakes::linePerPerson()
{
    QFETCH(Output, output);
    QFETCH(Namesake, namesake);
    Program p;
    p.in();
    const int first = addDepartment(p, QStringLiteral("Цех №1"));
    const int second = addDepartment(p, QStringLiteral("Цех №2"));
    const int a = addPerson(p, first);
    const int b = addPerson(p, namesake == Namesake::SameDepartment ? first : second);
    const int other = p.worker(0); // a worker of another name, listed before them
    const int op = p.count(QStringLiteral("select min(id) from mnf_operation.operation"));

    // Both on the 20th, in the same shift: 8 and 10 hours; 10 pieces at 2 and 6 at 3.
    p.addHoursRow(a, 1, 3, 2021, {{kDay, 8}, {kDay + 1, 8}});
    p.addRecord({QDate(2021, 3, kDay), 1, a, 8, op, 10, 0, 2});
    p.addRecord({QDate(2021, 3, kDay + 1), 1, a, 8, op, 5, 1, 2});
    if (namesake != Namesake::Idle) {
        p.addHoursRow(b, 1, 3, 2021, {{kDay, 10}});
        p.addRecord({QDate(2021, 3, kDay), 1, b, 10, op, 6, 0, 3});
    }
    p.addHoursRow(other, 1, 3, 2021, {{kDay, 4}});
    p.addRecord({QDate(2021, 3, kDay), 1, other, 4, op, 1, 0, 1});

    const bool hours = isTimesheet(output);
    const Line otherLine {p.name(other), hours ? 4.0 : 1.0, hours ? 4.0 : 0.0};
    Lines expected {otherLine};
    switch (namesake) {
    case Namesake::OtherDepartment:
        expected << Line {kName + QStringLiteral(" (Цех №1)"), hours ? 16.0 : 28.0, 8}
                 << Line {kName + QStringLiteral(" (Цех №2)"), hours ? 10.0 : 18.0, 10};
        break;
    case Namesake::SameDepartment:
        expected << Line {kName + QStringLiteral(" (таб. № %1)").arg(a), hours ? 16.0 : 28.0, 8}
                 << Line {kName + QStringLiteral(" (таб. № %1)").arg(b), hours ? 10.0 : 18.0, 10};
        break;
    case Namesake::Idle:
        expected << Line {kName, hours ? 16.0 : 28.0, 8};
        break;
    }
    if (!hours) {
        for (Line &l : expected)
            l.onDay = 0;
    }

    Lines lines;
    std::optional<reports::PreparedReport> printed;
    auto lastPreview = [&] {
        QCOMPARE(p.p.seams.previews.count(), 1);
        printed = p.p.seams.previews.last();
    };
    switch (output) {
    case Output::TimesheetWindow:
        openTimesheetOn(p, QDate(2021, 3, 15), [&](TForm19 *w) {
            const QAbstractItemModel *m = w->DBGrid1->model();
            for (int row = 0; row < m->rowCount(); ++row)
                lines << Line {m->index(row, 0).data().toString(),
                               number(m->index(row, 32).data().toString()),
                               number(m->index(row, kDay).data().toString())};
        });
        break;
    case Output::TimesheetPrint:
        openTimesheetOn(p, QDate(2021, 3, 15),
                        [&](TForm19 *w) { QTest::mouseClick(w->Button6, Qt::LeftButton); });
        lastPreview();
        lines = timesheetLines(*printed);
        break;
    case Output::TimesheetExport: {
        QString file;
        openTimesheetOn(p, QDate(2021, 3, 15), [&](TForm19 *w) {
            QTest::mouseClick(w->Button2, Qt::LeftButton);
            file = p.p.seams.spreadsheets.opened().value(0);
        });
        XLSX_READ(book, file);
        for (int row = 3; book.has(QStringLiteral("A%1").arg(row)); ++row)
            lines << Line {book.cell(QStringLiteral("A%1").arg(row)).value.toString(),
                           book.cell(QStringLiteral("AG%1").arg(row)).value.toDouble(),
                           book.cell(columnName(kDay + 1) + QString::number(row)).value.toDouble()};
        break;
    }
    case Output::WorkersSummary:
    case Output::WorkersDetail: {
        p.modal().script<TForm18>([&](TForm18 *w) {
            w->DTPicker1->setDate(kFrom);
            w->DTPicker2->setDate(kTo);
            w->RadioGroup1->item(0)->click();
            QTest::mouseClick(output == Output::WorkersSummary ? w->Button4 : w->Button1,
                              Qt::LeftButton);
            return int(QDialog::Rejected);
        });
        p.journal()->N10Click();
        lastPreview();
        lines = reportLines(*printed, {kName, p.name(other)}, output);
        break;
    }
    case Output::WorkerGrid: {
        dataModule().showHiddenCommands = true;
        p.modal().script<TForm12>([&](TForm12 *w) {
            w->DTPicker1->setDate(kFrom);
            w->DTPicker2->setDate(kTo);
            QTest::mouseClick(w->Button1, Qt::LeftButton);
            const QAbstractItemModel *m = w->DBGrid1->model();
            const auto &columns = w->DBGrid1->gridModel()->columns();
            int fio = -1, summa = -1;
            for (int i = 0; i < columns.size(); ++i) {
                if (columns[i].field == QLatin1String("fio"))
                    fio = i;
                if (columns[i].field == QLatin1String("summa"))
                    summa = i;
            }
            for (int row = 0; row < m->rowCount(); ++row)
                lines << Line {m->index(row, fio).data().toString(),
                               number(m->index(row, summa).data().toString())};
            return int(QDialog::Rejected);
        });
        p.journal()->findChild<QAction *>(QStringLiteral("NWorkerReport"))->trigger();
        QCOMPARE(p.modal().pending(QStringLiteral("TForm12")), 0);
        break;
    }
    }
    QVERIFY2(p.messages().shown().isEmpty(), qPrintable(p.messages().texts().join(u'\n')));
    QVERIFY2(
        lines == expected,
        qPrintable(
            QStringLiteral("shown:\n%1\nexpected:\n%2").arg(describe(lines), describe(expected))));

    // On paper too: the PDF has each line's caption, as a line of its own in the summaries and
    // at the start of the line of days in the timesheet.
    if (printed) {
        const QStringList pdf = pdfLines(*printed);
        for (const Line &l : expected) {
            const bool found = std::any_of(pdf.begin(), pdf.end(), [&](const QString &t) {
                return output == Output::TimesheetPrint
                    ? t.startsWith(l.caption + u' ') && t.endsWith(u' ' + QString::number(l.sum))
                    : t == l.caption;
            });
            QVERIFY2(found, qPrintable(l.caption + QStringLiteral("\n") + pdf.join(u'\n')));
        }
    }
}

QTEST_MAIN(TestNamesakes)
#include "tst_namesakes.moc"
