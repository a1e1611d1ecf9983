/*
 * Builds the detailed per-worker summary for a period. The query sums quantity, rejects, pay and
 * bonus per person, mark, operation, kind and colour. One group per worker prints the detail lines
 * and then a two-line footer: the subtotals, and under them the pay with bonus added. The grand
 * totals cover rejects, quantity and pay.
 */
#include "workers_detail.h"

#include "core/worker_caption.h"

using namespace reports;
using namespace layouts;

namespace {
// Each column begins where the previous one ends, e.g. kVid 32 = kMarka 0 + kMarkaW 32. The last
// column ends at 168 + 22 = 190 mm.
constexpr double kMarka = 0, kMarkaW = 32, kVid = 32, kVidW = 30, kColor = 62, kColorW = 12,
                 kKind = 74, kKindW = 34, kBrk = 108, kBrkW = 16, kQty = 124, kQtyW = 22,
                 kSum = 146, kSumW = 22, kPrize = 168, kPrizeW = 22;
} // namespace

TForm20::TForm20(db::Connection *connection, QObject *parent)
    : ReportLayout(&w_Report, QStringLiteral("Детальный отчет по рабочим"), parent)
    , w_Report(connection)
{
    setObjectName(QStringLiteral("TForm20"));
    w_Report.setObjectName(QStringLiteral("w_Report"));
    // The bonus is prize percent of the good pieces' amount: prize 10, kol_vo 10, brak 2, cena 5
    // gives 10*8*5/100 = 4. Ordering by caption and then id keeps each person's rows together,
    // which the fio group needs.
    w_Report.setSql(QStringList {
        // Summed per person, by name; namesakes read apart.
        QStringLiteral("select ") + core::workerCaptionSql()
            + QStringLiteral(" fio, inventory_items.marka, vid_oper.vid, oper.naimen, "),
        QStringLiteral("sum(smena.kol_vo) as kolvo, sum(smena.brak) as brk, sum((kol_vo-brak)*"),
        QStringLiteral("smena.cena) as summa, color, sum(prize*(kol_vo-brak)*cena/100) as "
                       "s_prize "),
        QStringLiteral("from cmn_contractor.person person,accounts_dep.inventory_items,"
                       "accounts_dep.oper,accounts_dep.smena,accounts_dep.vid_oper where "),
        QStringLiteral("smena.o_id=oper.id and smena.w_id=s_code::integer and "
                       "smena.i_id=inventory_items.id "),
        QStringLiteral("and smena.o_id=oper.id and w_id=s_code::integer and oper.vid=vid_oper.id "),
        QStringLiteral("and smena.data<:data2 and smena.data>=:data1 group by person.id, marka, "),
        QStringLiteral("vid_oper.vid, oper.naimen, color order by person.s_caption, person.id, "
                       "marka, vid_oper.vid, oper.naimen"),
    });

    // The first footer line, at offset 0, holds the subtotals. The second, at offset kLine, holds
    // "Итог:" under the quantity column and the total pay under the amount column.
    Group worker = keyGroup(
        QStringLiteral("fio"),
        {sumCell(QStringLiteral("brk"), kBrk, kBrkW).inBold().right().at(0, kLine),
         sumCell(QStringLiteral("kolvo"), kQty, kQtyW).inBold().right().at(0, kLine),
         money(sumCell(QStringLiteral("summa"), kSum, kSumW)).inBold().at(0, kLine),
         money(sumCell(QStringLiteral("s_prize"), kPrize, kPrizeW)).inBold().at(0, kLine),
         labelCell(QStringLiteral("Итог:"), kQty, kQtyW).inBold().right().at(kLine, kLine),
         // The worker's pay with the bonus: the sum of both columns.
         money(sumCell(
                   [](const Row &r) {
                       // Summed row by row: rows with summa 40 and prize 4, and summa 10 and prize
                       // 1, give 55.
                       return QVariant(r.number(QStringLiteral("summa"))
                                       + r.number(QStringLiteral("s_prize")));
                   },
                   kSum, kSumW))
             .inBold()
             .at(kLine, kLine)});
    // Twice the row height, so the second line placed at kLine falls inside the band.
    worker.footer->height = 2 * kLine;
    Band detail = line({
        fieldCell(QStringLiteral("marka"), kMarka, kMarkaW),
        fieldCell(QStringLiteral("vid"), kVid, kVidW).centred(),
        fieldCell(QStringLiteral("color"), kColor, kColorW).centred(),
        computedCell(productKind, kKind, kKindW),
        fieldCell(QStringLiteral("brk"), kBrk, kBrkW).right(),
        fieldCell(QStringLiteral("kolvo"), kQty, kQtyW).right(),
        money(fieldCell(QStringLiteral("summa"), kSum, kSumW)),
        money(fieldCell(QStringLiteral("s_prize"), kPrize, kPrizeW)),
    });
    m_layout = summaryScheme(QStringLiteral("Детальный отчет по рабочим"),
                             {columnLabel(QStringLiteral("Брак"), kBrk, kBrkW),
                              columnLabel(QStringLiteral("Количество"), kQty, kQtyW),
                              columnLabel(QStringLiteral("Сумма"), kSum, kSumW),
                              columnLabel(QStringLiteral("Премия"), kPrize, kPrizeW)},
                             {std::move(worker)}, std::move(detail),
                             {sumCell(QStringLiteral("brk"), kBrk, kBrkW).right(),
                              sumCell(QStringLiteral("kolvo"), kQty, kQtyW).right(),
                              money(sumCell(QStringLiteral("summa"), kSum, kSumW))});
}
