/*
 * Reads a statement's result into a ResultTable held column by column, and converts program values
 * to a field's type. readResult first describes each column, maps its server type to a FieldType
 * and sizes a buffer for it. It then fetches rows in blocks bound column-wise, appending each
 * value to the column's vector of its type and a flag to `nulls`. Texts longer than their buffer
 * are read again whole, repeated texts are shared through a TextPool, and decimals, dates and
 * timestamps are parsed from the driver's text, with unreadable ones thrown as errors.
 * StoredColumn's value, set, appendNull and reserve switch on the same type, so a column's `nulls`
 * and its typed vectors keep one entry a row; set passes its value through toFieldType first.
 */
#include "result.h"

#include "db_error.h"
#include "formats.h"
#include "odbc.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace db {

// NULL is tested first, so the placeholders kept at NULL rows (0, an empty date) are never
// returned; an exact float returns its Decimal rather than the nearest double kept beside it.
QVariant StoredColumn::value(int row) const
{
    if (nulls[row])
        return QVariant();
    switch (field.type) {
    case FieldType::Integer:
        return QVariant(integers[row]);
    case FieldType::Float:
        return exact ? QVariant::fromValue(decimals[row]) : QVariant(numbers[row]);
    case FieldType::Date:
        return QVariant(dates[row]);
    case FieldType::DateTime:
        return QVariant::fromValue(stamps[row]);
    case FieldType::String:
    case FieldType::Boolean:
        break;
    }
    return QVariant(texts[row]);
}

// The row must already exist: set overwrites one entry of each vector and never grows them, and a
// converted NULL stores the type's placeholder beside a set flag.
void StoredColumn::set(int row, const QVariant &value)
{
    const QVariant v = toFieldType(value, field.type, exact);
    const bool null = v.isNull() || !v.isValid();
    nulls[row] = null;
    switch (field.type) {
    case FieldType::Integer:
        integers[row] = null ? 0 : v.toLongLong();
        break;
    case FieldType::Float:
        if (exact)
            decimals[row] = null ? Decimal() : v.value<Decimal>();
        // For an exact column the double is derived from the stored Decimal, so `numbers` and
        // `decimals` always describe the same value.
        numbers[row] = null ? 0 : (exact ? decimals[row].toDouble() : v.toDouble());
        break;
    case FieldType::Date:
        dates[row] = null ? QDate() : v.toDate();
        break;
    case FieldType::DateTime:
        stamps[row] = null ? Timestamp() : v.value<Timestamp>();
        break;
    case FieldType::String:
    case FieldType::Boolean:
        texts[row] = null ? QString() : v.toString();
        break;
    }
}

// Only the vector of the column's type holds values; the others stay empty.
void StoredColumn::appendNull()
{
    nulls.push_back(1);
    switch (field.type) {
    case FieldType::Integer:
        integers.push_back(0);
        break;
    case FieldType::Float:
        // An exact float column pushes to both `decimals` and `numbers`, keeping both as long as
        // `nulls`.
        if (exact)
            decimals.emplace_back();
        numbers.push_back(0);
        break;
    case FieldType::Date:
        dates.emplace_back();
        break;
    case FieldType::DateTime:
        stamps.emplace_back();
        break;
    case FieldType::String:
    case FieldType::Boolean:
        texts.emplace_back();
        break;
    }
}

// Reserves only the vectors appendNull and readResult fill for this type, so the unused ones stay
// unallocated.
void StoredColumn::reserve(size_t n)
{
    nulls.reserve(n);
    switch (field.type) {
    case FieldType::Integer:
        integers.reserve(n);
        break;
    case FieldType::Float:
        if (exact)
            decimals.reserve(n);
        numbers.reserve(n);
        break;
    case FieldType::Date:
        dates.reserve(n);
        break;
    case FieldType::DateTime:
        stamps.reserve(n);
        break;
    case FieldType::String:
    case FieldType::Boolean:
        texts.reserve(n);
        break;
    }
}

// Each column gains one NULL before `rows` counts it, keeping every column as long as `rows`.
void ResultTable::appendNullRow()
{
    for (StoredColumn &c : columns)
        c.appendNull();
    ++rows;
}

