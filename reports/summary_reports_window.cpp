/*
 * Builds a dialog that turns a chosen period and product kind into one of five previewed reports
 * or a spreadsheet of products. Each report button hands its layout and a title to preview.
 * preview points the layout's query at the report source, fills in the period and kind, opens the
 * query and shows the prepared report. The Excel button runs XLS_Rep the same way and writes its
 * rows through m_excel. Both paths read the same two date editors and radio group, and both pass
 * LabelSource to the report source's connection.
 */
#include "summary_reports_window.h"

#include "core/data_module.h"
#include "core/forms.h"
#include "db/formats.h"
#include "reports/engine/preview_window.h"
#include "reports/layouts/product_summary.h"
#include "reports/layouts/products_detail.h"
#include "reports/layouts/requisitions_report.h"
#include "reports/layouts/workers_detail.h"
#include "reports/layouts/workers_summary.h"
#include "ui/buttons.h"
#include "ui/seams.h"

#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TForm18::TForm18(QWidget *parent)
    : ui::Window(QStringLiteral("Отчеты"), parent)
    , m_excel(this, QStringLiteral("Продукция"))
{
    setObjectName(QStringLiteral("TForm18"));
    RadioGroup1 = new reports::RadioGroup;
    GroupBox1 = new reports::PeriodBox;
    // The two date editors belong to the period box, and these pointers only alias them, so
    // reading DTPicker1 and DTPicker2 reads what the box shows.
    DTPicker1 = GroupBox1->DTPicker1;
    DTPicker2 = GroupBox1->DTPicker2;
    Button4 = ui::namedButton(QStringLiteral("Отчет по рабочим"), "Button4");
    Button2 = ui::namedButton(QStringLiteral("Отчет по продукции"), "Button2");
    Button1 = ui::namedButton(QStringLiteral("Детальный отчет по рабочим"), "Button1");
    Button3 = ui::namedButton(QStringLiteral("Детальный отчет по продукции"), "Button3");
    Button7 = ui::namedButton(QStringLiteral("Детальный отчет по заявкам"), "Button7");
    // The count of rows written shows only while an export runs and after it.
    Button6 = ui::namedButton(QStringLiteral("Excel"), "Button6");
    Button5 = ui::namedButton(QStringLiteral("Выход"), "Button5");
    // The note hooks itself onto m_excel's saved-note callback to show each saved workbook's path.
    // m_excel is built in the member list, so it already exists here.
    NoteExport = new reports::ExportNote(m_excel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(RadioGroup1);
    layout->addWidget(GroupBox1);
    // The buttons stand in this order, with Excel last, followed by the export note, the source
    // label and Exit.
    for (QPushButton *b : {Button4, Button2, Button1, Button3, Button7, Button6})
        layout->addWidget(b);
    layout->addWidget(NoteExport);
    LabelSource = ReportSource::makeLabel();
    layout->addWidget(LabelSource);
    layout->addWidget(Button5);
    layout->addStretch(1);
    setMinimumWidth(320);

    // XLS_Rep starts on the main database with its SQL fixed here, and each export replaces only
    // the connection. The query sums good pieces (kol_vo minus brak) over data1 ≤ data < data2,
    // and mass is massa times that sum: 40 made, 2 rejected and massa 0.5 give kolvo 38 and mass
    // 19.
    XLS_Rep.setConnection(&dataModule().ADO_DB);
    XLS_Rep.setSql(QStringList {
        QStringLiteral("select sum(smena.kol_vo-smena.brak) as kolvo, vid_oper.vid,"),
        QStringLiteral("inventory_items.nom, oper.naimen, color,inventory_items.massa*sum(smena."
                       "kol_vo-smena.brak) as mass "),
        QStringLiteral("from accounts_dep.smena,accounts_dep.inventory_items,accounts_dep.vid_oper,"
                       " accounts_dep.oper where inventory_items.id=smena.i_id and "
                       "vid_oper.id=oper.vid"),
        QStringLiteral("and oper.id=smena.o_id and smena.data<:data2 and smena.data>=:data1 "),
        QStringLiteral("group by inventory_items.nom,color, oper.naimen, vid_oper.vid, "
                       "inventory_items.massa order by inventory_items.nom")});

    ui::connectGuarded(Button4, &QPushButton::clicked, this, &TForm18::Button4Click);
    ui::connectGuarded(Button2, &QPushButton::clicked, this, &TForm18::Button2Click);
    ui::connectGuarded(Button1, &QPushButton::clicked, this, &TForm18::Button1Click);
    ui::connectGuarded(Button3, &QPushButton::clicked, this, &TForm18::Button3Click);
    ui::connectGuarded(Button7, &QPushButton::clicked, this, &TForm18::Button7Click);
    ui::connectGuarded(Button6, &QPushButton::clicked, this, &TForm18::Button6Click);
    ui::connectGuarded(Button5, &QPushButton::clicked, this, &TForm18::Button5Click);
}

void TForm18::preview(ReportLayout *layout, const QString &title)
{
    db::Dataset &q = layout->query();
    // The query is closed first so that the new connection, period and kind take effect at the
    // next open.
    q.close();
    q.setConnection(&dataModule().reportSource.connection(this, LabelSource));
    layout->setPeriod(DTPicker1->date(), DTPicker2->date());
    layout->setProductKind(RadioGroup1->itemIndex());
    q.open();
    // The query stays open while prepare and the preview read it, and closes when preview returns,
    // however it returns.
    const db::CloseOnExit closer(q);
    layout->setCaption(title + db::displayText(DTPicker1->date()) + QStringLiteral(" по ")
                       + db::displayText(DTPicker2->date()));
    // The preview's caption and the PDF's name carry the period too.
    reports::PreparedReport report = layout->prepare();
    report.title = reports::titleWithPeriod(report.title, DTPicker1->date(), DTPicker2->date());
    ui::showReportPreview(this, report);
}

void TForm18::Button4Click()
{
    // Each title begins with three blanks and ends in "с ", so the start date, " по " and the end
    // date follow it directly in the caption.
    preview(forms().workersSummary, QStringLiteral("   Отчет по рабочим за период с "));
}

void TForm18::Button2Click()
{
    preview(forms().productSummary, QStringLiteral("   Отчет по продукции за период с "));
}

void TForm18::Button1Click()
{
    preview(forms().workersDetail, QStringLiteral("   Детальный отчет по рабочим за период с "));
}

void TForm18::Button3Click()
{
    preview(forms().productsDetail, QStringLiteral("   Детальный отчет по продукции за период с "));
}

void TForm18::Button7Click()
{
    preview(forms().requisitionsReport,
            QStringLiteral("   Детальный отчет по заявкам за период с "));
}

// Colour 1 adds " (грунт)" and colour 2 or more adds the number, so vid "X" with colour 3 gives "X
// (цвет: 3)". A colour of 0 or below leaves vid bare.
QString TForm18::operationWithColour(const QString &vid, qint64 color)
{
    if (color == 1)
        return vid + QStringLiteral(" (грунт)");
    if (color > 1)
        return vid + QStringLiteral(" (цвет: %1)").arg(color);
    return vid;
}

void TForm18::Button6Click()
{
    exportProducts();
}

void TForm18::exportProducts()
{
    ui::BusyCursor busy;
    // The dataset is closed and reconnected on every export, so the chosen report source and the
    // current dates and kind apply.
    XLS_Rep.close();
    XLS_Rep.setConnection(&dataModule().reportSource.connection(this, LabelSource));
    reports::applySelection(XLS_Rep, DTPicker1->date(), DTPicker2->date(),
                            RadioGroup1->itemIndex());
    XLS_Rep.open();
    // Closed however the export ends.
    const db::CloseOnExit closer(XLS_Rep);
    // A failed OpenExcel ends the export with nothing written, and the closer still closes
    // XLS_Rep.
    if (m_excel.OpenExcel() == reports::ExcelLink::kFailed)
        return;
    // The file is named for the period, as the timesheet's is for its month.
    m_excel.setTitle(reports::titleWithPeriod(QStringLiteral("Продукция"), DTPicker1->date(),
                                              DTPicker2->date()));

    // n is read once after open. The lambda repaints the button at once, because the loop does not
    // return to the event loop before the export ends.
    const int n = XLS_Rep.recordCount();
    auto progress = [&](int k) {
        Button6->setText(QStringLiteral("Excel (%1 из %2)").arg(k).arg(n));
        Button6->repaint();
    };
    progress(0);
    const QString titles[]
        = {QStringLiteral("Наименование"), QStringLiteral("Операция"),
           QStringLiteral("Вид продукции"), QStringLiteral("Коробки"), QStringLiteral("Кол-во")};
    // Row 1 holds the five headers in columns 1 to 5, and the data rows start at row 2.
    for (int c = 0; c < 5; ++c)
        m_excel.WriteExcelValue(1, c + 1, 1, titles[c]);
    int row = 2;
    for (XLS_Rep.first(); !XLS_Rep.eof(); XLS_Rep.next()) {
        // WriteExcelValue skips empty text, so an empty field leaves its cell empty. Text that
        // reads as a number is stored as a number.
        m_excel.WriteExcelValue(1, 1, row, XLS_Rep.asString(QStringLiteral("nom")));
        m_excel.WriteExcelValue(1, 2, row,
                                operationWithColour(XLS_Rep.asString(QStringLiteral("vid")),
                                                    XLS_Rep.asInteger(QStringLiteral("color"))));
        m_excel.WriteExcelValue(
            1, 3, row, reports::productKindText(XLS_Rep.asInteger(QStringLiteral("naimen"))));
        // Column 4 takes the mass in general format, and column 5 takes kolvo rounded to a whole
        // number, so 37.6 becomes 38.
        m_excel.WriteExcelValue(1, 4, row,
                                db::formatGeneral(XLS_Rep.asFloat(QStringLiteral("mass"))));
        m_excel.WriteExcelValue(
            1, 5, row,
            QString::number(qint64(db::roundTo(XLS_Rep.asFloat(QStringLiteral("kolvo")), 0))));
        // row - 1 is the number of data rows written so far, so after row 2 the button reads
        // "Excel (1 из n)".
        progress(row - 1);
        ++row;
    }
    // Columns are fitted to their widest text. SetExcelVisible then saves the workbook under a new
    // name and opens it, and the link shows any failure itself.
    m_excel.FitColumns();
    m_excel.SetExcelVisible(true);
}

void TForm18::Button5Click()
{
    reject();
}
