// The spreadsheet link writes what the exports ask: numbers as numbers unless as text, bold,
// fitted columns, Cyrillic; the saved file is read back with openpyxl.

#include "reports/xlsx/excel_link.h"
#include "tests/support/fake_seams.h"
#include "support/xlsx_reader.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

using reports::ExcelLink;

// Each slot builds its own ExcelLink, writes through WriteExcelCell or WriteExcelValue, saves
// through show and reads the saved file back with XLSX_READ; init and cleanup wrap every slot in a
// fresh SeamsFixture.
class TestXlsxLink : public QObject
{
    Q_OBJECT
private slots:
    // The fixed clock set here is what cyrillicThroughout expects to find in the saved file's
    // name.
    void init();
    // Any failure that the scripted message boxes recorded, such as an unscripted or wrong answer,
    // fails the test here, before the fixture is dropped and its seams are unhooked.
    void cleanup();

    void valuesAndTypes_data();
    void valuesAndTypes();
    void valueKeepsFormatAndWeight();
    void boldAsAsked();
    void widthsGrowWithText();
    void fitMeasuresTheWholeColumn();
    void fitLeavesEmptyColumns();
    void wholeNumbersByLength();
    void cyrillicThroughout();
    void emptyTextWritesNothing();
    void timesheetShape();

private:
    // Saves the link's workbook and returns the file it went to (empty on failure).
    QString show(ExcelLink &link);

    // Replaced in init and reset in cleanup, so no scripted seam or recorded file carries over
    // from one test to the next.
    std::unique_ptr<testing::SeamsFixture> m_seams;
};

void TestXlsxLink::init()
{
    m_seams = std::make_unique<testing::SeamsFixture>();
    m_seams->setNow(QDateTime(QDate(2021, 3, 15), QTime(9, 30, 5)));
}

void TestXlsxLink::cleanup()
{
    QVERIFY2(!m_seams->messages.failed(), qPrintable(m_seams->messages.failures().join('\n')));
    m_seams.reset();
}

QString TestXlsxLink::show(ExcelLink &link)
{
    // Counting before the call tells this save apart from an earlier one: success needs both a
    // return of 1 and exactly one new path in opened(); otherwise the empty string makes the
    // caller's isEmpty check fail.
    const int opened = int(m_seams->spreadsheets.opened().size());
    if (link.SetExcelVisible(true) != 1 || m_seams->spreadsheets.opened().size() != opened + 1)
        return QString();
    return m_seams->spreadsheets.opened().last();
}

// Columns: the text written, the asText flag, the cell type openpyxl reports ("n" number, "s"
// string), the expected value and the expected number format. Without asText, comma or point
// decimals, exponents, surrounding blanks and leading zeros become numbers, while two separators,
// a dotted date, an out-of-range exponent or a lone separator stay strings; with asText the text
// is always kept and gets format "@".
void TestXlsxLink::valuesAndTypes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("asText");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("format");

    // "General" is the format of a plain cell; "@" is the text number format that asText sets.
    const QString general = QStringLiteral("General");
    const QString text = QStringLiteral("@");
    QTest::newRow("integer") << "12" << false << "n" << QVariant(12) << general;
    QTest::newRow("comma decimal") << "-0,5" << false << "n" << QVariant(-0.5) << general;
    QTest::newRow("point decimal") << "2.5" << false << "n" << QVariant(2.5) << general;
    QTest::newRow("general format exponent")
        << "1,5E-20" << false << "n" << QVariant(1.5e-20) << general;
    QTest::newRow("blanks around") << " 7 " << false << "n" << QVariant(7) << general;
    // Without asText the zeros are lost: "007" is stored as the number 7.
    QTest::newRow("leading zeros") << "007" << false << "n" << QVariant(7) << general;
    QTest::newRow("two separators")
        << "12,5,3" << false << "s" << QVariant(QStringLiteral("12,5,3")) << general;
    QTest::newRow("date stays text")
        << "01.02.2021" << false << "s" << QVariant(QStringLiteral("01.02.2021")) << general;
    // 1E400 is beyond the range of a double, so it is kept as the string written.
    QTest::newRow("beyond a double")
        << "1E400" << false << "s" << QVariant(QStringLiteral("1E400")) << general;
    QTest::newRow("separator alone")
        << "," << false << "s" << QVariant(QStringLiteral(",")) << general;
    QTest::newRow("name") << "Иванов И.И." << false << "s"
                          << QVariant(QStringLiteral("Иванов И.И.")) << general;
    QTest::newRow("number as text")
        << "12" << true << "s" << QVariant(QStringLiteral("12")) << text;
    QTest::newRow("zeros kept as text")
        << "007" << true << "s" << QVariant(QStringLiteral("007")) << text;
    QTest::newRow("name as text") << "Итого" << true << "s" << QVariant(QStringLiteral("Итого"))
                                  << text;
}

