/*
 * Shows a db::Dataset in a read-only QTableView whose row cursor is kept in step with the
 * dataset's record number, both ways. The user's selected rows are remembered as dataset bookmarks
 * in the order they were picked, and are put back after each model reset. A delegate lets the
 * grid's styler set each cell's font and text colour. On request, a second table view sharing the
 * model, selection model and delegate lies over the left edge and shows only column 0, and the
 * resize, geometry and scroll hooks keep it in place. m_syncing stops the two-way row sync from
 * feeding back on itself, and m_restoring keeps a selection restore from rewriting the bookmark
 * list.
 */
#include "data_grid.h"

#include "seams.h"

#include "db/db_error.h"
#include "db/sort_filter.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace ui {

namespace {

// Draws cells the usual way, with the window's styler deciding font and text colour, and the
// selection in its focused colours also while the grid has no focus.
class GridDelegate : public QStyledItemDelegate
{
public:
    // Parented to the grid, so the grid owns it.
    explicit GridDelegate(DataGrid *grid)
        : QStyledItemDelegate(grid)
        , m_grid(grid)
    {
    }

protected:
    // The active highlight colours are copied into the inactive group, so a selected row looks the
    // same after focus leaves the grid. The styler then gets the column's field name and the row,
    // and changes the font and colour in place.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        QPalette &pal = option->palette;
        pal.setColor(QPalette::Inactive, QPalette::Highlight,
                     pal.color(QPalette::Active, QPalette::Highlight));
        pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     pal.color(QPalette::Active, QPalette::HighlightedText));

        const DataGrid::CellStyler styler = m_grid->cellStyler();
        const auto &columns = m_grid->gridModel()->columns();
        // With no styler, or a column beyond the model's column list, the cell keeps the default
        // look.
        if (!styler || index.column() >= columns.size())
            return;
        QFont font = option->font;
        const QColor before = pal.color(QPalette::Active, QPalette::Text);
        QColor colour = before;
        styler(columns[index.column()].field, index.row(), font, colour);
        option->font = font;
        option->fontMetrics = QFontMetrics(font);
        // Only a colour the styler actually changed is written. It also replaces the highlighted
        // text colour, so a styled value keeps its colour on a selected row.
        if (colour != before) {
            for (auto group : {QPalette::Active, QPalette::Inactive}) {
                pal.setColor(group, QPalette::Text, colour);
                pal.setColor(group, QPalette::HighlightedText, colour);
            }
        }
    }

private:
    DataGrid *m_grid;
};

} // namespace

