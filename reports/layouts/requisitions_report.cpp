/*
 * Builds the detailed requisitions summary. The query adds up shift output over the period from
 * data1 up to but not including data2, per requisition number, item, mark, operation, kind and
 * colour. The layout prints one group per requisition and item with subtotals, the detail lines
 * under it, and grand totals at the end. The caller sets the period and product kind through
 * ReportLayout, opens the query and then prepares.
 */
#include "requisitions_report.h"

using namespace reports;
using namespace layouts;

namespace {
// Every number under its own title, the boxes under "Коробки", with room between the columns;
// the texts of the narrow columns are fitted rather than run into their neighbours.
constexpr double kMarka = 0, kMarkaW = 24, kVid = 25, kVidW = 18, kColor = 44, kColorW = 9,
                 kKind = 54, kKindW = 30, kBrk = 85, kBrkW = 11, kNom = 98, kNomW = 38, kMass = 137,
                 kMassW = 17, kQty = 155, kQtyW = 15, kSum = 171, kSumW = 19;
} // namespace

// The report's caption and the scheme's name are the same text.
TForm25::TForm25(db::Connection *connection, QObject *parent)
    : ReportLayout(&i_Report, QStringLiteral("Детальный отчет по заявкам"), parent)
    , i_Report(connection)
{
    setObjectName(QStringLiteral("TForm25"));
    i_Report.setObjectName(QStringLiteral("i_Report"));
    // summa counts only good pieces while kolvo and brk keep the raw counts: kol_vo 10, brak 2,
    // cena 5 gives kolvo 10, brk 2, summa (10-2)*5 = 40. mass is massa times the summed quantity,
    // rounded to two decimals.
    i_Report.setSql(QStringList {
        QStringLiteral("select inventory_items.marka, vid_oper.vid vid, oper.naimen, "
                       "inventory_items.nom, sum(smena.kol_vo) as kolvo, sum(smena.brak) as brk, "),
        QStringLiteral("sum((kol_vo-brak)*smena.cena) as summa, color, "
                       "round((inventory_items.massa*sum(smena.kol_vo))::numeric,2) as mass, "
                       "doc_in.s_number  "),
        QStringLiteral("from accounts_dep.inventory_items,accounts_dep.oper,accounts_dep.smena,"
                       "accounts_dep.vid_oper, mnf_doc.doc doc_in where smena.o_id=oper.id and "
                       "smena.i_id=inventory_items.id "),
        QStringLiteral(
            "and smena.o_id=oper.id and oper.vid=vid_oper.id and smena.data<:data2 and "),
        QStringLiteral("smena.data>=:data1 and doc_in.id = smena.id_doc group by  s_number, "
                       "inventory_items.nom, marka, vid_oper.vid, oper.naimen, color,massa "),
        QStringLiteral("order by s_number, inventory_items.nom,marka, vid_oper.vid, oper.naimen"),
    });

    // Footer subtotals sit under the same columns as the detail, in bold: rejects, mass, quantity
    // and amount.
    Group item = keyGroup(QStringLiteral("nom"),
                          {sumCell(QStringLiteral("brk"), kBrk, kBrkW).inBold().right(),
                           money(sumCell(QStringLiteral("mass"), kMass, kMassW)).inBold(),
                           sumCell(QStringLiteral("kolvo"), kQty, kQtyW).inBold().right(),
                           money(sumCell(QStringLiteral("summa"), kSum, kSumW)).inBold()});
    // The header names the requisition. The rows come ordered by requisition, then item: the
    // group also breaks when the requisition changes, so that the rows of one requisition are
    // never printed (and summed) under another's number when both begin with the same item.
    item.keyField.clear();
    // With the field key cleared, the key joins requisition and item with a newline. Requisition
    // "12" with item "A" gives "12\nA" and requisition "13" with item "A" gives "13\nA", so they
    // are separate groups. Equal keys are adjacent because the query orders by s_number first,
    // then nom.
    item.key = [](const Row &r) {
        return QVariant(r.text(QStringLiteral("s_number")) + u'\n' + r.text(QStringLiteral("nom")));
    };
    // The header spans the full 190 mm and shows only the requisition number; the item's name
    // appears in the detail's nom column.
    item.header = line({fieldCell(QStringLiteral("s_number"), 0, 190).inBold()});
    // Applied after the header is replaced, so it acts on the band that actually prints.
    keepTogether(item);
    // Text columns are fitted into their widths, colour is centred, counts sit at the right, and
    // mass and amount use two decimals.
    Band detail = line({
        fieldCell(QStringLiteral("marka"), kMarka, kMarkaW).fitted(),
        fieldCell(QStringLiteral("vid"), kVid, kVidW).fitted(),
        fieldCell(QStringLiteral("color"), kColor, kColorW).centred(),
        computedCell(productKind, kKind, kKindW).fitted(),
        fieldCell(QStringLiteral("brk"), kBrk, kBrkW).right(),
        fieldCell(QStringLiteral("nom"), kNom, kNomW).fitted(),
        money(fieldCell(QStringLiteral("mass"), kMass, kMassW)),
        fieldCell(QStringLiteral("kolvo"), kQty, kQtyW).right(),
        money(fieldCell(QStringLiteral("summa"), kSum, kSumW)),
    });
    // Labels stand only over the numeric and item columns, with the mass column labelled
    // "Коробки". The grand totals repeat the four subtotals, not in bold.
    m_layout = summaryScheme(QStringLiteral("Детальный отчет по заявкам"),
                             {columnLabel(QStringLiteral("Брак"), kBrk, kBrkW),
                              columnLabel(QStringLiteral("Номенкл."), kNom, kNomW),
                              columnLabel(QStringLiteral("Коробки"), kMass, kMassW),
                              columnLabel(QStringLiteral("Кол-во"), kQty, kQtyW),
                              columnLabel(QStringLiteral("Сумма"), kSum, kSumW)},
                             {std::move(item)}, std::move(detail),
                             {sumCell(QStringLiteral("brk"), kBrk, kBrkW).right(),
                              money(sumCell(QStringLiteral("mass"), kMass, kMassW)),
                              sumCell(QStringLiteral("kolvo"), kQty, kQtyW).right(),
                              money(sumCell(QStringLiteral("summa"), kSum, kSumW))});
}