void TestXlsxLink::valuesAndTypes()
{
    QFETCH(QString, text);
    QFETCH(bool, asText);
    QFETCH(QString, type);
    QFETCH(QVariant, value);
    QFETCH(QString, format);

    // The second argument becomes the start of the saved file's name, as cyrillicThroughout
    // checks.
    ExcelLink link(nullptr, QStringLiteral("Значения"));
    QCOMPARE(link.OpenExcel(), 1);
    // Argument order across these tests: sheet, column, row, text, asText, fit, bold; column 2 and
    // row 3 give B3.
    QCOMPARE(link.WriteExcelCell(1, 2, 3, text, asText, false, false), 1);
    // The detailed product export's way: value only, never a format.
    QCOMPARE(link.WriteExcelValue(1, 3, 3, text), 1);
    const QString file = show(link);
    QVERIFY(!file.isEmpty());
    XLSX_READ(book, file);

    QCOMPARE(book.cell("B3").type, type);
    QCOMPARE(book.cell("B3").format, format);
    // Numbers are compared as doubles, so a 12 read back as 12.0 still matches; strings are
    // compared by their text.
    if (type == QStringLiteral("n"))
        QCOMPARE(book.cell("B3").value.toDouble(), value.toDouble());
    else
        QCOMPARE(book.cell("B3").value.toString(), value.toString());
    // WriteExcelValue has no text flag, so with asText the two cells can differ in type, as with
    // "12" giving "s" in B3; C3 is only compared with B3 when neither is forced to text.
    if (!asText) {
        QCOMPARE(book.cell("C3").type, type);
        QCOMPARE(book.cell("C3").value, book.cell("B3").value);
    }
    // C3 keeps General in every row because WriteExcelValue never sets a number format.
    QCOMPARE(book.cell("C3").format, QStringLiteral("General"));
    // Only the two written cells exist; writing creates no other cells.
    QCOMPARE(book.cells.size(), 2);
    // A normal write and save shows no message box.
    QVERIFY(m_seams->messages.shown().isEmpty());
}

// WriteExcelValue touches neither the number format nor the font; WriteExcelCell always sets
// the weight and never takes the text format away.
void TestXlsxLink::valueKeepsFormatAndWeight()
{
    ExcelLink link;
    QCOMPARE(link.OpenExcel(), 1);
    // A1 first gets the text format and bold; WriteExcelValue then writes "15" over it, and the
    // checks show it stays a string with "@" and bold.
    link.WriteExcelCell(1, 1, 1, QStringLiteral("Итого"), true, false, true);
    QCOMPARE(link.WriteExcelValue(1, 1, 1, QStringLiteral("15")), 1);
    link.WriteExcelCell(1, 2, 1, QStringLiteral("Итого"), true, false, true);
    // A second WriteExcelCell without asText keeps the "@" left by the first, so "16" is stored as
    // a string, while the weight is set anew to plain.
    link.WriteExcelCell(1, 2, 1, QStringLiteral("16"), false, false, false);
    const QString file = show(link);
    QVERIFY(!file.isEmpty());
    XLSX_READ(book, file);

    QCOMPARE(book.cell("A1").value.toString(), QStringLiteral("15"));
    QCOMPARE(book.cell("A1").type, QStringLiteral("s"));
    QCOMPARE(book.cell("A1").format, QStringLiteral("@"));
    QVERIFY(book.cell("A1").bold);
    QCOMPARE(book.cell("B1").value.toString(), QStringLiteral("16"));
    QCOMPARE(book.cell("B1").type, QStringLiteral("s"));
    QCOMPARE(book.cell("B1").format, QStringLiteral("@"));
    QVERIFY(!book.cell("B1").bold);
}