// Indexes may repeat or come in any order: `which` {2, 0} gives a two-row table of row 2, then row
// 0. Each index has to be below `rows`.
ResultTable ResultTable::pick(const std::vector<int> &which) const
{
    ResultTable out;
    out.rows = int(which.size());
    out.columns.reserve(columns.size());
    for (const StoredColumn &c : columns) {
        StoredColumn &p = out.columns.emplace_back();
        p.field = c.field;
        p.serverType = c.serverType;
        p.exact = c.exact;
        p.padded = c.padded;
        // A column fills only the vectors of its type, one value a row; the others stay empty.
        const auto take = [&](const auto &from, auto &to) {
            // A vector shorter or longer than `rows` is one the column's type leaves empty; it is
            // skipped, so the copy fills the same vectors as the source.
            if (from.size() != size_t(rows))
                return;
            to.reserve(which.size());
            for (const int r : which)
                to.push_back(from[size_t(r)]);
        };
        take(c.integers, p.integers);
        take(c.numbers, p.numbers);
        take(c.decimals, p.decimals);
        take(c.texts, p.texts);
        take(c.dates, p.dates);
        take(c.stamps, p.stamps);
        take(c.nulls, p.nulls);
    }
    return out;
}

// Only relabels: 10:30 in any zone becomes 10:30 UTC with no conversion of the clock time; an
// invalid input gives a null QDateTime.
QDateTime wallClock(const QDateTime &t)
{
    return t.isValid() ? QDateTime(t.date(), t.time(), Qt::UTC) : QDateTime();
}

// A blank text becomes NULL for every type but String, so clearing a number or date field stores
// NULL rather than failing to parse.
QVariant toFieldType(const QVariant &v, FieldType type, bool exact)
{
    if (v.isNull() || !v.isValid())
        return QVariant();
    const int id = v.typeId();
    const bool isText = id == QMetaType::QString;
    if (isText && v.toString().trimmed().isEmpty() && type != FieldType::String)
        return QVariant();
    const bool isDecimal = id == qMetaTypeId<Decimal>();
    const bool isStamp = id == qMetaTypeId<Timestamp>();
    switch (type) {
    case FieldType::Integer:
        if (isText)
            return QVariant(parseInteger(v.toString()));
        if (isDecimal)
            return QVariant(v.value<Decimal>().toInteger());
        // A double is rounded to the nearest whole number rather than truncated: 2.6 becomes 3.
        // Any other type goes through toLongLong.
        if (id == QMetaType::Double || id == QMetaType::Float)
            return QVariant(qint64(qRound64(v.toDouble())));
        return QVariant(v.toLongLong());
    case FieldType::Float:
        if (!exact)
            return QVariant(isText ? parseNumber(v.toString()) : v.toDouble());
        // An exact column keeps a Decimal as it is and parses texts digit by digit; only doubles
        // pass through binary rounding.
        if (isDecimal)
            return v;
        if (isText)
            return QVariant::fromValue(Decimal::parse(v.toString()));
        if (id == QMetaType::Double || id == QMetaType::Float)
            return QVariant::fromValue(Decimal::fromDouble(v.toDouble()));
        return QVariant::fromValue(Decimal::fromInteger(v.toLongLong()));
    // Texts, Timestamps and QDateTimes give their date part and drop any time; a result that is
    // not a valid date becomes NULL rather than an invalid QDate.
    case FieldType::Date: {
        QDate d;
        if (isText)
            d = parseDate(v.toString());
        else if (isStamp)
            d = v.value<Timestamp>().date();
        else if (id == QMetaType::QDateTime)
            d = v.toDateTime().date();
        else
            d = v.toDate();
        return d.isValid() ? QVariant(d) : QVariant();
    }
    // A text or QDate becomes a stamp at midnight (zero time of day); a null Timestamp becomes a
    // NULL variant.
    case FieldType::DateTime: {
        Timestamp t;
        if (isStamp)
            t = v.value<Timestamp>();
        else if (isText)
            t = Timestamp(parseDate(v.toString()), 0);
        else if (id == QMetaType::QDate)
            t = Timestamp(v.toDate(), 0);
        else
            t = Timestamp::fromDateTime(v.toDateTime());
        return t.isNull() ? QVariant() : QVariant::fromValue(t);
    }
    // Booleans are kept as text: a bool becomes "1" or "0", and any other value keeps its own
    // text.
    case FieldType::Boolean:
        if (id == QMetaType::Bool)
            return QVariant(QString(v.toBool() ? u'1' : u'0'));
        return QVariant(v.toString());
    case FieldType::String:
        break;
    }
    return QVariant(v.toString());
}

