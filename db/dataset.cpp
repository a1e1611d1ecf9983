/*
 * Reads a statement's whole result into an in-memory ResultTable and shows it as a cursor over
 * visible rows. view and position map stored rows to visible positions and back after the filter
 * and sort, so stored rows never move and their indexes serve as bookmarks. Edits go into a
 * buffer. post() sends only the modified columns as an insert or update with "returning *", then
 * writes the server's row back into the table. remove() deletes on the server and only flags the
 * stored row. Command runs a statement without keeping its rows, and Params holds named values
 * under lowercase keys.
 */
#include "dataset.h"

#include "connection.h"
#include "db_error.h"
#include "formats.h"
#include "odbc.h"
#include "result.h"
#include "sort_filter.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <optional>

namespace db {

// --- parameters --------------------------------------------------------------------------

ParamValue ParamValue::integer(qint64 v)
{
    return {FieldType::Integer, QVariant(v)};
}
ParamValue ParamValue::number(double v)
{
    return {FieldType::Float, QVariant(v)};
}
ParamValue ParamValue::decimal(const Decimal &v)
{
    // A null Decimal becomes a typed null, so it binds as NULL of a Float column instead of a
    // value.
    return {FieldType::Float, v.isNull() ? QVariant() : QVariant::fromValue(v)};
}
ParamValue ParamValue::text(const QString &v)
{
    return {FieldType::String, QVariant(v)};
}
ParamValue ParamValue::date(const QDate &v)
{
    // An invalid date is stored as a typed null, so it binds as NULL.
    return {FieldType::Date, v.isValid() ? QVariant(v) : QVariant()};
}
ParamValue ParamValue::dateTime(const QDateTime &v)
{
    return {FieldType::DateTime, v.isValid() ? QVariant(v) : QVariant()};
}
ParamValue ParamValue::null(FieldType t)
{
    return {t, QVariant()};
}

void Params::set(const QString &name, const ParamValue &v)
{
    // The key is lowercased and loses a leading ':', so ":Mnth" and "mnth" are one parameter.
    // Setting a name again replaces its value and keeps its first place in the list.
    const QString key = name.startsWith(u':') ? name.mid(1).toLower() : name.toLower();
    for (auto &item : m_items) {
        if (item.first == key) {
            item.second = v;
            return;
        }
    }
    m_items.emplace_back(key, v);
}

bool Params::contains(const QString &name) const
{
    // The name is lowercased to match the keys that set() stores.
    const QString key = name.toLower();
    return std::any_of(m_items.begin(), m_items.end(),
                       [&](const auto &item) { return item.first == key; });
}

ParamValue Params::value(const QString &name) const
{
    const QString key = name.toLower();
    for (const auto &item : m_items) {
        if (item.first == key)
            return item.second;
    }
    // An unknown name throws DbError naming it; contains() is the check that does not throw.
    throw DbError(QStringLiteral("Параметр «%1» не задан").arg(name));
}

// --- dataset -----------------------------------------------------------------------------

struct Dataset::Impl
{
    ResultTable table;
    // Flags per stored row, indexed like the table's rows.
    std::vector<char> deleted; // removed rows keep their place so bookmarks stay valid
    std::vector<int> view; // visible stored rows in order
    // The inverse of view, rebuilt together with it by rebuild().
    std::vector<int> position; // stored row -> visible position, -1 when hidden
    int current = -1; // visible position
    bool eof = true;
    bool bof = true;
    std::vector<SortKey> sortKeys;
    ColumnRanks ranks; // of the stored rows as they are; cleared when a row changes
    std::vector<FilterCondition> filterConditions;
    std::vector<QVariant> buffer; // values being edited or inserted
    std::vector<char> modified;
    std::vector<Field> fields;

    // Names as the program writes them, found once: a loop over rows asks for the same few
    // fields thousands of times. A fresh Impl comes with every open, so the memo never outlives
    // its columns.
    mutable QHash<QString, int> found;

