#include "prepare.h"

#include "db/db_error.h"
#include "db/formats.h"
#include "db/values.h"
#include "number_mask.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QTextLayout>
#include <algorithm>
#include <stdexcept>
#include <unordered_map>

namespace reports {

// --- the row -------------------------------------------------------------------------------

double RowSource::number(int row, int field) const
{
    const QVariant v = value(row, field);
    if (v.isNull() || !v.isValid())
        return 0;
    if (v.typeId() == qMetaTypeId<db::Decimal>())
        return v.value<db::Decimal>().toDouble();
    if (v.typeId() == QMetaType::QString)
        return db::parseNumber(v.toString());
    return v.toDouble();
}

int FieldMemo::indexOf(const QString &field)
{
    for (const auto &[name, index] : m_found) {
        if (name == field)
            return index;
    }
    const int i = m_data->fieldIndex(field);
    if (i < 0)
        throw db::DbError(QStringLiteral("Поле «%1» не найдено").arg(field));
    if (m_found.size() < 64) // names built per row (none today) are not all kept
        m_found.emplace_back(field, i);
    return i;
}

Row::Row(const RowSource *data, int row, FieldMemo *fields)
    : m_data(data)
    , m_row(row)
    , m_fields(fields)
{
}

QVariant Row::value(const QString &field) const
{
    return value(m_fields->indexOf(field));
}

double Row::number(const QString &field) const
{
    return number(m_fields->indexOf(field));
}

QString Row::text(const QString &field) const
{
    return db::displayText(value(field));
}

// --- cells and layout ----------------------------------------------------------------------

Cell &Cell::centred()
{
    alignment = int(Qt::AlignHCenter | Qt::AlignVCenter);
    return *this;
}

Cell &Cell::right()
{
    alignment = int(Qt::AlignRight | Qt::AlignVCenter);
    return *this;
}

namespace {
Cell makeCell(CellKind kind, double x, double width)
{
    Cell c;
    c.kind = kind;
    c.x = x;
    c.width = width;
    return c;
}
} // namespace

Cell fieldCell(const QString &field, double x, double width)
{
    Cell c = makeCell(CellKind::Field, x, width);
    c.field = field;
    return c;
}

Cell labelCell(const QString &text, double x, double width)
{
    Cell c = makeCell(CellKind::Label, x, width);
    c.text = text;
    return c;
}

Cell captionCell(double x, double width)
{
    return makeCell(CellKind::Caption, x, width);
}

Cell computedCell(Compute fn, double x, double width)
{
    Cell c = makeCell(CellKind::Computed, x, width);
    c.compute = std::move(fn);
    return c;
}

Cell sumCell(const QString &field, double x, double width)
{
    Cell c = makeCell(CellKind::Sum, x, width);
    c.field = field;
    return c;
}

Cell sumCell(Compute fn, double x, double width)
{
    Cell c = makeCell(CellKind::Sum, x, width);
    c.compute = std::move(fn);
    return c;
}

Cell pageNumberCell(double x, double width)
{
    return makeCell(CellKind::PageNumber, x, width);
}

QSizeF Layout::paperSize() const
{
    return landscape ? QSizeF(297, 210) : QSizeF(210, 297);
}

// --- prepare -------------------------------------------------------------------------------

namespace {

class Preparer
{
public:
    Preparer(const Layout &layout, const RowSource &data, const QString &caption)
        : L(layout)
        , m_data(data)
        , m_caption(caption)
        , m_paper(layout.paperSize())
        , m_fields(&data)
    {
        m_limit = m_paper.height() - L.marginBottom - (L.pageFooter ? L.pageFooter->height : 0.0);
        collectSums();
        checkGroups();
    }

    PreparedReport run()
    {
        m_out.title = L.name;
        const std::vector<Step> steps = plan();
        m_open.assign(L.groups.size(), false);
        startPage();
        for (size_t i = 0; i < steps.size(); ++i) {
            const Step &s = steps[i];
            const Row row(&m_data, s.row, &m_fields);
            if (s.what == Step::Detail) {
                for (size_t k = 0; k < m_sums.size(); ++k)
                    m_totals[k] += summand(*m_sums[k], row);
            }
            if (prints(s.band)) {
                // Bands kept together go to the next page as one block when the block fits
                // on a page; a longer block breaks where it must.
                if (!gluedToPrevious(steps, i)) {
                    const double block = blockHeight(steps, i);
                    if (m_y + block > m_limit + 1e-9 && m_y > m_bodyTop + 1e-9
                        && block <= m_limit - m_bodyTop + 1e-9)
                        newPage(*s.band, row);
                }
                print(*s.band, row);
            }
            if (s.what == Step::Open)
                m_open[s.group] = true;
            else if (s.what == Step::Close)
                m_open[s.group] = false;
        }
        finishPage();
        return std::move(m_out);
    }

private:
    // One band to print in report order, with the row it is printed for.
    struct Step
    {
        enum What { Title, Open, Detail, Close } what;
        const Band *band; // null: a group without a footer closes
        int row; // -1: no row
        size_t group = 0;
    };