// Bold follows only the last flag; "31" in B1 is bold and still numeric, so the weight does not
// change the type, and WriteExcelValue at C2 gives a plain cell.
void TestXlsxLink::boldAsAsked()
{
    ExcelLink link;
    QCOMPARE(link.OpenExcel(), 1);
    link.WriteExcelCell(1, 1, 1, QStringLiteral("Март 2021"), true, true, true);
    link.WriteExcelCell(1, 2, 1, QStringLiteral("31"), false, true, true);
    link.WriteExcelCell(1, 1, 2, QStringLiteral("Петров П.П."), true, true, false);
    link.WriteExcelCell(1, 2, 2, QStringLiteral("8"), false, true, false);
    link.WriteExcelValue(1, 3, 2, QStringLiteral("Заготовки"));
    const QString file = show(link);
    QVERIFY(!file.isEmpty());
    XLSX_READ(book, file);

    QVERIFY(book.cell("A1").bold);
    QVERIFY(book.cell("B1").bold);
    QCOMPARE(book.cell("B1").type, QStringLiteral("n"));
    QVERIFY(!book.cell("A2").bold);
    QVERIFY(!book.cell("B2").bold);
    QVERIFY(!book.cell("C2").bold);
}

void TestXlsxLink::widthsGrowWithText()
{
    ExcelLink link;
    QCOMPARE(link.OpenExcel(), 1);
    // A to D get fitted texts of growing length, E and F the same text plain and bold, G an
    // unfitted WriteExcelCell and H a WriteExcelValue.
    const QStringList texts
        = {QStringLiteral("8"), QStringLiteral("Ив"), QStringLiteral("Иванов Иван"),
           QStringLiteral("Иванова-Петрова Александра Константиновна")};
    for (int i = 0; i < texts.size(); ++i)
        link.WriteExcelCell(1, i + 1, 1, texts[i], true, true, false);
    // The same text bold needs more room than plain.
    link.WriteExcelCell(1, 5, 1, QStringLiteral("Фамилия И.О."), true, true, false);
    link.WriteExcelCell(1, 6, 1, QStringLiteral("Фамилия И.О."), true, true, true);
    // Not fitted: the default width stays.
    link.WriteExcelCell(1, 7, 1, texts.last(), true, false, false);
    link.WriteExcelValue(1, 8, 1, texts.last());
    const QString file = show(link);
    QVERIFY(!file.isEmpty());
    XLSX_READ(book, file);

    const QString letters = QStringLiteral("ABCDEF");
    for (int i = 0; i < letters.size(); ++i) {
        const QString c = letters.mid(i, 1);
        QVERIFY2(book.widths.contains(c), qPrintable(c));
        // storedWidth matches the width read from the file against columnWidth, the width the link
        // computed for that column.
        QVERIFY2(xlsxtest::storedWidth(book.widths.value(c), link.columnWidth(i + 1)),
                 qPrintable(QStringLiteral("%1: %2 for %3")
                                .arg(c)
                                .arg(book.widths.value(c))
                                .arg(link.columnWidth(i + 1))));
    }
    QVERIFY(book.widths["A"] < book.widths["B"]);
    QVERIFY(book.widths["B"] < book.widths["C"]);
    QVERIFY(book.widths["C"] < book.widths["D"]);
    QVERIFY(book.widths["E"] < book.widths["F"]);
    // Roughly a character of the sheet's digits per character, with some room: wide enough to
    // show the text, not a page wide.
    for (int i = 0; i < texts.size(); ++i) {
        const double w = book.widths.value(letters.mid(i, 1));
        QVERIFY2(w >= 0.6 * texts[i].size() + 1 && w <= 1.6 * texts[i].size() + 2,
                 qPrintable(QStringLiteral("%1: %2").arg(texts[i]).arg(w)));
    }
    // Columns never fitted carry no width in the file, and columnWidth reports -1 for them.
    QVERIFY(!book.widths.contains("G"));
    QVERIFY(!book.widths.contains("H"));
    QCOMPARE(link.columnWidth(7), -1.0);
}

