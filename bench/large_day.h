// What the benchmarks that drive the program's windows on the large day share: the day's
// journal as a user has it (the seams they start with are in start_up.h).

#pragma once

#include "core/data_module.h"
#include "core/forms.h"
#include "db/db_error.h"
#include "journal/journal_window.h"
#include "start_up.h"
#include "ui/seams.h"

#include <QDateEdit>
#include <QTextStream>
#include <vector>

namespace bench {

// Opens shift 1 of the day in the journal at 9:00, sorted by "Кол-во" as a user may have it,
// and returns the day's open records that bench/run.sh gave a requisition line (a record
// needs one to be saved, and fewer rejects than pieces), in the order of their ids.
inline std::vector<int> openLargeDay(const QDate &day)
{
    TDataModule6 &dm = dataModule();
    TForm1 *j = forms().journal;
    ui::setFixedNow(QDateTime(day, QTime(9, 0)));
    j->currentShift = 1;
    j->DateT->setDate(day);
    db::Dataset &journal = dm.Smena1;
    setJournalDay(dm, day);
    journal.close();
    journal.open();
    journal.setSort(TForm1::sortTextFor(QStringLiteral("kol_vo"), false));
    db::Dataset withLine(&dm.ADO_DB);
    withLine.setSql(QStringLiteral("select id from accounts_dep.smena where data = :day and "
                                   "id_doc_item <> 0 and ok = 'no' and brak < kol_vo order by id"));
    withLine.params().setDate(QStringLiteral("day"), day);
    withLine.open();
    std::vector<int> ids;
    for (withLine.first(); !withLine.eof(); withLine.next())
        ids.push_back(int(withLine.asInteger(QStringLiteral("id"))));
    return ids;
}

} // namespace bench
