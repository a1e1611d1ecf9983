#include "worker_caption.h"

namespace core {

QString workerCaptionSql(const QString &name)
{
    // The window functions look at the query's own rows: a person elsewhere in the catalogue
    // with the same name makes no difference to a list they are not in.
    const QString department
        = QStringLiteral("coalesce((select d.s_caption from cmn_department.department d where "
                         "d.id = person.id_department), '')");
    const QString one = QStringLiteral("min(person.id) over (partition by %1) = "
                                       "max(person.id) over (partition by %1)");
    return QStringLiteral("%1 || case when %2 then '' when %3 <> '' and %4 then ' (' || %3 || ')' "
                          "else ' (таб. № ' || person.s_code || ')' end")
        .arg(name, one.arg(name), department, one.arg(name + QStringLiteral(", ") + department));
}

} // namespace core