    // The bands in print order: the title, the headers of the groups without a break, then
    // per row the footers of the groups that end, the headers of those that begin and the
    // detail, and at the end the footers of the groups still open.
    std::vector<Step> plan()
    {
        std::vector<Step> steps;
        const int n = m_data.rowCount();
        const int none = n > 0 ? 0 : -1;
        if (L.title)
            steps.push_back({Step::Title, &*L.title, none});
        std::vector<bool> open(L.groups.size(), false);
        size_t firstKeyed = 0;
        while (firstKeyed < L.groups.size() && !L.groups[firstKeyed].hasKey()) {
            steps.push_back({Step::Open, &L.groups[firstKeyed].header, none, firstKeyed});
            open[firstKeyed] = true;
            ++firstKeyed;
        }
        auto close = [&](size_t outermost, int row) {
            for (size_t g = L.groups.size(); g-- > outermost;) {
                if (!open[g])
                    continue;
                const auto &footer = L.groups[g].footer;
                steps.push_back({Step::Close, footer ? &*footer : nullptr, row, g});
                open[g] = false;
            }
        };
        std::vector<QVariant> keys(L.groups.size());
        for (int r = 0; r < n; ++r) {
            const Row row(&m_data, r, &m_fields);
            // The outermost group whose key changed; it and every group inside it break.
            size_t changed = L.groups.size();
            for (size_t g = firstKeyed; g < L.groups.size(); ++g) {
                QVariant k = keyOf(L.groups[g], row);
                if (changed == L.groups.size() && (r == 0 || k != keys[g]))
                    changed = g;
                keys[g] = std::move(k);
            }
            if (r > 0 && changed < L.groups.size())
                close(changed, r - 1);
            for (size_t g = changed; g < L.groups.size(); ++g) {
                steps.push_back({Step::Open, &L.groups[g].header, r, g});
                open[g] = true;
            }
            steps.push_back({Step::Detail, &L.detail, r});
        }
        close(0, n - 1);
        return steps;
    }

    static bool prints(const Band *b) { return b && (b->height > 0 || !b->children.empty()); }

    static double treeHeight(const Band &b)
    {
        double h = std::max(b.height, 0.0);
        for (const Band &child : b.children)
            h += treeHeight(child);
        return h;
    }

    // The printing band before step i, if any.
    static const Band *previousBand(const std::vector<Step> &steps, size_t i)
    {
        while (i-- > 0) {
            if (prints(steps[i].band))
                return steps[i].band;
        }
        return nullptr;
    }

    static bool gluedToPrevious(const std::vector<Step> &steps, size_t i)
    {
        const Band *previous = previousBand(steps, i);
        return previous && (previous->keepWithNext || steps[i].band->keepWithPrevious);
    }

    // The height of step i's band with the bands kept together with it that follow.
    static double blockHeight(const std::vector<Step> &steps, size_t i)
    {
        double h = treeHeight(*steps[i].band);
        for (size_t k = i + 1; k < steps.size(); ++k) {
            if (!prints(steps[k].band))
                continue;
            if (!gluedToPrevious(steps, k))
                break;
            h += treeHeight(*steps[k].band);
        }
        return h;
    }

    void checkGroups() const
    {
        bool keyed = false;
        for (const Group &g : L.groups) {
            if (g.hasKey())
                keyed = true;
            else if (keyed)
                throw std::logic_error("a group without a break key inside one with a key");
        }
    }

    void collectSums()
    {
        auto add = [this](const Band &b, auto &&self) -> void {
            for (const Cell &c : b.cells) {
                if (c.kind == CellKind::Sum) {
                    m_sumIndex[&c] = m_sums.size();
                    m_sums.push_back(&c);
                }
            }
            for (const Band &child : b.children)
                self(child, self);
        };
        if (L.title)
            add(*L.title, add);
        for (const Group &g : L.groups) {
            add(g.header, add);
            if (g.footer)
                add(*g.footer, add);
        }
        add(L.detail, add);
        if (L.pageFooter)
            add(*L.pageFooter, add);
        m_totals.assign(m_sums.size(), 0.0);
    }

