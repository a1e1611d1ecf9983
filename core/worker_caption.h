#pragma once
// How the lists that sum by worker name a person: by name, and where another person of the same
// name is in the same list, with the department (or the personnel number) after it.

#include <QString>

namespace core {

// The SQL expression of a worker's caption in a query that joins `cmn_contractor.person person`
// and has one or more rows per person (grouped by `person.id`, or not grouped). `name` is the
// name as the query shows it ("person.s_caption"). The caption is the name alone unless another
// person of that name is among the query's rows (the period's or the month's, whatever product
// kind a report then shows, so a person reads alike in all of them); then " (department)"
// follows it, or " (таб. № code)" where the department does not tell them apart.
QString workerCaptionSql(const QString &name = QStringLiteral("person.s_caption"));

} // namespace core