    // Memoized by the name exactly as the caller wrote it, blanks and case included. A miss is
    // remembered as -1 too, so a wrong name is not scanned for again. The match itself trims the
    // name and ignores case, and on duplicate column names the first one wins.
    int lookup(const QString &name) const
    {
        const auto memo = found.constFind(name);
        if (memo != found.constEnd())
            return *memo;
        const QString n = name.trimmed();
        int index = -1;
        for (size_t i = 0; i < table.columns.size(); ++i) {
            if (table.columns[i].field.name.compare(n, Qt::CaseInsensitive) == 0) {
                index = int(i);
                break;
            }
        }
        // Past 1024 remembered names, new names are still resolved but no longer stored.
        if (found.size() < 1024) // names typed into a filter are not all kept
            found.insert(name, index);
        return index;
    }
    // The stored row under the cursor, or -1 when the view is empty.
    int storedCurrent() const { return current >= 0 ? view[current] : -1; }
};

Dataset::Dataset(Connection *connection, QObject *parent)
    : QObject(parent)
    , d(std::make_unique<Impl>())
    , m_connection(connection)
{
}

Dataset::~Dataset() = default;

void Dataset::setSql(const QStringList &lines)
{
    setSql(lines.join(QLatin1Char('\n')));
}

void Dataset::setSql(const QString &text)
{
    // A statement given as text drops the table and condition that setTable() recorded.
    m_sql = text;
    m_table.clear();
    m_condition.clear();
}

void Dataset::setTable(const QString &table, const QString &condition)
{
    m_table = table;
    m_condition = condition;
    // For example, ("workers", "id_department = 3") gives "select * from workers where
    // id_department = 3". A blank condition adds no where clause. m_table is also the target of
    // post() and remove().
    m_sql = QStringLiteral("select * from ") + table;
    if (!condition.trimmed().isEmpty())
        m_sql += QStringLiteral(" where ") + condition;
}

void Dataset::requireOpen() const
{
    if (m_state == State::Inactive)
        throw DbError(QStringLiteral("Набор данных закрыт"));
}

void Dataset::requireTable() const
{
    requireOpen();
    if (!isTable())
        throw DbError(QStringLiteral("Набор данных нельзя изменять"));
}

int Dataset::requireField(const QString &name) const
{
    requireOpen();
    const int i = d->lookup(name);
    if (i < 0)
        throw DbError(QStringLiteral("Поле «%1» не найдено").arg(name));
    return i;
}

void Dataset::readStatement(ResultTable &into)
{
    if (!m_connection)
        throw DbError(QStringLiteral("Соединение с базой данных не задано"));
    Statement st(m_connection);
    // The statement runs with the dataset's current m_params, and readResult reads all of its rows
    // into `into`.
    st.execute(m_sql, m_params);
    readResult(st, into);
}

void Dataset::open()
{
    // Opening an open dataset does nothing; refresh() is the way to read the rows again.
    if (isOpen())
        return;
    ResultTable table;
    readStatement(table);
    openWith(std::move(table));
}

void Dataset::openParts(const QString &field,
                        const std::vector<std::pair<qint64, Dataset *>> &parts)
{
    // The parts are closed before the read, so a failure leaves none of them showing the rows of
    // an earlier open.
    for (const auto &part : parts)
        part.second->close();
    ResultTable whole;
    readStatement(whole);
    const auto key = std::find_if(whole.columns.begin(), whole.columns.end(),
                                  [&](const StoredColumn &c) {
                                      return c.field.name.compare(field, Qt::CaseInsensitive) == 0;
                                  });
    // The key must be an Integer column; any other type is reported as not found.
    if (key == whole.columns.end() || key->field.type != FieldType::Integer)
        throw DbError(QStringLiteral("Поле «%1» не найдено").arg(field));
    try {
        for (const auto &[value, part] : parts) {
            std::vector<int> rows;
            for (int r = 0; r < whole.rows; ++r) {
                // Rows whose key is null, or equal to no part's value, go to no part. A value
                // listed twice gives both parts the same rows. This dataset itself is never
                // opened.
                if (!key->isNull(r) && key->integers[size_t(r)] == value)
                    rows.push_back(r);
            }
            part->openWith(whole.pick(rows));
        }
    } catch (...) {
        // Any failure closes every part, so the parts are never left half filled from one read.
        for (const auto &part : parts)
            part.second->close();
        throw;
    }
}

void Dataset::openWith(ResultTable &&table)
{
    // Everything is built in a fresh Impl and swapped in only at the end. If parseFilter throws,
    // the old rows and state stay as they were.
    auto fresh = std::make_unique<Impl>();
    fresh->table = std::move(table);
    fresh->deleted.assign(fresh->table.rows, 0);
    for (const StoredColumn &c : fresh->table.columns)
        fresh->fields.push_back(c.field);
    if (!m_filterText.trimmed().isEmpty()) {
        // A filter set while the dataset was closed is parsed here against the new columns.
        fresh->filterConditions = parseFilter(m_filterText, fresh->table,
                                              [&](const QString &n) { return fresh->lookup(n); });
    }
    d = std::move(fresh);
    // The fresh Impl has no sort keys, so the text is cleared to match; refresh() reapplies it.
    m_sortText.clear();
    m_state = State::Browse;
    rebuild(false);
    Q_EMIT reset();
    Q_EMIT currentChanged();
}

void Dataset::close()
{
    if (!isOpen())
        return;
    d = std::make_unique<Impl>();
    m_state = State::Inactive;
    Q_EMIT reset();
    Q_EMIT currentChanged();
}

void Dataset::rebuild(bool keepCurrent)
{
    // Both the stored row and the visible position are taken before the view is replaced, because
    // the current row may be filtered out.
    const int oldStored = d->storedCurrent();
    const int oldPosition = d->current;
    const bool filter = m_filtered && !d->filterConditions.empty();
    d->view.clear();
    d->view.reserve(d->table.rows);
    for (int r = 0; r < d->table.rows; ++r) {
        if (!d->deleted[r] && (!filter || rowMatches(d->table, r, d->filterConditions)))
            d->view.push_back(r);
    }
    sortRows(d->view, d->table, d->sortKeys, d->ranks);
    d->position.assign(d->table.rows, -1);
    for (size_t i = 0; i < d->view.size(); ++i)
        d->position[d->view[i]] = int(i);
    const int count = int(d->view.size());
    int target = count > 0 ? 0 : -1;
    // Keeping the current row means staying on the same stored row while it is still visible.
    // Otherwise the old position is clamped: at visible 7 with 5 rows left, the cursor goes to 4.
    if (keepCurrent && count > 0) {
        if (oldStored >= 0 && d->position[oldStored] >= 0)
            target = d->position[oldStored];
        else
            target = qBound(0, oldPosition, count - 1);
    }
    d->current = target;
    d->eof = d->bof = count == 0;
}

int Dataset::recordCount() const
{
    return int(d->view.size());
}

int Dataset::recNo() const
{
    return d->current + 1;
}

void Dataset::setCurrent(int visibleRow)
{
    // Moving off a row being edited posts it first. A failing post throws before the cursor moves.
    if (m_state == State::Edit || m_state == State::Insert)
        post();
    const int count = recordCount();
    d->current = count > 0 ? qBound(0, visibleRow, count - 1) : -1;
    // Both flags are cleared here; first(), last(), next() and prior() set them afterwards.
    d->eof = d->bof = false;
    Q_EMIT currentChanged();
}

void Dataset::setRecNo(int n)
{
    requireOpen();
    setCurrent(n - 1);
}

void Dataset::first()
{
    requireOpen();
    setCurrent(0);
    d->bof = true;
    // After first(), eof is true only when the view is empty.
    d->eof = recordCount() == 0;
}

void Dataset::last()
{
    requireOpen();
    setCurrent(recordCount() - 1);
    // eof stays false on the last row; it becomes true only when next() is called there.
    d->bof = recordCount() == 0;
}

void Dataset::next()
{
    requireOpen();
    if (d->current + 1 < recordCount()) {
        setCurrent(d->current + 1);
    } else {
        // At the last row the cursor stays put and only eof is set, which is what ends a loop of
        // the form "while (!eof()) { ...; next(); }".
        d->eof = true;
        d->bof = recordCount() == 0;
    }
}

void Dataset::prior()
{
    requireOpen();
    if (d->current > 0) {
        setCurrent(d->current - 1);
    } else {
        d->bof = true;
        d->eof = recordCount() == 0;
    }
}

bool Dataset::eof() const
{
    // An empty view counts as eof whatever the flags say.
    return d->eof || recordCount() == 0;
}

bool Dataset::bof() const
{
    return d->bof || recordCount() == 0;
}

const std::vector<Field> &Dataset::fields() const
{
    return d->fields;
}

int Dataset::fieldIndex(const QString &name) const
{
    return d->lookup(name);
}

namespace {

// A value as asFloat() reads it.
double floatOf(const QVariant &v)
{
    // A null reads as 0 and text is parsed. Any other type, such as a date, throws
    // ConversionError.
    if (v.isNull() || !v.isValid())
        return 0;
    if (v.typeId() == qMetaTypeId<Decimal>())
        return v.value<Decimal>().toDouble();
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Double:
        return v.toDouble();
    case QMetaType::QString:
        return parseNumber(v.toString());
    default:
        throw ConversionError(QStringLiteral("«%1» не является числом").arg(displayText(v)));
    }
}

// A stored value as asFloat() reads it, when it is a number; nullopt otherwise.
std::optional<double> storedFloat(const StoredColumn &col, int row)
{
    // A null reads as 0.0, as in asFloat(). Text, dates and other columns give nullopt, so the
    // caller falls back to floatOf() on the QVariant.
    if (col.isNull(row))
        return 0.0;
    if (col.field.type == FieldType::Integer)
        return double(col.integers[row]);
    if (col.field.type == FieldType::Float) // a decimal's nearest double is kept beside it
        return col.numbers[row];
    return std::nullopt;
}

} // namespace