    // The column of a field cell, of a sum of a field or of a group's break key: found the
    // first time it is read (a field the rows lack throws then, as a read by name does) and
    // kept for the rest of the prepare.
    int columnOf(const void *reader, const QString &field)
    {
        const auto known = m_columns.find(reader);
        if (known != m_columns.end())
            return known->second;
        const int i = m_fields.indexOf(field);
        m_columns.emplace(reader, i);
        return i;
    }

    QVariant keyOf(const Group &g, const Row &row)
    {
        return g.key ? g.key(row) : row.value(columnOf(&g, g.keyField));
    }

    double summand(const Cell &c, const Row &row)
    {
        if (c.compute) {
            const QVariant v = c.compute(row);
            return v.isNull() ? 0.0 : v.toDouble();
        }
        return row.number(columnOf(&c, c.field));
    }

    void startPage()
    {
        Page p;
        p.size = m_paper;
        // A page holds about as many texts and lines as the one before it: made that large at
        // once, its lists are not grown item by item.
        if (!m_out.pages.empty()) {
            p.texts.reserve(m_out.pages.back().texts.size());
            p.lines.reserve(m_out.pages.back().lines.size());
        }
        m_out.pages.push_back(std::move(p));
        m_y = L.marginTop;
        const Row row = m_currentRow ? *m_currentRow : Row(&m_data, -1, &m_fields);
        for (size_t g = 0; g < m_open.size(); ++g) {
            if (!m_open[g])
                continue;
            const Band &header = L.groups[g].header;
            if (L.groups[g].repeatOnEveryPage)
                emitBand(header, row);
            else if (!header.continuedMark.isEmpty())
                emitBand(header, row, header.continuedMark);
        }
        m_bodyTop = m_y;
    }

    // Ends the page and starts the next for `next`, with the column titles above it when it
    // needs them.
    void newPage(const Band &next, const Row &row)
    {
        finishPage();
        m_currentRow = &row;
        startPage();
        m_currentRow = nullptr;
        if (next.needsColumnTitles && m_titles)
            emitBand(*m_titles, row);
    }

    void finishPage()
    {
        if (!L.pageFooter)
            return;
        const Row none(&m_data, -1, &m_fields);
        const double saved = m_y;
        m_y = m_paper.height() - L.marginBottom - L.pageFooter->height;
        emitBand(*L.pageFooter, none);
        m_y = saved;
    }

    // A paper of 600 dots per inch on which texts are measured as the renderer's fonts draw
    // them; millimetres per dot.
    static QImage &paper()
    {
        static QImage image = [] {
            QImage i(1, 1, QImage::Format_RGB32);
            i.setDotsPerMeterX(qRound(600 / 0.0254));
            i.setDotsPerMeterY(qRound(600 / 0.0254));
            return i;
        }();
        return image;
    }
    static constexpr double kMmPerDot = 25.4 / 600;

    QFont fontOf(const Cell &c) const
    {
        QFont font(L.fontFamily);
        font.setBold(c.bold);
        font.setPointSizeF(c.pointSize > 0 ? c.pointSize : L.pointSize);
        return font;
    }

    // A wrapped cell's text as the lines it takes in its box (half a millimetre of air at each
    // side, as the renderer leaves, and a little to spare for hinting), parted at spaces, inside
    // a word only when the word alone is wider.
    QString wrappedText(const Cell &c, const QString &text)
    {
        if (!c.wrap || text.isEmpty())
            return text;
        const std::pair<const Cell *, QString> key {&c, text};
        const auto known = m_wrapped.constFind(key);
        if (known != m_wrapped.constEnd())
            return *known;
        const QFont font = fontOf(c);
        const double width = (c.width - 1) * 0.97 / kMmPerDot;
        QString out = text;
        if (QFontMetricsF(font, &paper()).horizontalAdvance(text) > width) {
            QTextLayout layout(text, font, &paper());
            QTextOption option;
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            layout.setTextOption(option);
            QStringList lines;
            layout.beginLayout();
            for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
                l.setLineWidth(width);
                lines << text.mid(l.textStart(), l.textLength()).trimmed();
            }
            layout.endLayout();
            out = lines.join(u'\n');
        }
        m_wrapped.insert(key, out);
        return out;
    }