// The grid owns its model. The view never sorts by itself: a title click only emits titleClicked,
// and the arrow follows the dataset's own sort.
DataGrid::DataGrid(QWidget *parent)
    : QTableView(parent)
    , m_model(new db::DatasetModel(this))
{
    setModel(m_model);
    setItemDelegate(new GridDelegate(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSortingEnabled(false);
    verticalHeader()->hide();

    QHeaderView *titles = horizontalHeader();
    titles->setSectionsClickable(true);
    titles->setHighlightSections(false);
    titles->setSectionResizeMode(QHeaderView::Interactive);
    titles->setDefaultAlignment(Qt::AlignCenter);
    QFont bold = titles->font();
    bold.setBold(true);
    titles->setFont(bold);
    connect(titles, &QHeaderView::sectionClicked, this, [this](int column) {
        emit titleClicked(column);
        // The header flips its own arrow on a click; what counts is the sort the click left.
        showSortIndicator();
        fitColumns();
    });

    // After a reset, column visibility, the arrow, the widths and the remembered selection are all
    // reapplied.
    connect(m_model, &QAbstractItemModel::modelReset, this, &DataGrid::onModelReset);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &DataGrid::onSelectionChanged);
    // Moving the view's cursor moves the dataset's record.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { onViewCurrentChanged(current); });
}

// The old dataset's link and bookmarks are dropped first, because bookmarks belong to the dataset
// they came from. A null dataset leaves the grid with no link.
void DataGrid::setDataset(db::Dataset *ds)
{
    disconnect(m_datasetLink);
    m_selectionOrder.clear();
    m_model->setDataset(ds);
    if (ds)
        m_datasetLink
            = connect(ds, &db::Dataset::currentChanged, this, &DataGrid::followDatasetRow);
}

void DataGrid::setColumns(const QList<db::DatasetModel::Column> &columns)
{
    m_model->setColumns(columns);
}

void DataGrid::setCellStyler(CellStyler styler)
{
    m_styler = std::move(styler);
    viewport()->update();
}

// In the order the user selected the rows, not in row order.
QList<db::Dataset::Bookmark> DataGrid::selectedBookmarks() const
{
    return m_selectionOrder;
}

void DataGrid::clearRowSelection()
{
    clearSelection();
    m_selectionOrder.clear();
}

// Adds to the selection without clearing it. A closed dataset, or a bookmark with no visible row
// (filtered out), does nothing. onSelectionChanged then appends the bookmark to the order list.
void DataGrid::selectBookmark(db::Dataset::Bookmark b)
{
    const db::Dataset *ds = dataset();
    if (!ds || !ds->isOpen())
        return;
    const int row = ds->visibleRowOf(b);
    if (row < 0)
        return;
    selectionModel()->select(m_model->index(row, 0),
                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void DataGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    QTableView::mouseDoubleClickEvent(event);
    // Also below the last row: an empty journal still gets its double-click.
    if (event->button() == Qt::LeftButton)
        emit rowDoubleClicked();
}

// Columns flagged invisible in the model are hidden. The frozen view hides every column except 0,
// and is then placed again.
void DataGrid::applyColumnVisibility()
{
    const auto &columns = m_model->columns();
    for (int i = 0; i < columns.size(); ++i) {
        setColumnHidden(i, !columns[i].visible);
        if (m_frozen)
            m_frozen->setColumnHidden(i, i != 0);
    }
    placeFrozenColumn();
}

// Built once. Sharing the model, selection model and delegate makes selection and painting match
// the main grid. Both views scroll per pixel, so their vertical scroll bars can mirror each other
// value for value.
void DataGrid::freezeFirstColumn()
{
    if (m_frozen)
        return;
    m_frozen = new QTableView(this);
    m_frozen->setObjectName(objectName() + QStringLiteral("_frozen"));
    m_frozen->setModel(m_model);
    m_frozen->setSelectionModel(selectionModel());
    m_frozen->setItemDelegate(itemDelegate());
    m_frozen->setSelectionBehavior(selectionBehavior());
    m_frozen->setSelectionMode(selectionMode());
    m_frozen->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_frozen->setWordWrap(wordWrap());
    m_frozen->setFrameShape(QFrame::NoFrame);
    // The keyboard stays with the grid; a click on a name selects through the shared model.
    m_frozen->setFocusPolicy(Qt::NoFocus);
    m_frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_frozen->verticalHeader()->hide();
    m_frozen->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
    QHeaderView *titles = m_frozen->horizontalHeader();
    titles->setFont(horizontalHeader()->font());
    titles->setDefaultAlignment(horizontalHeader()->defaultAlignment());
    titles->setHighlightSections(false);
    titles->setSectionResizeMode(QHeaderView::Fixed);
    titles->setFixedHeight(horizontalHeader()->height());
    viewport()->stackUnder(m_frozen);

    // Only column 0's width changes the overlay.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column) {
        if (column == 0)
            placeFrozenColumn();
    });
    // Row heights are copied, so the frozen rows line up with the grid's.
    connect(verticalHeader(), &QHeaderView::sectionResized, this,
            [this](int row, int, int size) { m_frozen->setRowHeight(row, size); });
    // The scroll bars are linked both ways. A setValue with an unchanged value emits nothing, so
    // the pair does not loop.
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, m_frozen->verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(m_frozen->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
            &QAbstractSlider::setValue);
    // The frozen view takes no focus, so pressing on it hands focus to the grid.
    connect(m_frozen, &QTableView::pressed, this, [this] { setFocus(Qt::MouseFocusReason); });
    connect(m_frozen, &QTableView::doubleClicked, this, &DataGrid::rowDoubleClicked);
    applyColumnVisibility();
    m_frozen->show();
}

