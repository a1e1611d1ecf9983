/*
 * Loads libxlsxwriter at run time on the first call and fills the XlsxWriter table of function
 * pointers from its exported symbols. A function-local static runs the load once, so every later
 * call returns the same table, or null if loading or any lookup failed.
 */
#include "xlsxwriter_library.h"

#include <QLibrary>

namespace reports {

namespace {

template<class F>
bool resolve(QLibrary &library, const char *name, F &function)
{
    // The untyped symbol address is cast to the field's own pointer type, so each call keeps the
    // signature declared in the header.
    function = reinterpret_cast<F>(library.resolve(name));
    return function != nullptr;
}

} // namespace

const XlsxWriter *xlsxWriter()
{
    static const XlsxWriter *const loaded = []() -> const XlsxWriter * {
        // The package's library, by its soname; it stays loaded for the rest of the run.
        QLibrary library(QStringLiteral("xlsxwriter"), 4);
        static XlsxWriter w;
        const bool complete = library.load()
            && resolve(library, "workbook_new_opt", w.workbook_new_opt)
            && resolve(library, "workbook_add_worksheet", w.workbook_add_worksheet)
            && resolve(library, "workbook_add_format", w.workbook_add_format)
            && resolve(library, "workbook_close", w.workbook_close)
            && resolve(library, "format_set_num_format", w.format_set_num_format)
            && resolve(library, "format_set_bold", w.format_set_bold)
            && resolve(library, "worksheet_write_number", w.worksheet_write_number)
            && resolve(library, "worksheet_write_string", w.worksheet_write_string)
            && resolve(library, "worksheet_set_column", w.worksheet_set_column)
            && resolve(library, "lxw_strerror", w.lxw_strerror);
        // The && chain stops at the first missing symbol, so a partly filled table is never handed
        // out.
        return complete ? &w : nullptr;
    }();
    return loaded;
}

} // namespace reports