int Dataset::column(const QString &field) const
{
    return requireField(field);
}

void Dataset::requireColumn(int column) const
{
    requireOpen();
    if (column < 0 || column >= int(d->table.columns.size()))
        throw DbError(QStringLiteral("Поле номер %1 не найдено").arg(column));
}

const StoredColumn *Dataset::stored(int column, int &row) const
{
    requireColumn(column);
    // The fast path is used only while browsing with a current row. In Edit or Insert the values
    // live in the buffer, so nullptr sends the caller to value().
    if (m_state == State::Edit || m_state == State::Insert || d->current < 0)
        return nullptr;
    row = d->view[d->current];
    return &d->table.columns[column];
}

QVariant Dataset::value(const QString &field) const
{
    return value(requireField(field));
}

QVariant Dataset::value(int column) const
{
    requireColumn(column);
    // Values set but not yet posted are read back from the buffer.
    if (m_state == State::Edit || m_state == State::Insert)
        return d->buffer[column];
    // With no current row the result is an invalid QVariant, which the as* readers turn into 0,
    // empty or null.
    if (d->current < 0)
        return QVariant();
    return d->table.columns[column].value(d->view[d->current]);
}

bool Dataset::isNull(const QString &field) const
{
    return isNull(requireField(field));
}

bool Dataset::isNull(int column) const
{
    int row = 0;
    if (const StoredColumn *col = stored(column, row))
        return col->isNull(row);
    const QVariant v = value(column);
    return v.isNull() || !v.isValid();
}