// The overlay gets width 0 when column 0 is hidden. It sits just right of the frame and the
// vertical header, spans the title row plus the viewport, and copies the grid's scroll value so
// its rows line up.
void DataGrid::placeFrozenColumn()
{
    if (!m_frozen)
        return;
    const int width = isColumnHidden(0) ? 0 : columnWidth(0);
    m_frozen->setColumnWidth(0, width);
    m_frozen->horizontalHeader()->setFixedHeight(horizontalHeader()->height());
    const int left = frameWidth() + (verticalHeader()->isVisible() ? verticalHeader()->width() : 0);
    m_frozen->setGeometry(left, frameWidth(), width,
                          viewport()->height() + horizontalHeader()->height());
    m_frozen->verticalScrollBar()->setValue(verticalScrollBar()->value());
}

void DataGrid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    placeFrozenColumn();
}

// Runs when header sizes change, so the overlay follows them.
void DataGrid::updateGeometries()
{
    QTableView::updateGeometries();
    placeFrozenColumn();
}

QModelIndex DataGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex to = QTableView::moveCursor(cursorAction, modifiers);
    // Home goes back to the first column: the days scroll back to their start, as they would
    // without the frozen column.
    if (m_frozen && cursorAction == MoveHome)
        horizontalScrollBar()->setValue(0);
    return to;
}

// Without an overlay, or for an invalid index, the base scrolling is used unchanged.
void DataGrid::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    if (!m_frozen || !index.isValid()) {
        QTableView::scrollTo(index, hint);
        return;
    }
    // The frozen column is always in sight: going to it scrolls the rows alone. Another column
    // is brought out from under it.
    const int sideways = horizontalScrollBar()->value();
    QTableView::scrollTo(index, hint);
    if (index.column() == 0) {
        horizontalScrollBar()->setValue(sideways);
        return;
    }
    // Example: overlay 120 px wide, cell's left edge at 80 gives hidden 40. Lowering the scroll
    // value by 40 moves the cell right to 120, just clear of the overlay.
    const int hidden = m_frozen->width() - visualRect(index).left();
    if (hidden > 0)
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - hidden);
}

// The key is lowered. This maps a sort field that has no column of its own to the column whose
// arrow stands for it.
void DataGrid::setSortColumn(const QString &field, int column)
{
    m_sortColumns.insert(field.toLower(), column);
    showSortIndicator();
}