// Fitting takes every text of the column at that moment, also those written without fitting,
// and gives room back when the widest text was overwritten by a shorter one.
void TestXlsxLink::fitMeasuresTheWholeColumn()
{
    const QString longName = QStringLiteral("Константинопольский Константин Константинович");
    // A separate link fits each text alone in an empty column, giving the wide and narrow widths
    // the second link must reach.
    ExcelLink reference;
    QCOMPARE(reference.OpenExcel(), 1);
    reference.WriteExcelCell(1, 1, 1, longName, true, true, false);
    reference.WriteExcelCell(1, 2, 1, QStringLiteral("Ли"), true, true, false);
    const double wide = reference.columnWidth(1);
    const double narrow = reference.columnWidth(2);

    ExcelLink link;
    QCOMPARE(link.OpenExcel(), 1);
    // The long name, written unfitted, is still measured by the fitted write of "Ли" below it, so
    // column A takes the long name's width.
    link.WriteExcelValue(1, 1, 5, longName);
    link.WriteExcelCell(1, 1, 6, QStringLiteral("Ли"), true, true, false);
    QCOMPARE(link.columnWidth(1), wide);
    // Written later without fitting: the width stays as last fitted.
    link.WriteExcelCell(1, 2, 1, QStringLiteral("Ли"), true, true, false);
    link.WriteExcelValue(1, 2, 2, longName);
    QCOMPARE(link.columnWidth(2), narrow);
    // The next fitted write, of a short text, widens column B to the long name written earlier in
    // row 2.
    link.WriteExcelCell(1, 2, 3, QStringLiteral("Ли"), true, true, false);
    QCOMPARE(link.columnWidth(2), wide);
    // The long text replaced by a short one: the next fit shrinks the column.
    link.WriteExcelValue(1, 2, 2, QStringLiteral("Ли"));
    link.WriteExcelCell(1, 2, 3, QStringLiteral("Ли"), true, true, false);
    QCOMPARE(link.columnWidth(2), narrow);

    const QString file = show(link);
    QVERIFY(!file.isEmpty());
    XLSX_READ(book, file);
    QVERIFY(xlsxtest::storedWidth(book.widths.value("A"), wide));
    QVERIFY(xlsxtest::storedWidth(book.widths.value("B"), narrow));
}

// Short whole numbers are measured apart from other texts: "7", "07" and "0007" each take the
// room of their own digits, and so does a number too long for that, in any order of writing
// and in every workbook of the run.
void TestXlsxLink::wholeNumbersByLength()
{
    // Lengths one to five digits with leading zeros, plus 9999 and 10000 for a four- against a
    // five-digit number.
    const QStringList texts = {QStringLiteral("7"), QStringLiteral("07"), QStringLiteral("007"),
                               QStringLiteral("0007"), QStringLiteral("00007"),
                               QStringLiteral("9999"), QStringLiteral("10000")};
    QList<double> first;
    // Two rounds, forward and reversed, each on a new link; the second round's widths must equal
    // the first.
    for (bool reversed : {false, true}) {
        ExcelLink link;
        QCOMPARE(link.OpenExcel(), 1);
        for (int k = 0; k < texts.size(); ++k) {
            const int i = reversed ? int(texts.size()) - 1 - k : k;
            link.WriteExcelCell(1, i + 1, 1, texts[i], true, true, false);
        }
        QList<double> widths;
        for (int i = 0; i < texts.size(); ++i) {
            const double w = link.columnWidth(i + 1);
            // Digits are as wide as each other in the sheet's fonts.
            QVERIFY2(qAbs(w - (texts[i].size() + 0.5)) < 0.2,
                     qPrintable(QStringLiteral("%1: %2").arg(texts[i]).arg(w)));
            widths << w;
        }
        // Indices 0 to 4 hold lengths 1 to 5, so their widths must strictly grow.
        for (int i = 1; i < 5; ++i)
            QVERIFY2(widths[i - 1] < widths[i], qPrintable(texts[i]));
        QVERIFY(widths[5] < widths[6]);
        if (reversed)
            QCOMPARE(widths, first);
        first = widths;
    }
}