qint64 Dataset::asInteger(const QString &field) const
{
    return asInteger(requireField(field));
}

qint64 Dataset::asInteger(int column) const
{
    int row = 0;
    if (const StoredColumn *col = stored(column, row)) {
        if (col->isNull(row))
            return 0;
        if (col->field.type == FieldType::Integer)
            return col->integers[row];
        // An exact decimal skips this branch and is converted by Decimal::toInteger() below. A
        // plain double is rounded, so 2.5 gives 3.
        if (col->field.type == FieldType::Float && !col->exact)
            return qRound64(col->numbers[row]);
    }
    const QVariant v = value(column);
    if (v.isNull() || !v.isValid())
        return 0;
    if (v.typeId() == qMetaTypeId<Decimal>())
        return v.value<Decimal>().toInteger();
    switch (v.typeId()) {
    case QMetaType::LongLong:
        return v.toLongLong();
    case QMetaType::Double:
        return qRound64(v.toDouble());
    case QMetaType::QString:
        return parseInteger(v.toString());
    default:
        throw ConversionError(QStringLiteral("«%1» не является числом").arg(displayText(v)));
    }
}

double Dataset::asFloat(const QString &field) const
{
    return asFloat(requireField(field));
}

double Dataset::asFloat(int column) const
{
    int row = 0;
    if (const StoredColumn *col = stored(column, row)) {
        if (const auto number = storedFloat(*col, row))
            return *number;
    }
    return floatOf(value(column));
}