// Only the first key of the dataset's sort string counts. The arrow goes to the first model column
// with that field. Failing that, it goes to a column mapped by setSortColumn. An empty sort, a
// closed dataset, no match or a parse error shows no arrow.
void DataGrid::showSortIndicator()
{
    const db::Dataset *ds = dataset();
    int column = -1;
    bool descending = false;
    if (ds && ds->isOpen() && !ds->sort().trimmed().isEmpty()) {
        try {
            const auto fieldOf = [ds](const QString &name) { return ds->fieldIndex(name); };
            const std::vector<db::SortKey> keys = db::parseSort(ds->sort(), fieldOf);
            if (!keys.empty()) {
                descending = keys.front().descending;
                const auto &columns = m_model->columns();
                for (int i = 0; i < columns.size() && column < 0; ++i) {
                    if (ds->fieldIndex(columns[i].field) == keys.front().column)
                        column = i;
                }
                for (auto it = m_sortColumns.cbegin(); it != m_sortColumns.cend() && column < 0;
                     ++it) {
                    if (ds->fieldIndex(it.key()) == keys.front().column)
                        column = it.value();
                }
            }
        } catch (const db::DbError &) {
            column = -1; // a sort the dataset holds always parses; no arrow otherwise
        }
    }
    QHeaderView *titles = horizontalHeader();
    titles->setSortIndicatorShown(column >= 0);
    if (column >= 0)
        titles->setSortIndicator(column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void DataGrid::setFitColumns(bool fit)
{
    m_fitColumns = fit;
    fitColumns();
}

// Columns are only ever widened to fit their title and contents, never narrowed. Hidden columns
// are skipped.
void DataGrid::fitColumns()
{
    if (!m_fitColumns)
        return;
    // Every title is measured with the arrow's room: a title click puts the arrow on any of them.
    QHeaderView *titles = horizontalHeader();
    const bool arrow = titles->isSortIndicatorShown();
    // The arrow is shown for the measurement so sectionSizeHint includes its room. The previous
    // state is restored afterwards.
    titles->setSortIndicatorShown(true);
    for (int c = 0; c < m_model->columnCount(); ++c) {
        if (isColumnHidden(c))
            continue;
        const int needed = qMax(titles->sectionSizeHint(c), sizeHintForColumn(c));
        if (columnWidth(c) < needed)
            setColumnWidth(c, needed);
    }
    titles->setSortIndicatorShown(arrow);
}

void DataGrid::onModelReset()
{
    applyColumnVisibility();
    showSortIndicator();
    fitColumns();

    // Rows were re-read (sort, filter, reopen). Bookmarks live until the dataset closes, so
    // the user's selection is put back in its order; a closed dataset forgets it.
    const db::Dataset *ds = dataset();
    if (!ds || !ds->isOpen()) {
        m_selectionOrder.clear();
        return;
    }
    QList<db::Dataset::Bookmark> kept;
    QItemSelection selection;
    // A bookmark that is no longer valid, or whose row is filtered out, is dropped. The rest keep
    // their order.
    for (db::Dataset::Bookmark b : std::as_const(m_selectionOrder)) {
        const int row = ds->bookmarkValid(b) ? ds->visibleRowOf(b) : -1;
        if (row < 0)
            continue;
        kept << b;
        selection.select(m_model->index(row, 0), m_model->index(row, 0));
    }
    m_selectionOrder = kept;
    // Rows are reselected here in row order. Without the flag, onSelectionChanged would reorder
    // m_selectionOrder to match.
    m_restoring = true;
    selectionModel()->select(selection, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    m_restoring = false;
    // Last, the cursor goes to the dataset's current record.
    followDatasetRow();
}

// Example: selecting row 5 and then row 2 gives [b5, b2]. Deselecting row 5 then leaves [b2].
void DataGrid::onSelectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    if (m_restoring)
        return;
    const db::Dataset *ds = dataset();
    if (!ds || !ds->isOpen())
        return;
    QItemSelectionModel *sm = selectionModel();
    for (const QItemSelectionRange &range : deselected) {
        for (int row = range.top(); row <= range.bottom(); ++row) {
            // A bookmark leaves the list only once its row as a whole is no longer selected.
            if (!sm->isRowSelected(row))
                m_selectionOrder.removeAll(ds->bookmarkAt(row));
        }
    }
    for (const QItemSelectionRange &range : selected) {
        for (int row = range.top(); row <= range.bottom(); ++row) {
            const db::Dataset::Bookmark b = ds->bookmarkAt(row);
            // A bookmark already in the list is not added twice.
            if (sm->isRowSelected(row) && !m_selectionOrder.contains(b))
                m_selectionOrder << b;
        }
    }
}

// Dataset records count from 1 and view rows from 0, so row 4 sets record 5. Nothing happens while
// syncing, or when the record is already there. The set goes through guarded.
void DataGrid::onViewCurrentChanged(const QModelIndex &current)
{
    db::Dataset *ds = dataset();
    if (m_syncing || !current.isValid() || !ds || !ds->isOpen() || ds->recNo() == current.row() + 1)
        return;
    m_syncing = true;
    guarded(this, [&] { ds->setRecNo(current.row() + 1); });
    m_syncing = false;
}

// The dataset to view direction: record 5 becomes row 4. A record number below 1 means no row.
void DataGrid::followDatasetRow()
{
    const db::Dataset *ds = dataset();
    if (m_syncing || !ds || !ds->isOpen() || ds->recNo() < 1)
        return;
    const int row = ds->recNo() - 1;
    if (currentIndex().isValid() && currentIndex().row() == row)
        return;
    // The current column is kept if it is visible. Otherwise the first visible column is used, and
    // with none visible the cursor is not moved.
    int column = currentIndex().isValid() ? currentIndex().column() : -1;
    if (column < 0 || isColumnHidden(column)) {
        column = 0;
        while (column < m_model->columnCount() && isColumnHidden(column))
            ++column;
    }
    if (column >= m_model->columnCount())
        return;
    // The cursor moves without touching the selection: acceptance walks the selected rows by
    // bookmark and must find them all still selected.
    m_syncing = true;
    const QModelIndex index = m_model->index(row, column);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    scrollTo(index);
    m_syncing = false;
}

} // namespace ui
