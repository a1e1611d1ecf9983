#pragma once
// TForm15: the printed monthly timesheet (landscape), one line per worker.

#include "report_layout.h"

class TForm15 : public ReportLayout
{
    Q_OBJECT
public:
    explicit TForm15(db::Connection *connection, QObject *parent = nullptr);
    db::Dataset H_Tabel; // mnth, yea
    // The same lines for the spreadsheet, the days in one text ("8,0,11,...", day 1 to 31, an
    // empty day 0): two values a line through the driver instead of thirty-two.
    db::Dataset H_Tabel_days; // mnth, yea
    // The month and year of the timesheet, bound as integers (both statements).
    void setMonth(int month, int year);
};
