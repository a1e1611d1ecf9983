#pragma once
// libxlsxwriter, loaded when the first workbook is written rather than when the program starts:
// it and the libraries it needs (libcrypto the largest) were a good part of the loading and
// linking of every start, and a day's work may export nothing.

#include <xlsxwriter.h>

namespace reports {

// The library's functions the spreadsheet link calls, under their own names.
struct XlsxWriter
{
    decltype(&::workbook_new_opt) workbook_new_opt;
    decltype(&::workbook_add_worksheet) workbook_add_worksheet;
    decltype(&::workbook_add_format) workbook_add_format;
    decltype(&::workbook_close) workbook_close;
    decltype(&::format_set_num_format) format_set_num_format;
    decltype(&::format_set_bold) format_set_bold;
    decltype(&::worksheet_write_number) worksheet_write_number;
    decltype(&::worksheet_write_string) worksheet_write_string;
    decltype(&::worksheet_set_column) worksheet_set_column;
    decltype(&::lxw_strerror) lxw_strerror;
};

// Loads the library on the first call; null when it or one of the functions is missing.
const XlsxWriter *xlsxWriter();

} // namespace reports
