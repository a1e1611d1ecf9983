#include "timesheet_print.h"

#include "core/worker_caption.h"

using namespace reports;

namespace {
// The name takes what the days and the total leave of the 277 mm; a longer name goes on to a
// second line in the same print, its row as tall as it needs.
constexpr double kFio = 0, kFioW = 69, kDay0 = 69, kDayW = 6.2, kTotalW = 15, kLine = 6;
constexpr double kTotal = kDay0 + 31 * kDayW;

QString day(int d)
{
    return QStringLiteral("sd%1").arg(d);
}
} // namespace

TForm15::TForm15(db::Connection *connection, QObject *parent)
    : ReportLayout(&H_Tabel, QStringLiteral("Данные за:"), parent)
    , H_Tabel(connection)
    , H_Tabel_days(connection)
{
    setObjectName(QStringLiteral("TForm15"));
    H_Tabel.setObjectName(QStringLiteral("H_Tabel"));
    QStringList sums, days, inOneText;
    for (int d = 1; d <= 31; ++d) {
        sums << QStringLiteral("sum(d%1) as sd%1").arg(d);
        days << QStringLiteral("h.sd%1").arg(d);
        inOneText << QStringLiteral("coalesce(sum(d%1), 0)").arg(d);
    }
    // One line per person, whatever the shift; namesakes read apart. The shifts are summed
    // per worker number before the persons are joined, so the server sorts and captions one
    // row a person instead of one a shift.
    const QString month = QStringLiteral(
        "select %1 fio, %2 from (select w_id, %3 from accounts_dep.h_tabel where\n"
        "month=:mnth and year=:yea group by w_id) h, cmn_contractor.person person where\n"
        "h.w_id=person.s_code::t_integer order by person.s_caption, person.id");
    H_Tabel.setSql(month.arg(core::workerCaptionSql(), days.join(u','), sums.join(u',')));
    H_Tabel_days.setObjectName(QStringLiteral("H_Tabel_days"));
    H_Tabel_days.setSql(
        month.arg(core::workerCaptionSql(), QStringLiteral("h.days"),
                  QStringLiteral("concat_ws(',', %1) as days").arg(inOneText.join(u','))));

    m_layout.name = QStringLiteral("Табель по времени");
    m_layout.landscape = true;
    m_layout.pointSize = 8;

    // The column header, at the top of every page, with lines above and below.
    Group header;
    header.repeatOnEveryPage = true;
    header.header.height = kLine;
    header.header.frame = Frame::aboveBelow();
    header.header.cells.push_back(captionCell(kFio, kFioW).inBold());
    for (int d = 1; d <= 31; ++d)
        header.header.cells.push_back(labelCell(QString::number(d), kDay0 + (d - 1) * kDayW, kDayW)
                                          .inBold()
                                          .centred()
                                          .framed(Frame::sides(PenStyle::GreyDotted)));
    header.header.cells.push_back(
        labelCell(QStringLiteral("Итого"), kTotal, kTotalW).inBold().centred());
    m_layout.groups.push_back(std::move(header));

    Band detail;
    detail.height = kLine;
    detail.frame = Frame::aboveBelow(PenStyle::GreyDotted);
    detail.cells.push_back(fieldCell(QStringLiteral("fio"), kFio, kFioW).wrapped());
    for (int d = 1; d <= 31; ++d)
        detail.cells.push_back(fieldCell(day(d), kDay0 + (d - 1) * kDayW, kDayW)
                                   .centred()
                                   .framed(Frame::sides(PenStyle::GreyDotted)));
    detail.cells.push_back(computedCell(
                               [](const Row &r) {
                                   double total = 0;
                                   for (int d = 1; d <= 31; ++d)
                                       total += r.number(day(d));
                                   return QVariant(total);
                               },
                               kTotal, kTotalW)
                               .inBold()
                               .centred());
    m_layout.detail = std::move(detail);

    Band footer;
    footer.height = 6;
    footer.cells.push_back(pageNumberCell(237, 40).right());
    m_layout.pageFooter = footer;
}

void TForm15::setMonth(int month, int year)
{
    for (db::Dataset *ds : {&H_Tabel, &H_Tabel_days}) {
        ds->params().setInteger(QStringLiteral("mnth"), month);
        ds->params().setInteger(QStringLiteral("yea"), year);
    }
}