Decimal Dataset::asDecimal(int column) const
{
    int row = 0;
    if (const StoredColumn *col = stored(column, row)) {
        if (col->isNull(row))
            return Decimal();
        if (col->field.type == FieldType::Float && col->exact)
            return col->decimals[row];
        if (col->field.type == FieldType::Integer)
            return Decimal::fromInteger(col->integers[row]);
    }
    const QVariant v = value(column);
    if (v.isNull() || !v.isValid())
        return Decimal();
    if (v.typeId() == qMetaTypeId<Decimal>())
        return v.value<Decimal>();
    if (v.typeId() == QMetaType::LongLong)
        return Decimal::fromInteger(v.toLongLong());
    if (v.typeId() == QMetaType::QString)
        return Decimal::parse(v.toString());
    // Doubles and any other types are converted through asFloat().
    return Decimal::fromDouble(asFloat(column));
}

QString Dataset::asString(const QString &field) const
{
    return asString(requireField(field));
}

QString Dataset::asString(int column) const
{
    int row = 0;
    if (const StoredColumn *col = stored(column, row)) {
        if (col->isNull(row))
            return QString();
        // Only text and boolean columns return their stored text directly. Other types are
        // formatted by displayText().
        if (col->field.type == FieldType::String || col->field.type == FieldType::Boolean)
            return col->texts[row];
    }
    return displayText(value(column));
}

QDate Dataset::asDate(const QString &field) const
{
    const QVariant v = value(field);
    if (v.isNull() || !v.isValid())
        return QDate();
    if (v.typeId() == qMetaTypeId<Timestamp>())
        return v.value<Timestamp>().date();
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate();
    case QMetaType::QDateTime:
        return v.toDateTime().date();
    case QMetaType::QString:
        // Blank text is a null date instead of a parse error.
        return v.toString().trimmed().isEmpty() ? QDate() : parseDate(v.toString());
    default:
        throw ConversionError(QStringLiteral("«%1» не является датой").arg(displayText(v)));
    }
}

QVariant Dataset::valueAt(int visibleRow, int fieldIndex) const
{
    if (!isOpen() || visibleRow < 0 || visibleRow >= recordCount() || fieldIndex < 0
        || fieldIndex >= int(d->table.columns.size()))
        return QVariant();
    // Only a row in Edit is shown from the buffer; an Insert buffer has no visible row yet.
    if (m_state == State::Edit && visibleRow == d->current)
        return d->buffer[fieldIndex];
    return d->table.columns[fieldIndex].value(d->view[visibleRow]);
}

double Dataset::floatAt(int visibleRow, int fieldIndex) const
{
    if (!isOpen() || visibleRow < 0 || visibleRow >= recordCount() || fieldIndex < 0
        || fieldIndex >= int(d->table.columns.size()))
        return 0;
    // In Edit, the edited row falls through to the buffer value; every other row uses the stored
    // number.
    if (!(m_state == State::Edit && visibleRow == d->current)) {
        if (const auto number = storedFloat(d->table.columns[fieldIndex], d->view[visibleRow]))
            return *number;
    }
    return floatOf(valueAt(visibleRow, fieldIndex));
}

Dataset::Bookmark Dataset::bookmark() const
{
    // A bookmark is a stored row index. It stays valid across sorting and filtering because stored
    // rows never move, and deleted rows keep their slots.
    return d->storedCurrent();
}

bool Dataset::bookmarkValid(Bookmark b) const
{
    // A bookmark is valid only while its row is not deleted and is visible under the current
    // filter.
    return isOpen() && b >= 0 && b < d->table.rows && !d->deleted[b] && d->position[b] >= 0;
}

void Dataset::gotoBookmark(Bookmark b)
{
    requireOpen();
    if (!bookmarkValid(b))
        throw DbError(QStringLiteral("Запись не найдена"));
    setCurrent(d->position[b]);
}

Dataset::Bookmark Dataset::bookmarkAt(int visibleRow) const
{
    if (visibleRow < 0 || visibleRow >= recordCount())
        return -1;
    return d->view[visibleRow];
}

int Dataset::visibleRowOf(Bookmark b) const
{
    // A row that exists but is hidden by the filter gives -1 from position.
    if (!isOpen() || b < 0 || b >= d->table.rows || d->deleted[b])
        return -1;
    return d->position[b];
}

// A case-sensitive match, with char(n) padding ignored as the server ignores it.
static bool sameExactText(const StoredColumn &col, const QString &a, const QString &b)
{
    return comparableText(col, a) == comparableText(col, b);
}

