/*
 * Builds a detailed output report over a period: per item name, mark, operation kind, product kind
 * and colour, the query sums pieces, rejects, value as good pieces times price, and mass from all
 * pieces, rejects included. Rows are grouped by item name, each group closing with bold sums of
 * rejects, mass, quantity and value, and the report ends with grand totals of the same four
 * columns. The data1 and data2 parameters carry the period and must be set before the query is
 * opened.
 */
#include "products_detail.h"

using namespace reports;
using namespace layouts;

namespace {
// Each column starts where the one before it ends (for example 62 + 12 = 74), and the last ends at
// 166 + 24 = 190 mm, the width of the group header. Widening one column means moving every column
// after it.
constexpr double kMarka = 0, kMarkaW = 32, kVid = 32, kVidW = 30, kColor = 62, kColorW = 12,
                 kKind = 74, kKindW = 34, kBrk = 108, kBrkW = 16, kMass = 124, kMassW = 22,
                 kQty = 146, kQtyW = 20, kSum = 166, kSumW = 24;
} // namespace

// The base keeps only the pointer, so handing it the member before that member is built works as
// long as the base does not use it.
TForm21::TForm21(db::Connection *connection, QObject *parent)
    : ReportLayout(&i_Report, QStringLiteral("Детальный отчет по продукции"), parent)
    , i_Report(connection)
{
    setObjectName(QStringLiteral("TForm21"));
    i_Report.setObjectName(QStringLiteral("i_Report"));
    // Per item (grouped on its nomenclature name), mark, operation kind, product kind and
    // colour over the period; ordered by the name so that each group is printed in one piece.
    i_Report.setSql(QStringList {
        QStringLiteral("select inventory_items.nom, inventory_items.marka, vid_oper.vid, "
                       "oper.naimen, smena.color,"),
        QStringLiteral("sum(smena.kol_vo) as kolvo, sum(smena.brak) as brk, "),
        QStringLiteral("sum((kol_vo-brak)*smena.cena) as summa, "
                       "round((inventory_items.massa*sum(smena.kol_vo))::numeric,2) as mass"),
        QStringLiteral("from accounts_dep.smena, accounts_dep.inventory_items, accounts_dep.oper, "
                       "accounts_dep.vid_oper"),
        QStringLiteral("where smena.i_id=inventory_items.id and smena.o_id=oper.id and "
                       "oper.vid=vid_oper.id"),
        QStringLiteral("and smena.data<:data2 and smena.data>=:data1"),
        QStringLiteral("group by inventory_items.nom, inventory_items.marka, vid_oper.vid, "
                       "oper.naimen, smena.color, inventory_items.massa"),
        QStringLiteral("order by inventory_items.nom, inventory_items.marka, vid_oper.vid, "
                       "oper.naimen, smena.color"),
    });

    // money() gives the #0.00 mask and right alignment. Rejects and quantity are right-aligned
    // with no mask, so their subtotals print as the sums come.
    Group item = keyGroup(QStringLiteral("nom"),
                          {sumCell(QStringLiteral("brk"), kBrk, kBrkW).inBold().right(),
                           money(sumCell(QStringLiteral("mass"), kMass, kMassW)).inBold(),
                           sumCell(QStringLiteral("kolvo"), kQty, kQtyW).inBold().right(),
                           money(sumCell(QStringLiteral("summa"), kSum, kSumW)).inBold()});
    // The colour is printed as the stored value in a narrow centred column; this line does not
    // pass it through colourNote.
    Band detail = line({
        fieldCell(QStringLiteral("marka"), kMarka, kMarkaW),
        fieldCell(QStringLiteral("vid"), kVid, kVidW),
        fieldCell(QStringLiteral("color"), kColor, kColorW).centred(),
        computedCell(productKind, kKind, kKindW),
        fieldCell(QStringLiteral("brk"), kBrk, kBrkW).right(),
        money(fieldCell(QStringLiteral("mass"), kMass, kMassW)),
        fieldCell(QStringLiteral("kolvo"), kQty, kQtyW).right(),
        money(fieldCell(QStringLiteral("summa"), kSum, kSumW)),
    });
    // The totals are left plain here because summaryScheme sets every total cell in bold and
    // places it over the whole report.
    m_layout = summaryScheme(QStringLiteral("Детальный отчет по продукции"),
                             {columnLabel(QStringLiteral("Брак"), kBrk, kBrkW),
                              columnLabel(QStringLiteral("Коробки"), kMass, kMassW),
                              columnLabel(QStringLiteral("Кол-во"), kQty, kQtyW),
                              columnLabel(QStringLiteral("Сумма"), kSum, kSumW)},
                             {std::move(item)}, std::move(detail),
                             {sumCell(QStringLiteral("brk"), kBrk, kBrkW).right(),
                              money(sumCell(QStringLiteral("mass"), kMass, kMassW)),
                              sumCell(QStringLiteral("kolvo"), kQty, kQtyW).right(),
                              money(sumCell(QStringLiteral("summa"), kSum, kSumW))});
}