void TestXlsxLink::cyrillicThroughout()
{
    QTemporaryDir dir;
    // The folder path itself has a Cyrillic part, so the file path, not just the cell texts, must
    // survive encoding.
    const QString folder = QDir(dir.path()).filePath(QStringLiteral("Документы/Tabel"));
    m_seams->spreadsheets.setFolder(folder);

    ExcelLink link(nullptr, QStringLiteral("Табель март 2021"));
    QCOMPARE(link.OpenExcel(), 1);
    const QString texts[]
        = {QStringLiteral("Фамилия И.О."), QStringLiteral("Щукин Ёжик Ъ."),
           QStringLiteral("Колёсная пара «Э-2» (грунт)"), QStringLiteral("ёЁ№ — «»")};
    for (int i = 0; i < 4; ++i)
        link.WriteExcelCell(1, 1, i + 1, texts[i], i % 2 == 0, true, i == 0);
    const QString file = show(link);
    QCOMPARE(file,
             QDir(folder).filePath(QStringLiteral("Табель март 2021 2021-03-15 09-30-05.xlsx")));
    QCOMPARE(link.lastFile(), file);
    XLSX_READ(book, file);

    // The only sheet carries the Russian default name.
    QCOMPARE(book.sheets, QStringList {QStringLiteral("Лист1")});
    for (int i = 0; i < 4; ++i)
        QCOMPARE(book.cell(QStringLiteral("A%1").arg(i + 1)).value.toString(), texts[i]);
    // The folder holds just the one saved file, with no temporary or second file left beside it.
    QCOMPARE(xlsxtest::filesIn(folder), QStringList {QFileInfo(file).fileName()});
}

// Columns with nothing in them (before the first written one) keep the default width through
// FitColumns: a width of 0 would hide whatever the user types there later.
void TestXlsxLink::fitLeavesEmptyColumns()
{
    ExcelLink link;
    QCOMPARE(link.OpenExcel(), 1);
    // Column 3 gets a text, column 2 only an empty text, and column 1 nothing at all.
    link.WriteExcelCell(1, 3, 1, QStringLiteral("Иванов Иван"), true, true, false);
    link.WriteExcelCell(1, 2, 1, QString(), true, true, false);
    QCOMPARE(link.FitColumns(), 1);
    QCOMPARE(link.columnWidth(1), -1.0);
    QCOMPARE(link.columnWidth(2), -1.0);
    QVERIFY(link.columnWidth(3) > 0);
    const QString file = show(link);
    QVERIFY(!file.isEmpty());
    XLSX_READ(book, file);
    QVERIFY(!book.widths.contains("A"));
    QVERIFY(!book.widths.contains("B"));
    QVERIFY(book.widths.value("C") > 0);
}

// An empty text writes nothing: the cell keeps what it had, no box, no fitting.
void TestXlsxLink::emptyTextWritesNothing()
{
    ExcelLink idle;
    // Without OpenExcel, an empty text still makes both calls return 1.
    QCOMPARE(idle.WriteExcelCell(1, 1, 1, QString(), false, true, true), 1);
    QCOMPARE(idle.WriteExcelValue(2, 1, 1, QString()), 1);

    ExcelLink link;
    QCOMPARE(link.OpenExcel(), 1);
    link.WriteExcelCell(1, 2, 2, QStringLiteral("Старое"), true, false, true);
    // Over "Старое" in B2, an empty write with asText false, fitting and plain weight leaves the
    // value, the "@" format and bold unchanged, as the checks below show.
    QCOMPARE(link.WriteExcelCell(1, 2, 2, QString(), false, true, false), 1);
    QCOMPARE(link.WriteExcelValue(1, 2, 2, QString()), 1);
    QCOMPARE(link.WriteExcelCell(1, 3, 3, QString(), true, true, true), 1);
    QCOMPARE(link.WriteExcelValue(1, 4, 4, QString()), 1);
    // Fitting was asked for but nothing was written, so columns 2 and 3 keep -1.
    QCOMPARE(link.columnWidth(2), -1.0);
    QCOMPARE(link.columnWidth(3), -1.0);
    const QString file = show(link);
    QVERIFY(!file.isEmpty());
    XLSX_READ(book, file);

    QCOMPARE(book.cells.keys(), QStringList {QStringLiteral("B2")});
    QCOMPARE(book.cell("B2").value.toString(), QStringLiteral("Старое"));
    QVERIFY(book.cell("B2").bold);
    QCOMPARE(book.cell("B2").format, QStringLiteral("@"));
    QVERIFY(book.widths.isEmpty());
    QVERIFY(m_seams->messages.shown().isEmpty());
}

