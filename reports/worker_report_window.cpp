/*
 * Sets up the workers report window on the shared period-report base, giving it the title, the SQL
 * and the column set, and adds the window's three buttons.
 */
#include "worker_report_window.h"

#include "core/worker_caption.h"

#include <QPushButton>

// The query sums pieces, rejects and pay (good pieces times smena.cena) per person, marka,
// operation kind and operation name over data1 ≤ data < data2. Persons join workers where s_code
// equals the worker id as text. For example, 10 made and 1 rejected at cena 5 give kolvo 10, brk 1
// and summa 45.
TForm12::TForm12(QWidget *parent)
    : reports::PeriodReportWindow(
        QStringLiteral("Отчет по рабочим"),
        // Summed per person, by name; namesakes read apart.
        {QStringLiteral("select ") + core::workerCaptionSql(QStringLiteral("workers.fio"))
             + QStringLiteral(" fio, inventory_items.marka, vid_oper.vid, oper.naimen, "),
         QStringLiteral("sum(smena.kol_vo) as kolvo, sum(smena.brak) as brk, "
                        "sum((kol_vo-brak)*smena.cena) as summa "),
         QStringLiteral("from accounts_dep.workers,cmn_contractor.person person,"
                        "accounts_dep.inventory_items,accounts_dep.oper,"
                        "accounts_dep.smena,accounts_dep.vid_oper where smena.o_id=oper.id and "
                        "person.s_code=workers.id::text and "),
         QStringLiteral("smena.w_id=workers.id and smena.i_id=inventory_items.id and "
                        "smena.o_id=oper.id "),
         QStringLiteral("and w_id=workers.id and oper.vid=vid_oper.id and smena.data<:data2 and "),
         QStringLiteral("smena.data>=:data1 group by person.id, workers.fio, marka, vid_oper.vid, "
                        "oper.naimen"),
         QStringLiteral("order by workers.fio, person.id")},
        reportColumns(true), parent)
{
    setObjectName(QStringLiteral("TForm12"));
    Button4 = addButton(QStringLiteral("Отчет"), "Button4");
    Button2 = addButton(QStringLiteral("Детальный отчет"), "Button2");
    notYetMade(Button4, QStringLiteral("Этот отчет пока не сделан"));
    notYetMade(Button2, QStringLiteral("Детальный отчет пока не сделан"));
    Button3 = addButton(QStringLiteral("Выход"), "Button3");
    // Exit goes straight to QDialog::reject, with no slot of its own.
    connect(Button3, &QPushButton::clicked, this, &QDialog::reject);
    // Wide enough for every column, "Сумма" included; the clerk may make it wider.
    resize(1180, 560);
}
