/*
 * Provides the base for windows that fill a grid from their own query. "Отбор" closes the query,
 * moves it to the report source's connection, binds the period and kind, reopens it and refits the
 * columns. openFromMenu offers the previous month and shows the window modally. The kind column is
 * painted by a delegate that shows the kind's name instead of its number.
 */
#include "period_report_window.h"

#include "core/data_module.h"
#include "core/forms.h"
#include "ui/buttons.h"
#include "ui/seams.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace reports {

namespace {

// The product kind column: drawn as usual, then cleared and written with the kind's name.
class KindDelegate : public QStyledItemDelegate
{
public:
    // Parented to the grid, so Qt deletes it together with the grid.
    explicit KindDelegate(ui::DataGrid *grid)
        : QStyledItemDelegate(grid)
        , m_grid(grid)
    {
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        // The base paint runs first; the fill below then covers the whole cell, including the
        // number it drew.
        QStyledItemDelegate::paint(painter, option, index);
        const db::Dataset *ds = m_grid->dataset();
        // Without an open dataset, the default painting stays as it is.
        if (!ds || !ds->isOpen())
            return;
        painter->save();
        painter->fillRect(option.rect, m_grid->palette().brush(QPalette::Base));
        // Mark and kind are read from the dataset row by field name, independent of the column's
        // position.
        const QString marka
            = ds->valueAt(index.row(), ds->fieldIndex(QStringLiteral("marka"))).toString();
        const qint64 naimen
            = ds->valueAt(index.row(), ds->fieldIndex(QStringLiteral("naimen"))).toLongLong();
        // A blank mark gives empty text, so the cell stays blank after the fill.
        const QString text = PeriodReportWindow::kindCellText(marka, naimen);
        if (!text.isEmpty()) {
            painter->setFont(option.font);
            painter->setPen(m_grid->palette().color(QPalette::Text));
            painter->drawText(option.rect.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop, text);
        }
        // Restoring the painter keeps the font and pen changes from reaching later cells.
        painter->restore();
    }

private:
    ui::DataGrid *m_grid;
};

} // namespace

PeriodReportWindow::PeriodReportWindow(const QString &caption, const QStringList &sql,
                                       const QList<db::DatasetModel::Column> &columns,
                                       QWidget *parent)
    : ui::Window(caption, parent)
{
    // The query starts on the main connection; each "Отбор" sets the report source's connection
    // before opening.
    m_query.setConnection(&dataModule().ADO_DB);
    m_query.setSql(sql);

    DBGrid1 = new ui::DataGrid;
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setDataset(&m_query);
    DBGrid1->setColumns(columns);
    // Rows are the font height plus 6 px tall.
    DBGrid1->verticalHeader()->setDefaultSectionSize(DBGrid1->fontMetrics().height() + 6);
    // The kind column gets the delegate and a fixed 140 px, which fitColumns leaves alone. Name
    // and mark columns start at 180 px until the first fit.
    for (int i = 0; i < columns.size(); ++i) {
        if (columns[i].field == QLatin1String("naimen")) {
            DBGrid1->setItemDelegateForColumn(i, new KindDelegate(DBGrid1));
            DBGrid1->setColumnWidth(i, 140);
        } else if (columns[i].field == QLatin1String("fio")
                   || columns[i].field == QLatin1String("marka")) {
            DBGrid1->setColumnWidth(i, 180);
        }
    }

    RadioGroup1 = new RadioGroup;
    GroupBox1 = new PeriodBox;
    DTPicker1 = GroupBox1->DTPicker1;
    DTPicker2 = GroupBox1->DTPicker2;
    const QDate today = ui::today();
    // Both dates start at today; openFromMenu replaces them with the previous month.
    DTPicker1->setDate(today);
    DTPicker2->setDate(today);

    // Created before addButton, which adds each button to this layout.
    m_buttons = new QVBoxLayout;
    Button1 = addButton(QStringLiteral("Отбор"), "Button1");
    Button1->setDefault(true);

    auto *side = new QVBoxLayout;
    side->addWidget(RadioGroup1);
    side->addWidget(GroupBox1);
    side->addLayout(m_buttons);
    // This label is passed to the report source in Button1Click.
    LabelSource = ReportSource::makeLabel();
    side->addWidget(LabelSource);
    side->addStretch(1);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(side);

    ui::connectGuarded(Button1, &QPushButton::clicked, this, &PeriodReportWindow::Button1Click);
}

QList<db::DatasetModel::Column> PeriodReportWindow::reportColumns(bool withWorker)
{
    const auto left = Qt::AlignLeft | Qt::AlignVCenter;
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    QList<db::DatasetModel::Column> columns {
        {QStringLiteral("marka"), QStringLiteral("Марка изделия"), left, true},
        {QStringLiteral("vid"), QStringLiteral("Операция"), left, true},
        {QStringLiteral("naimen"), QStringLiteral("Вид"), left, true},
        // Quantities with the decimals of material quantities where a row has any, amounts
        // with two as the printed reports show them.
        {QStringLiteral("kolvo"), QStringLiteral("Кол-во"), right, true, 3, true},
        {QStringLiteral("brk"), QStringLiteral("Брак"), right, true, 0},
        {QStringLiteral("summa"), QStringLiteral("Сумма"), right, true, 2},
    };
    if (withWorker)
        columns.prepend({QStringLiteral("fio"), QStringLiteral("ФИО"), left, true});
    return columns;
}

QPushButton *PeriodReportWindow::addButton(const QString &text, const char *name)
{
    auto *b = ui::namedButton(text, name);
    m_buttons->addWidget(b);
    return b;
}

// A mark of only spaces counts as blank after trimming; a kind of 2 with a mark gives "Ошибка".
QString PeriodReportWindow::kindCellText(const QString &marka, qint64 naimen)
{
    if (marka.trimmed().isEmpty())
        return {};
    switch (naimen) {
    case 0:
        return QStringLiteral("Готовая продукция");
    case 1:
        return QStringLiteral("Заготовки");
    default:
        return QStringLiteral("Ошибка");
    }
}

void PeriodReportWindow::openFromMenu()
{
    setPreviousMonth(*GroupBox1, ui::today());
    m_query.close();
    // Declared after close and before showModal, so it covers the whole modal run.
    const db::CloseOnExit closer(m_query);
    ui::showModal(this);
}

void PeriodReportWindow::Button1Click()
{
    // Closed first, so the connection and parameters change on a closed query. Columns are fitted
    // only after open, once the rows are there.
    m_query.close();
    m_query.setConnection(&dataModule().reportSource.connection(this, LabelSource));
    applySelection(m_query, DTPicker1->date(), DTPicker2->date(), RadioGroup1->itemIndex());
    m_query.open();
    fitColumns();
}

void PeriodReportWindow::fitColumns()
{
    // The kind column is drawn with the kind's name, not its number: it keeps its width.
    const auto &columns = DBGrid1->gridModel()->columns();
    for (int i = 0; i < columns.size(); ++i) {
        if (columns[i].field != QLatin1String("naimen"))
            DBGrid1->resizeColumnToContents(i);
    }
}

// The button stays visible, disabled, with the reason as its tooltip.
void PeriodReportWindow::notYetMade(QPushButton *button, const QString &why)
{
    button->setEnabled(false);
    button->setToolTip(why);
}

} // namespace reports