// The calls of the monthly timesheet export, on three workers: title, header, one row per
// worker with 31 days and the total.
void TestXlsxLink::timesheetShape()
{
    ExcelLink link(nullptr, QStringLiteral("Табель"));
    QCOMPARE(link.OpenExcel(), 1);
    // SetExcelVisible(false) succeeds without opening anything; the file reaches the seam only
    // through show.
    QCOMPARE(link.SetExcelVisible(false), 1);
    QVERIFY(m_seams->spreadsheets.opened().isEmpty());
    link.WriteExcelCell(1, 1, 1, QStringLiteral("Февраль 2021"), true, true, true);
    link.WriteExcelCell(1, 1, 2, QStringLiteral("Фамилия И.О."), true, true, true);
    for (int d = 1; d <= 31; ++d)
        link.WriteExcelCell(1, d + 1, 2, QString::number(d), false, true, true);
    link.WriteExcelCell(1, 33, 2, QStringLiteral("Итого"), true, true, true);
    const QStringList names = {QStringLiteral("Алексеев А.А."), QStringLiteral("Борисова Б.Б."),
                               QStringLiteral("Васильев-Ясенев В.В.")};
    for (int w = 0; w < names.size(); ++w) {
        const int row = w + 3;
        link.WriteExcelCell(1, 1, row, names[w], true, true, false);
        int sum = 0;
        for (int d = 1; d <= 31; ++d) {
            // Worker w works 8+w hours on days where (d+w) mod 7 is below 5, up to day 28. For
            // w=0, day 4 gives 8 and day 5 gives 0; days 29 to 31 always give 0.
            const int hours = (d + w) % 7 < 5 && d <= 28 ? 8 + w : 0;
            sum += hours;
            link.WriteExcelCell(1, d + 1, row, QString::number(hours), false, true, false);
        }
        link.WriteExcelCell(1, 33, row, QString::number(sum), false, true, false);
    }
    QVERIFY(m_seams->spreadsheets.opened().isEmpty());
    const QString file = show(link);
    QVERIFY(!file.isEmpty());
    XLSX_READ(book, file);

    // Row 1 holds 1 cell and row 2 holds 32 plus the name header: 1+1+32 = 34 = 2+32; each of 3
    // worker rows holds 33 cells, so 2+32+99 = 133.
    QCOMPARE(book.cells.size(), 2 + 32 + 3 * 33);
    QCOMPARE(book.cell("A1").value.toString(), QStringLiteral("Февраль 2021"));
    // AF is column 32, day 31 of the header; AG, column 33, holds the totals.
    QCOMPARE(book.cell("AF2").value.toInt(), 31);
    QCOMPARE(book.cell("AF2").type, QStringLiteral("n"));
    QVERIFY(book.cell("AF2").bold);
    QCOMPARE(book.cell("AG2").value.toString(), QStringLiteral("Итого"));
    QCOMPARE(book.cell("A5").value.toString(), names[2]);
    QCOMPARE(book.cell("AD5").value.toInt(), 0); // day 29 of February
    QCOMPARE(book.cell("AD5").type, QStringLiteral("n"));
    QVERIFY(book.cell("AG3").value.toInt() > 0);
    QCOMPARE(book.cell("AG3").type, QStringLiteral("n"));
    // The name column is as wide as the longest name, the longest text in it.
    ExcelLink reference;
    reference.OpenExcel();
    reference.WriteExcelCell(1, 1, 1, names[2], true, true, false);
    QVERIFY(xlsxtest::storedWidth(book.widths.value("A"), reference.columnWidth(1)));
    // Every one of the 33 columns got a fitted write, so each has a stored width.
    QCOMPARE(book.widths.size(), 33);
}

QTEST_MAIN(TestXlsxLink)
#include "tst_xlsx_link.moc"
