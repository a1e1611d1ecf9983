/*
 * Builds the per-worker summary in which quantities count only good pieces. Rows are grouped by
 * worker and, inside that, by item. Each detail line shows kind, operation, colour note, quantity
 * and amount. There are no column labels, and the only grand total is the amount.
 */
#include "workers_summary.h"

#include "core/worker_caption.h"

using namespace reports;
using namespace layouts;

namespace {
// Columns, mm from the left margin.
constexpr double kKind = 8, kKindW = 40, kVid = 48, kVidW = 40, kNote = 88, kNoteW = 32, kQty = 120,
                 kQtyW = 25, kSum = 150, kSumW = 40;
} // namespace

TForm16::TForm16(db::Connection *connection, QObject *parent)
    : ReportLayout(&t_Report, QStringLiteral("Отчет по рабочим"), parent)
    , t_Report(connection)
{
    setObjectName(QStringLiteral("TForm16"));
    t_Report.setObjectName(QStringLiteral("t_Report"));
    // kolvo already excludes rejects: 10 made with 2 rejected gives 8. Ordering by caption, person
    // id and then nom nests the item groups inside the worker groups.
    t_Report.setSql(QStringList {
        // Summed per person, by name; namesakes read apart.
        QStringLiteral("select ") + core::workerCaptionSql()
            + QStringLiteral(" fio, sum(smena.kol_vo-smena.brak) as kolvo, "),
        QStringLiteral("sum((kol_vo-brak)*smena.cena) as summa,vid_oper.vid,"),
        QStringLiteral("inventory_items.nom, oper.naimen, color from cmn_contractor.person "
                       "person,accounts_dep.smena,accounts_dep.inventory_items,accounts_dep."
                       "vid_oper,"),
        QStringLiteral("accounts_dep.oper where w_id=s_code::integer and "
                       "inventory_items.id=smena.i_id and vid_oper.id=oper.vid"),
        QStringLiteral("and oper.id=smena.o_id and smena.data<:data2 and smena.data>=:data1 "),
        QStringLiteral("group by person.id, inventory_items.nom, oper.naimen, vid_oper.vid, "
                       "color order by person.s_caption, person.id, inventory_items.nom"),
    });

    // The amounts in one format down the column: rows, subtotals and the total alike.
    Group worker = keyGroup(QStringLiteral("fio"),
                            {money(sumCell(QStringLiteral("summa"), kSum, kSumW)).inBold()},
                            Frame::below());
    // The item group is the inner one: it subtotals quantity and amount per item within a worker.
    Group item = keyGroup(QStringLiteral("nom"),
                          {sumCell(QStringLiteral("kolvo"), kQty, kQtyW).inBold().centred(),
                           money(sumCell(QStringLiteral("summa"), kSum, kSumW)).inBold()});
    // The kind's name and the colour note are computed from each row rather than read from one
    // field.
    Band detail = line({
        computedCell(productKind, kKind, kKindW),
        fieldCell(QStringLiteral("vid"), kVid, kVidW).centred(),
        computedCell(colourNote, kNote, kNoteW),
        fieldCell(QStringLiteral("kolvo"), kQty, kQtyW).centred(),
        money(fieldCell(QStringLiteral("summa"), kSum, kSumW)),
    });
    // The empty label list leaves the column label band without cells.
    m_layout = summaryScheme(
        QStringLiteral("Отчет по рабочим"), {}, {std::move(worker), std::move(item)},
        std::move(detail),
        {money(sumCell(QStringLiteral("summa"), kSum, kSumW))});
}
