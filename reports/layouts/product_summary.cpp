/*
 * Builds a summary of output over a period: the query adds up each item's pieces less rejects per
 * operation kind, product kind, colour and mass factor, and gives the mass column as the factor
 * times that sum, rounded to two places. Rows are grouped by item name, each group closing with
 * bold sums of mass and quantity, and the report ends with grand totals of the same two columns.
 * The period reaches the query through the data1 and data2 parameters, so they must be set before
 * it is opened.
 */
#include "product_summary.h"

using namespace reports;
using namespace layouts;

namespace {
// The item's boxes per piece stand in a column of their own: items of one name that differ
// only in it would otherwise print as look-alike lines.
constexpr double kKind = 8, kKindW = 40, kVid = 48, kVidW = 40, kNote = 88, kNoteW = 32,
                 kFactor = 120, kFactorW = 20, kMass = 140, kMassW = 25, kQty = 165, kQtyW = 25;
// The boxes in one format down their column, rows, subtotals and the total alike: a piece may
// take half a box.
const QString kBoxes = QStringLiteral("#0.00");
} // namespace

// The base only stores the query's pointer here, so passing the member before it is constructed is
// fine as long as the base does not use it.
TForm17::TForm17(db::Connection *connection, QObject *parent)
    : ReportLayout(&t_Report, QStringLiteral("Отчет по продукции"), parent)
    , t_Report(connection)
{
    setObjectName(QStringLiteral("TForm17"));
    t_Report.setObjectName(QStringLiteral("t_Report"));
    // The period is half-open: data1 is included and data2 is not. Ordering by nom keeps each
    // item's rows together, which the group on nom below needs to print each item once.
    t_Report.setSql(QStringList {
        QStringLiteral("select sum(smena.kol_vo-smena.brak) as kolvo, vid_oper.vid,"),
        QStringLiteral("inventory_items.nom, oper.naimen, color, inventory_items.massa, "
                       "round((inventory_items.massa*sum(smena.kol_vo-smena.brak))::numeric,2) "
                       "as mass"),
        QStringLiteral("from accounts_dep.smena,accounts_dep.inventory_items,accounts_dep."
                       "vid_oper, accounts_dep.oper where inventory_items.id=smena.i_id and "
                       "vid_oper.id=oper.vid"),
        QStringLiteral("and oper.id=smena.o_id and smena.data<:data2 and smena.data>=:data1 "),
        QStringLiteral("group by inventory_items.nom,color, oper.naimen, vid_oper.vid, "
                       "inventory_items.massa order by inventory_items.nom"),
    });

    // The subtotal uses the same mask as the rows, so 12.5 boxes prints as 12.50 in both.
    Group item = keyGroup(QStringLiteral("nom"),
                          {sumCell(QStringLiteral("mass"), kMass, kMassW)
                               .withMask(kBoxes)
                               .inBold()
                               .centred(),
                           sumCell(QStringLiteral("kolvo"), kQty, kQtyW).inBold().centred()});
    // The columns end at 165 + 25 = 190 mm, the width of the group header's name cell; any new
    // column has to fit inside that.
    Band detail = line({
        computedCell(productKind, kKind, kKindW),
        fieldCell(QStringLiteral("vid"), kVid, kVidW).centred(),
        computedCell(colourNote, kNote, kNoteW),
        fieldCell(QStringLiteral("massa"), kFactor, kFactorW).centred(),
        fieldCell(QStringLiteral("mass"), kMass, kMassW).withMask(kBoxes).centred(),
        fieldCell(QStringLiteral("kolvo"), kQty, kQtyW).centred(),
    });
    // Labels stand only over the three numeric columns, and the totals are left plain here because
    // summaryScheme sets them in bold.
    m_layout = summaryScheme(
        QStringLiteral("Отчет по продукции"),
        {columnLabel(QStringLiteral("Кор./шт."), kFactor, kFactorW),
         columnLabel(QStringLiteral("Коробки"), kMass, kMassW),
         columnLabel(QStringLiteral("Количество"), kQty, kQtyW)},
        {std::move(item)}, std::move(detail),
        {sumCell(QStringLiteral("mass"), kMass, kMassW).withMask(kBoxes).centred(),
         sumCell(QStringLiteral("kolvo"), kQty, kQtyW).centred()});
}