namespace {

// Cap on the characters bound for one text cell: 8190 characters take (8190 + 1) × 2 = 16382 bytes
// a row.
constexpr SQLULEN kMaxTextChars = 8190;
// Budget for one block's buffers over all columns; the rows in a block are this divided by the
// bytes of one row.
constexpr size_t kBlockBytes = 4 << 20;

// One column's buffer holds `block` values side by side, value r at r × width, and one indicator a
// row: a length in bytes, SQL_NULL_DATA or SQL_NO_TOTAL.
struct Binding
{
    SQLSMALLINT cType = SQL_C_WCHAR;
    size_t width = 0; // bytes of one value
    // Column-wise binding steps fixed-size values by their own size, so no padding here.
    std::unique_ptr<char[]> data;
    std::unique_ptr<SQLLEN[]> indicators;
};

// Examples: numeric(15,0) reads as Integer; numeric(19,0), numeric(10,2) and an unconstrained
// numeric (size 0) read as Float. Eighteen digits always fit a signed 64-bit integer, nineteen may
// not.
FieldType typeOf(SQLSMALLINT sqlType, SQLULEN size, SQLSMALLINT scale)
{
    switch (sqlType) {
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT:
        return FieldType::Integer;
    case SQL_NUMERIC:
    case SQL_DECIMAL:
        // Whole numbers that fit 64 bits (identifiers are numeric(15,0)) read as integers.
        return scale == 0 && size > 0 && size <= 18 ? FieldType::Integer : FieldType::Float;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
        return FieldType::Float;
    case SQL_TYPE_DATE:
    case SQL_DATE:
        return FieldType::Date;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP:
        return FieldType::DateTime;
    default:
        return FieldType::String;
    }
}

// The attribute's length comes back in bytes; halved, it is characters, and the cap of 255 keeps a
// truncated text inside the buffer. A failed call gives an empty text rather than an error.
QString columnText(SQLHSTMT h, SQLUSMALLINT column, SQLUSMALLINT attribute)
{
    SQLWCHAR buf[256] = {};
    SQLSMALLINT bytes = 0;
    if (!odbc::succeeded(SQLColAttributeW(h, column, attribute, buf, sizeof buf, &bytes, nullptr)))
        return QString();
    return odbc::fromWide(buf, qMin<qsizetype>(bytes / 2, 255));
}

// A text longer than its bound buffer: read again whole with SQLGetData.
QString readLongText(Statement &st, SQLUSMALLINT rowInBlock, SQLUSMALLINT column)
{
    // SQLGetData reads the row the cursor is positioned on; rowInBlock counts from 1 within the
    // current block.
    st.check(SQLSetPos(st.handle(), rowInBlock, SQL_POSITION, SQL_LOCK_NO_CHANGE));
    QString out;
    std::vector<SQLWCHAR> buf(32768);
    // Each call returns the next piece: SQL_SUCCESS_WITH_INFO while more remains, SQL_SUCCESS for
    // the last piece, SQL_NO_DATA once nothing is left.
    for (;;) {
        SQLLEN ind = 0;
        const SQLRETURN rc = SQLGetData(st.handle(), column, SQL_C_WCHAR, buf.data(),
                                        SQLLEN(buf.size() * 2), &ind);
        if (rc == SQL_NO_DATA)
            break;
        st.check(rc);
        if (ind == SQL_NULL_DATA)
            return QString();
        const qsizetype room = qsizetype(buf.size()) - 1;
        // The indicator counts the bytes still to come, not this piece: with 80000 bytes left,
        // 40000 characters exceed the 32767 of room, so this piece is the full buffer.
        const qsizetype got = (ind == SQL_NO_TOTAL || ind / 2 > room) ? room : ind / 2;
        out += odbc::fromWide(buf.data(), got);
        if (rc == SQL_SUCCESS)
            break;
    }
    return out;
}

// A column's repeated texts (a product's name on each of its records, "Готовая продукция")
// share one string, so a result allocates once per distinct text rather than once per cell.
// A column of mostly distinct texts (the workers' names) stops looking after kMaxDistinct.
class TextPool
{
public:
    // An open-addressed table of 4096 slots with linear probing. When 2048 distinct texts are held
    // and one more arrives, the pool switches off for good and frees its tables; texts already
    // handed out keep their shared data.
    QString take(const SQLWCHAR *p, qsizetype length)
    {
        if (m_off)
            return odbc::fromWide(p, length);
        const QStringView text(reinterpret_cast<const char16_t *>(p), length);
        if (m_slots.empty())
            m_slots.assign(2 * kMaxDistinct, -1);
        // The mask works because the table size is a power of two: 4096 slots give a mask of 4095.
        const size_t mask = m_slots.size() - 1;
        // At most half the slots are ever used, so each probe reaches either the text or a free
        // slot.
        for (size_t i = qHash(text) & mask;; i = (i + 1) & mask) {
            const int slot = m_slots[i];
            if (slot < 0) {
                QString made = text.toString();
                if (m_texts.size() >= kMaxDistinct) {
                    m_off = true;
                    m_slots = {};
                    m_texts = {};
                    return made;
                }
                m_slots[i] = int(m_texts.size());
                m_texts.push_back(made);
                return made;
            }
            if (QStringView(m_texts[size_t(slot)]) == text)
                return m_texts[size_t(slot)];
        }
    }

private:
    static constexpr size_t kMaxDistinct = 2048; // half the table: probes stay short
    std::vector<int> m_slots; // indexes into m_texts, -1 for a free slot
    std::vector<QString> m_texts;
    bool m_off = false;
};

// Reads "1234" from p (digits only), moving p; -1 when there is no digit.
int digitsAt(const char *&p, const char *end, int maxDigits)
{
    // With "2024-05" and room for 9 digits it returns 2024 and leaves p on the '-'. The -1 lets
    // callers tell a missing number from 0, and nine digits always fit an int.
    int v = 0, n = 0;
    while (p < end && n < maxDigits && *p >= '0' && *p <= '9') {
        v = v * 10 + (*p++ - '0');
        ++n;
    }
    return n == 0 ? -1 : v;
}

// "yyyy-mm-dd" as the driver writes a date, " BC" after it for a year before 1.
QDate dateAt(const char *&p, const char *end)
{
    // A year of 0 or none is refused here; a month or day out of range gives an invalid QDate,
    // which the callers refuse.
    const int y = digitsAt(p, end, 9);
    if (y <= 0 || p >= end || *p++ != '-')
        return QDate();
    const int m = digitsAt(p, end, 2);
    if (m <= 0 || p >= end || *p++ != '-')
        return QDate();
    const int d = digitsAt(p, end, 2);
    return d <= 0 ? QDate() : QDate(y, m, d);
}

// Looks at the last three characters of the whole text, not at p.
bool endsBC(const char *p, const char *end)
{
    return end - p >= 3 && std::memcmp(end - 3, " BC", 3) == 0;
}

// QDate has no year 0 and counts 1 BC as year -1, so the driver's "0044-03-15 BC" becomes year
// -44.
QDate yearBC(const QDate &d)
{
    return QDate(-d.year(), d.month(), d.day());
}

// The driver writes an infinite date as 0000-00-00 and a year past 9999 with zero month and day,
// and an infinite timestamp as 9999-12-31 23:59:59 or 9999-01-01 00:00:00 BC (a year the server
// cannot hold): none of them is a date the program could show or write back, so they are refused.
[[noreturn]] void refuseDate(const StoredColumn &col, const char *p, qsizetype length)
{
    throw DbError(QStringLiteral("Поле «%1»: значение «%2» не может быть прочитано: это "
                                 "бесконечная дата или дата вне диапазона программы")
                      .arg(col.field.name, QString::fromLatin1(p, length)));
}

// A decimal as the driver wrote it; a text that is not the server's form is refused with the
// column's name rather than read as another number.
Decimal parseDecimalText(const StoredColumn &col, const char *text, qsizetype length)
{
    // The column's name is added to the error; the original message is not kept.
    try {
        return Decimal::fromServerText(text, length);
    } catch (const ConversionError &) {
        throw ConversionError(QStringLiteral("Поле «%1»: значение «%2» не читается как число")
                                  .arg(col.field.name, QString::fromLatin1(text, length)));
    }
}

// Accepts "yyyy-mm-dd" exactly, or followed by " BC"; any other trailing text, or an invalid date,
// is refused.
QDate parseDateText(const StoredColumn &col, const char *text, qsizetype length)
{
    const char *p = text, *end = text + length;
    QDate d = dateAt(p, end);
    if (!d.isValid() || !(p == end || (end - p == 3 && endsBC(p, end))))
        refuseDate(col, text, length);
    return endsBC(p, end) ? yearBC(d) : d;
}

// "2024-05-01 13:45:07.25" gives 13:45:07 and a fraction of 2 × 100000 + 5 × 10000 = 250000 µs, a
// time of day of 49507 × 1000000 + 250000. Digits after the sixth add nothing, since the scale has
// reached 0.
Timestamp parseStampText(const StoredColumn &col, const char *text, qsizetype length)
{
    const char *p = text, *end = text + length;
    QDate d = dateAt(p, end);
    int h = -1, mi = -1, se = -1;
    qint64 micros = 0;
    if (d.isValid() && p < end && *p++ == ' ') {
        h = digitsAt(p, end, 2);
        if (p < end && *p++ == ':')
            mi = digitsAt(p, end, 2);
        if (p < end && *p++ == ':')
            se = digitsAt(p, end, 2);
        if (p < end && *p == '.') {
            ++p;
            int scale = 100000;
            for (; p < end && *p >= '0' && *p <= '9'; ++p, scale /= 10)
                micros += (*p - '0') * scale;
        }
    }
    const bool bc = endsBC(p, end);
    // Tested after parsing because 9999-12-31 23:59:59 is otherwise a valid stamp; the same moment
    // with a nonzero fraction reads as an ordinary value.
    const bool sentinel = d.year() == 9999
        && ((bc && d.month() == 1 && d.day() == 1)
            || (!bc && d.month() == 12 && d.day() == 31 && h == 23 && mi == 59 && se == 59
                && micros == 0));
    // A missing hour, minute or second stays -1 and is refused here along with out-of-range ones.
    if (!d.isValid() || h < 0 || h > 23 || mi < 0 || mi > 59 || se < 0 || se > 59
        || !(p == end || (bc && end - p == 3)) || sentinel)
        refuseDate(col, text, length);
    return Timestamp(bc ? yearBC(d) : d, (qint64(h) * 3600 + mi * 60 + se) * 1000000 + micros);
}

} // namespace