bool Dataset::locate(const QString &field, const QVariant &value, bool caseInsensitive)
{
    const int c = requireField(field);
    const StoredColumn &col = d->table.columns[c];
    QVariant wanted;
    try {
        // The value is converted to the column's type first. A value that cannot be converted
        // finds nothing instead of throwing.
        wanted = toFieldType(value, col.field.type, col.exact);
    } catch (const ConversionError &) {
        return false;
    }
    const bool text = col.field.type == FieldType::String || col.field.type == FieldType::Boolean;
    for (int i = 0; i < recordCount(); ++i) {
        const int r = d->view[i];
        bool hit;
        // Case-sensitive text uses sameExactText(). Nulls and all other cases go to
        // compareValue(). The search runs in visible order, and the first match becomes current.
        if (text && !caseInsensitive && !col.isNull(r) && !wanted.isNull())
            hit = sameExactText(col, col.texts[r], wanted.toString());
        else
            hit = compareValue(col, r, wanted) == 0;
        if (hit) {
            setCurrent(i);
            return true;
        }
    }
    return false;
}

void Dataset::setSort(const QString &sortText)
{
    requireOpen();
    // The text is parsed before anything changes, so bad sort text throws and leaves the old order
    // in place.
    std::vector<SortKey> keys
        = parseSort(sortText, [this](const QString &n) { return d->lookup(n); });
    d->sortKeys = std::move(keys);
    m_sortText = sortText;
    rebuild(true);
    Q_EMIT reset();
    Q_EMIT currentChanged();
}

// On a closed dataset the text is kept and checked when the dataset opens.
void Dataset::setFilter(const QString &filterText)
{
    if (isOpen()) {
        std::vector<FilterCondition> conds
            = parseFilter(filterText, d->table, [this](const QString &n) { return d->lookup(n); });
        d->filterConditions = std::move(conds);
    }
    // The text is kept even while closed, and openWith() applies it at the next open. It takes
    // effect on the rows only while setFiltered(true) is on.
    m_filterText = filterText;
    if (isOpen() && m_filtered) {
        rebuild(true);
        Q_EMIT reset();
        Q_EMIT currentChanged();
    }
}

void Dataset::setFiltered(bool on)
{
    // Setting the same state again does nothing, which avoids a needless rebuild and reset.
    if (m_filtered == on)
        return;
    m_filtered = on;
    if (isOpen()) {
        rebuild(true);
        Q_EMIT reset();
        Q_EMIT currentChanged();
    }
}

// --- editing -----------------------------------------------------------------------------

void Dataset::append()
{
    requireTable();
    // An edit or insert in progress is posted before the new insert starts.
    if (m_state != State::Browse)
        post();
    d->buffer.assign(d->table.columns.size(), QVariant());
    // No column is marked modified, so posting without any setValue() sends "insert ... default
    // values".
    d->modified.assign(d->table.columns.size(), 0);
    m_state = State::Insert;
    Q_EMIT currentChanged();
}

void Dataset::edit()
{
    requireTable();
    // Calling edit() while already editing or inserting keeps the current buffer.
    if (m_state != State::Browse)
        return;
    // With no current row, edit() starts an insert instead.
    if (d->current < 0) {
        append();
        return;
    }
    const int r = d->view[d->current];
    d->buffer.clear();
    for (const StoredColumn &c : d->table.columns)
        d->buffer.push_back(c.value(r));
    d->modified.assign(d->table.columns.size(), 0);
    m_state = State::Edit;
}

void Dataset::setValue(const QString &field, const QVariant &value)
{
    const int c = requireField(field);
    if (m_state != State::Edit && m_state != State::Insert)
        throw DbError(QStringLiteral("Набор данных не в режиме редактирования"));
    const StoredColumn &col = d->table.columns[c];
    // The value is converted to the column type when set, so a bad value throws here rather than
    // at post().
    d->buffer[c] = toFieldType(value, col.field.type, col.exact);
    d->modified[c] = 1;
    // An insert has no visible row to repaint yet.
    if (m_state == State::Edit)
        Q_EMIT rowChanged(d->current);
}