    // The band's height on this row: taller than designed when a wrapped cell's text takes
    // more lines than its box holds.
    double heightOf(const Band &band, const Row &row)
    {
        double h = band.height;
        for (const Cell &c : band.cells) {
            if (!c.wrap)
                continue;
            const qsizetype lines = wrappedText(c, cellText(c, row)).count(u'\n') + 1;
            if (lines < 2)
                continue;
            const double line = QFontMetricsF(fontOf(c), &paper()).lineSpacing() * kMmPerDot;
            h = std::max(h, c.y + double(lines) * line + 1);
        }
        return h;
    }

    // (Kept-together blocks are measured at their designed heights; a wrapped row that grows
    // past the page's end still goes to the next page here.)
    void print(const Band &band, const Row &row)
    {
        if (band.height <= 0 && band.children.empty())
            return;
        if (m_y + heightOf(band, row) > m_limit + 1e-9 && m_y > m_bodyTop + 1e-9)
            newPage(band, row);
        emitBand(band, row);
        for (const Band &child : band.children)
            print(child, row);
    }

    // Puts the band's texts and lines on the current page at m_y and moves down; `mark`
    // follows the texts of its fields and computed cells.
    void emitBand(const Band &band, const Row &row, const QString &mark = QString())
    {
        if (band.columnTitles)
            m_titles = &band;
        Page &page = m_out.pages.back();
        const double left = L.marginLeft;
        const double right = m_paper.width() - L.marginRight;
        const double top = m_y;
        const double height = heightOf(band, row);
        const double bottom = m_y + height;
        addFrame(page, QRectF(QPointF(left, top), QPointF(right, bottom)), band.frame);
        for (const Cell &c : band.cells) {
            const double h = c.height > 0 ? c.height : height - c.y;
            const QRectF box(left + c.x, top + c.y, c.width, h);
            addFrame(page, box, c.frame);
            QString text = wrappedText(c, cellText(c, row));
            if (text.isEmpty())
                continue;
            if (c.kind == CellKind::Field || c.kind == CellKind::Computed)
                text += mark;
            TextItem t;
            t.box = box;
            t.text = std::move(text);
            t.family = L.fontFamily;
            t.pointSize = c.pointSize > 0 ? c.pointSize : L.pointSize;
            t.bold = c.bold;
            t.alignment = c.alignment;
            t.fit = c.fit;
            page.texts.push_back(std::move(t));
        }
        m_y = bottom;
        // Subtotals start again once their band has printed.
        for (const Cell &c : band.cells) {
            if (c.kind == CellKind::Sum && c.scope == SumScope::AfterPrint)
                m_totals[m_sumIndex.at(&c)] = 0;
        }
    }

    QString cellText(const Cell &c, const Row &row)
    {
        switch (c.kind) {
        case CellKind::Field:
            return formatValue(row.value(columnOf(&c, c.field)), c.mask);
        case CellKind::Label:
            return c.text;
        case CellKind::Caption:
            return m_caption;
        case CellKind::Computed:
            return formatValue(c.compute(row), c.mask);
        case CellKind::Sum:
            return formatValue(QVariant(m_totals[m_sumIndex.at(&c)]), c.mask);
        case CellKind::PageNumber:
            return QString::number(m_out.pages.size());
        }
        return QString();
    }

    static void addFrame(Page &page, const QRectF &r, const Frame &f)
    {
        if (f.top)
            page.lines.push_back({QLineF(r.topLeft(), r.topRight()), f.pen});
        if (f.bottom)
            page.lines.push_back({QLineF(r.bottomLeft(), r.bottomRight()), f.pen});
        if (f.left)
            page.lines.push_back({QLineF(r.topLeft(), r.bottomLeft()), f.pen});
        if (f.right)
            page.lines.push_back({QLineF(r.topRight(), r.bottomRight()), f.pen});
    }

    const Layout &L;
    const RowSource &m_data;
    QString m_caption;
    QSizeF m_paper;
    double m_limit = 0;
    double m_y = 0;
    double m_bodyTop = 0;
    PreparedReport m_out;
    FieldMemo m_fields;
    std::unordered_map<const void *, int> m_columns; // by the cell or group that reads it
    std::vector<const Cell *> m_sums;
    std::unordered_map<const Cell *, size_t> m_sumIndex;
    std::vector<double> m_totals;
    std::vector<bool> m_open;
    const Row *m_currentRow = nullptr;
    const Band *m_titles = nullptr; // the column titles printed last
    // Wrapped cells' texts with their lines, by cell and text.
    QHash<std::pair<const Cell *, QString>, QString> m_wrapped;
};

} // namespace

PreparedReport prepare(const Layout &layout, const RowSource &rows, const QString &caption)
{
    return Preparer(layout, rows, caption).run();
}

} // namespace reports