// Two passes: the first describes the columns and picks their type, name and buffer width; the
// second binds the buffers and fetches blocks until no data is left or maxRows is reached. `out`
// is cleared first, so no earlier result survives.
void readResult(Statement &st, ResultTable &out, int maxRows)
{
    const SQLHSTMT h = st.handle();
    out.columns.clear();
    out.rows = 0;
    if (st.noData())
        return;
    SQLSMALLINT count = 0;
    st.check(SQLNumResultCols(h, &count));
    std::vector<Binding> bindings(count);
    std::vector<TextPool> pools(count);
    size_t rowBytes = 0;
    // ODBC numbers columns from 1; `bindings` and `pools` are indexed from 0.
    for (SQLUSMALLINT c = 1; c <= count; ++c) {
        SQLWCHAR name[256] = {};
        SQLSMALLINT nameLength = 0, sqlType = 0, scale = 0, nullable = 0;
        SQLULEN size = 0;
        st.check(SQLDescribeColW(h, c, name, 256, &nameLength, &sqlType, &size, &scale, &nullable));
        StoredColumn col;
        QString fieldName = odbc::fromWide(name, qMin<qsizetype>(nameLength, 255));
        // A repeated name (two "id" columns of a join) becomes id_1, id_2.
        const QString base = fieldName;
        // Names are compared without regard to case: a third column "ID" after "id" and "id_1"
        // becomes "ID_2".
        for (int k = 1;; ++k) {
            const bool taken
                = std::any_of(out.columns.begin(), out.columns.end(), [&](const StoredColumn &o) {
                      return o.field.name.compare(fieldName, Qt::CaseInsensitive) == 0;
                  });
            if (!taken)
                break;
            fieldName = base + u'_' + QString::number(k);
        }
        col.field = Field {fieldName, typeOf(sqlType, size, scale), scale};
        col.serverType = columnText(h, c, SQL_DESC_TYPE_NAME);
        // Only numeric and decimal columns that typeOf made Float are exact; real and double
        // columns stay doubles.
        col.exact = col.field.type == FieldType::Float
            && (sqlType == SQL_NUMERIC || sqlType == SQL_DECIMAL);
        col.padded = sqlType == SQL_CHAR || sqlType == SQL_WCHAR;
        Binding &b = bindings[c - 1];
        switch (col.field.type) {
        case FieldType::Integer:
            b.cType = SQL_C_SBIGINT;
            b.width = sizeof(qint64);
            break;
        case FieldType::Float:
            if (col.exact) {
                // The server's digits as text: sign, point and the digits the column declares;
                // a longer value (an unconstrained numeric) is read again whole.
                b.cType = SQL_C_CHAR;
                // numeric(10,2): 10 + 4 = 14 bytes, raised to the floor of 32; an unconstrained
                // numeric (size 0) also gets 32, and anything wider than 1020 digits gets 1024.
                b.width = qBound<size_t>(32, size_t(size) + 4, 1024);
            } else {
                b.cType = SQL_C_DOUBLE;
                b.width = sizeof(double);
            }
            break;
        // Dates and timestamps as the driver's text: its structs turn an infinite date into
        // today, drop the era and the microseconds.
        case FieldType::Date:
            b.cType = SQL_C_CHAR;
            b.width = 24;
            break;
        case FieldType::DateTime:
            b.cType = SQL_C_CHAR;
            b.width = 48;
            break;
        case FieldType::String:
        case FieldType::Boolean: {
            // Sizes the driver reports for times, intervals and the like are too small for
            // their texts; anything longer than the cap is read again whole.
            SQLULEN chars = size == 0 || size > kMaxTextChars ? kMaxTextChars : size;
            chars = qMax<SQLULEN>(chars, 64);
            b.cType = SQL_C_WCHAR;
            b.width = (chars + 1) * sizeof(SQLWCHAR);
            break;
        }
        }
        // Indicator included, the sum is one row's share of the block budget.
        rowBytes += b.width + sizeof(SQLLEN);
        out.columns.push_back(std::move(col));
    }
    // A result without columns ends with no columns and no rows; nothing is bound.
    if (count == 0)
        return;

    // The driver holds the whole result once executed and counts its rows: every column's
    // storage is sized once instead of growing (and being copied) as the blocks arrive.
    SQLLEN total = -1;
    // When the count is unknown (-1) or the call fails, the vectors simply grow as rows arrive.
    if (odbc::succeeded(SQLRowCount(h, &total)) && total > 0) {
        const size_t expected
            = maxRows >= 0 ? qMin<size_t>(size_t(total), size_t(maxRows)) : size_t(total);
        for (StoredColumn &col : out.columns)
            col.reserve(expected);
    }

    // A row of 16400 bytes gives 4194304 / 16400 = 255 rows a block; a 100-byte row would give
    // 41943 and is held to 500; a very wide row still gets 16.
    SQLULEN block = std::clamp<SQLULEN>(kBlockBytes / qMax<size_t>(rowBytes, 1), 16, 500);
    if (maxRows >= 0)
        block = qBound<SQLULEN>(1, SQLULEN(maxRows), block);
    SQLULEN fetched = 0;
    st.check(SQLSetStmtAttr(h, SQL_ATTR_ROW_BIND_TYPE,
                            reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN), 0));
    st.check(SQLSetStmtAttr(h, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(block), 0));
    // `fetched` receives the rows of each block, which is fewer than `block` for the last one.
    st.check(SQLSetStmtAttr(h, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0));
    for (SQLUSMALLINT c = 1; c <= count; ++c) {
        Binding &b = bindings[c - 1];
        // Buffers are made once `block` is known and live in `bindings` until the function
        // returns, covering every fetch.
        b.data.reset(new char[b.width * block]);
        b.indicators.reset(new SQLLEN[block]);
        st.check(SQLBindCol(h, c, b.cType, b.data.get(), SQLLEN(b.width), b.indicators.get()));
    }

    for (;;) {
        if (maxRows >= 0 && out.rows >= maxRows)
            break;
        const SQLRETURN rc = SQLFetch(h);
        if (rc == SQL_NO_DATA)
            break;
        st.check(rc);
        SQLULEN take = fetched;
        if (maxRows >= 0)
            take = qMin<SQLULEN>(take, SQLULEN(maxRows - out.rows));
        for (SQLUSMALLINT c = 0; c < count; ++c) {
            StoredColumn &col = out.columns[c];
            const Binding &b = bindings[c];
            for (SQLULEN r = 0; r < take; ++r) {
                const SQLLEN ind = b.indicators[r];
                const char *p = b.data.get() + r * b.width;
                const bool null = ind == SQL_NULL_DATA;
                col.nulls.push_back(null);
                switch (col.field.type) {
                case FieldType::Integer:
                    col.integers.push_back(null ? 0 : *reinterpret_cast<const qint64 *>(p));
                    break;
                case FieldType::Float:
                    if (!col.exact) {
                        col.numbers.push_back(null ? 0 : *reinterpret_cast<const double *>(p));
                    } else if (null) {
                        col.decimals.emplace_back();
                        col.numbers.push_back(0);
                    } else {
                        // SQL_C_CHAR needs a byte for the terminator, so a length equal to the
                        // width means the text was cut: with width 32, a 32-character value is
                        // read again whole.
                        if (ind == SQL_NO_TOTAL || ind >= SQLLEN(b.width)) {
                            const QByteArray whole
                                = readLongText(st, SQLUSMALLINT(r + 1), c + 1).toLatin1();
                            col.decimals.push_back(
                                parseDecimalText(col, whole.constData(), whole.size()));
                        } else {
                            col.decimals.push_back(parseDecimalText(col, p, ind));
                        }
                        col.numbers.push_back(col.decimals.back().toDouble());
                    }
                    break;
                case FieldType::Date:
                    col.dates.push_back(null ? QDate() : parseDateText(col, p, ind));
                    break;
                case FieldType::DateTime:
                    col.stamps.push_back(null ? Timestamp() : parseStampText(col, p, ind));
                    break;
                case FieldType::String:
                case FieldType::Boolean: {
                    if (null) {
                        col.texts.emplace_back();
                        break;
                    }
                    // Room is the characters that fit before the terminator: width 130 gives 64,
                    // so a 65-character text is read again with SQLGetData.
                    const qsizetype room = qsizetype(b.width / 2) - 1;
                    col.texts.push_back(
                        ind == SQL_NO_TOTAL || ind / 2 > room
                            ? readLongText(st, SQLUSMALLINT(r + 1), c + 1)
                            : pools[c].take(reinterpret_cast<const SQLWCHAR *>(p), ind / 2));
                    break;
                }
                }
            }
        }
        // Counted only after every column has taken the block's rows, so all columns end as long
        // as `rows`.
        out.rows += int(take);
    }
}

} // namespace db