// "?::type" so a value bound as text or bigint lands in a column of any type (bool, domains).
QString Dataset::qualifiedCast(int column) const
{
    // The type is appended only when it is plain letters, digits, '_' and blanks, such as "double
    // precision". Anything else, such as a type with parentheses, is bound as a bare "?".
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_ ]*$"));
    QString type = d->table.columns[column].serverType;
    // The driver names auto-numbered columns by their declaration.
    if (type == u"serial" || type == u"bigserial" || type == u"smallserial")
        type = type == u"serial"
            ? QStringLiteral("int4")
            : (type == u"bigserial" ? QStringLiteral("int8") : QStringLiteral("int2"));
    // It names char(n) "char", which as a cast is char(1) and would cut the value to one letter.
    if (type == u"char")
        type = QStringLiteral("bpchar");
    return plain.match(type).hasMatch() ? QStringLiteral("?::") + type : QStringLiteral("?");
}

static QString quoted(const QString &identifier)
{
    QString s = identifier;
    s.replace(u'"', QStringLiteral("\"\""));
    return u'"' + s + u'"';
}

static ParamValue paramOf(const StoredColumn &col, const QVariant &v)
{
    return {col.field.type, v};
}

// The row on the server: by its id when the table has one, otherwise by all of its original
// values (one physical row of them, should several be equal).
QString Dataset::keyCondition(int storedRow, std::vector<ParamValue> &params) const
{
    // The id is used only when its value is not null. Otherwise every column is compared with "is
    // not distinct from", so nulls match nulls. The ctid subquery with "limit 1" then touches a
    // single physical row. Parameters are appended after the caller's own, matching the order of
    // the placeholders in the text.
    const int id = d->lookup(QStringLiteral("id"));
    if (id >= 0 && !d->table.columns[id].isNull(storedRow)) {
        params.push_back(paramOf(d->table.columns[id], d->table.columns[id].value(storedRow)));
        return QStringLiteral("\"id\" = ") + qualifiedCast(id);
    }
    QStringList parts;
    for (size_t c = 0; c < d->table.columns.size(); ++c) {
        const StoredColumn &col = d->table.columns[c];
        parts << quoted(col.field.name) + QStringLiteral(" is not distinct from ")
                + qualifiedCast(int(c));
        params.push_back(paramOf(col, col.value(storedRow)));
    }
    return QStringLiteral("ctid = (select ctid from %1 where %2 limit 1)")
        .arg(m_table, parts.join(QStringLiteral(" and ")));
}

void Dataset::storeReturned(int storedRow, const ResultTable &returned)
{
    d->ranks.clear(); // a row written or added: the ranks no longer hold
    if (returned.rows == 0)
        return;
    // The server's row replaces the local one column by column in position order, so defaults,
    // trigger changes and generated ids show up locally. An empty result leaves the local values
    // as they are.
    for (size_t c = 0; c < returned.columns.size() && c < d->table.columns.size(); ++c)
        d->table.columns[c].set(storedRow, returned.columns[c].value(0));
}

void Dataset::post()
{
    if (m_state == State::Browse || m_state == State::Inactive)
        return;
    const auto &columns = d->table.columns;
    std::vector<ParamValue> params;
    QStringList names, values;
    for (size_t c = 0; c < columns.size(); ++c) {
        // Only modified columns are sent. On insert the others take the server's defaults; on
        // update they are left untouched.
        if (!d->modified[c])
            continue;
        names << quoted(columns[c].field.name);
        values << qualifiedCast(int(c));
        params.push_back(paramOf(columns[c], d->buffer[c]));
    }
    ResultTable returned;
    if (m_state == State::Insert) {
        const QString sql = names.isEmpty()
            ? QStringLiteral("insert into %1 default values returning *").arg(m_table)
            : QStringLiteral("insert into %1 (%2) values (%3) returning *")
                  .arg(m_table, names.join(u','), values.join(u','));
        Statement st(m_connection);
        st.execute(sql, params);
        readResult(st, returned);
        // The new row is added at the end of the stored rows. It gets the buffer's values first,
        // then whatever the server returned.
        d->table.appendNullRow();
        d->deleted.push_back(0);
        d->position.push_back(-1);
        const int row = d->table.rows - 1;
        for (size_t c = 0; c < columns.size(); ++c)
            d->table.columns[c].set(row, d->buffer[c]);
        storeReturned(row, returned);
        m_state = State::Browse;
        d->buffer.clear();
        rebuild(false);
        // When the filter hides the new row, the cursor goes to visible row 0, or to -1 when
        // nothing is visible.
        d->current = d->position[row] >= 0 ? d->position[row] : qMin(0, recordCount() - 1);
        d->eof = d->bof = recordCount() == 0;
        Q_EMIT reset();
        Q_EMIT currentChanged();
        return;
    }
    const int row = d->view[d->current];
    // An edit that changed nothing leaves edit mode without sending a statement.
    if (names.isEmpty()) {
        m_state = State::Browse;
        return;
    }
    QStringList sets;
    for (int i = 0; i < names.size(); ++i)
        sets << names[i] + QStringLiteral(" = ") + values[i];
    const QString where = keyCondition(row, params);
    const QString sql = QStringLiteral("update %1 set %2 where %3 returning *")
                            .arg(m_table, sets.join(QStringLiteral(", ")), where);
    {
        Statement st(m_connection);
        st.execute(sql, params);
        readResult(st, returned);
    }
    // Zero rows returned means the key matched nothing. The state stays Edit with its buffer, so
    // the caller can cancel().
    if (returned.rows == 0)
        throw DbError(QStringLiteral("Запись не найдена: её изменил или удалил другой "
                                     "пользователь"));
    storeReturned(row, returned);
    m_state = State::Browse;
    d->buffer.clear();
    // Without a sort or filter the row keeps its place, so only that row is repainted. Otherwise
    // the row may move or disappear, and the view is rebuilt.
    if (d->sortKeys.empty() && !(m_filtered && !d->filterConditions.empty())) {
        Q_EMIT rowChanged(d->current);
    } else {
        rebuild(true);
        Q_EMIT reset();
        Q_EMIT currentChanged();
    }
}

void Dataset::cancel()
{
    if (m_state != State::Edit && m_state != State::Insert)
        return;
    const bool editing = m_state == State::Edit;
    m_state = State::Browse;
    d->buffer.clear();
    // Only an edited row has a visible row to repaint; a cancelled insert stored nothing.
    if (editing)
        Q_EMIT rowChanged(d->current);
    Q_EMIT currentChanged();
}

void Dataset::remove()
{
    requireTable();
    // Removing during an insert only drops the buffer; nothing is sent to the server.
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    // An edit in progress is dropped, not posted, before the delete.
    m_state = State::Browse;
    if (d->current < 0)
        throw DbError(QStringLiteral("Нет записи для удаления"));
    const int row = d->view[d->current];
    std::vector<ParamValue> params;
    const QString sql
        = QStringLiteral("delete from %1 where %2").arg(m_table, keyCondition(row, params));
    {
        Statement st(m_connection);
        st.execute(sql, params);
    }
    // The stored row keeps its slot, so bookmarks of the other rows stay the same.
    d->deleted[row] = 1;
    const int position = d->current;
    rebuild(false);
    // The cursor stays at the same visible position, or on the last row if the removed row was
    // last.
    d->current = recordCount() > 0 ? qMin(position, recordCount() - 1) : -1;
    Q_EMIT reset();
    Q_EMIT currentChanged();
}

void Dataset::refresh()
{
    requireOpen();
    // The sort text is saved because openWith() clears it. The cursor comes back by record number,
    // not by row, so after other users' changes it may land on a different record.
    const QString sortText = m_sortText;
    const int rec = recNo();
    close();
    open();
    if (!sortText.isEmpty())
        setSort(sortText);
    if (rec > 0 && recordCount() > 0)
        setRecNo(rec);
}

// --- command -----------------------------------------------------------------------------

Command::Command(Connection *connection)
    : m_connection(connection)
{
}

qint64 Command::execute()
{
    Statement st(m_connection);
    st.execute(m_text, m_params);
    // The driver's count of affected rows, as Statement::rowCount() reports it.
    return st.rowCount();
}

QVariant Command::executeScalar()
{
    Statement st(m_connection);
    st.execute(m_text, m_params);
    if (!st.hasResult())
        return QVariant();
    ResultTable t;
    // Only one row is read. A statement with no result set, or an empty one, gives an invalid
    // QVariant.
    readResult(st, t, 1);
    if (t.rows == 0 || t.columns.empty())
        return QVariant();
    return t.columns[0].value(0);
}

} // namespace db
