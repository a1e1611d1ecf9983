// The data grid over a real query: selection of several rows in the order they were picked,
// title clicks by column number, the current row shared with the dataset, the cell styler.

#include "db/connection.h"
#include "db/dataset.h"
#include "tests/support/fake_seams.h"
#include "tests/support/test_db.h"
#include "ui/data_grid.h"

#include <QApplication>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>
#include <memory>

using Bookmarks = QList<db::Dataset::Bookmark>;

class TestUiDataGrid : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    // Checks the visible column count and header styling, then that a close and reopen keeps the
    // hidden column hidden and reloads all five rows.
    void columnsAndTitles();
    void selectionOrder();
    void selectionSurvivesSortNotReopen();
    void cursorMovesKeepSelection();
    void titleClicksCountHiddenColumns_data();
    void titleClicksCountHiddenColumns();
    void sortArrowFollowsSort_data();
    void sortArrowFollowsSort();
    void currentRowFollowsBothWays();
    void doubleClick();
    void stylerColoursOkColumn();
    void switchingDatasets();

private:
    QPoint cellCentre(int row, int column = 0) const;
    void click(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    Bookmarks rowsToBookmarks(std::initializer_list<int> rows) const;
    QImage grabGrid();

    // The test database is created once per run in initTestCase and outlives every connection,
    // dataset and grid built over it; cleanupTestCase drops the connection before it.
    std::unique_ptr<testing::TestDatabase> m_db;
    std::unique_ptr<db::Connection> m_connection;
    // A fresh dataset and grid are built in init for each test function, so one test's sort,
    // filter or selection never leaks into the next.
    std::unique_ptr<db::Dataset> m_ds;
    std::unique_ptr<ui::DataGrid> m_grid;
};

void TestUiDataGrid::initTestCase()
{
    m_db = std::make_unique<testing::TestDatabase>();
    // Five rows with ids 1 to 5 and the ok values 'ok', 'no', 'да', 'no', 'ok'; the styler test
    // relies on rows 0, 2 and 4 counting as accepted.
    m_db->exec(QStringLiteral(
        "create table journal (id integer primary key, fio text, summa numeric(10,2), ok text);"
        "insert into journal values"
        " (1, 'Иванов И.И.', 10.5, 'ok'), (2, 'Петров П.П.', 20, 'no'),"
        " (3, 'Сидоров С.С.', 5.25, 'да'), (4, 'Алексеев А.А.', 7, 'no'),"
        " (5, 'Борисов Б.Б.', 0, 'ok')"));
    m_connection = std::make_unique<db::Connection>();
    m_connection->open(m_db->connectionString());
}

void TestUiDataGrid::init()
{
    m_ds = std::make_unique<db::Dataset>(m_connection.get());
    // The ORDER BY keeps visible row r on id r+1, so before any sort the dataset's 1-based recNo
    // is always the grid row plus one.
    m_ds->setSql(QStringList {QStringLiteral("select id, fio, summa, ok from journal"),
                              QStringLiteral("order by id")});
    m_ds->open();
    m_grid = std::make_unique<ui::DataGrid>();
    m_grid->resize(600, 300);
    // Each spec is field, title, alignment and a visible flag; grid column numbers follow this
    // list rather than the select's field order, so id becomes the hidden column 1 and ok becomes
    // column 3.
    m_grid->setColumns({{"fio", QStringLiteral("Фамилия И.О."), Qt::AlignLeft, true},
                        {"id", QStringLiteral("Код"), Qt::AlignRight, false},
                        {"summa", QStringLiteral("Итого (р.)"), Qt::AlignRight, true},
                        {"ok", QStringLiteral("OK"), Qt::AlignCenter, true}});
    m_grid->setDataset(m_ds.get());
    m_grid->show();
    // Waiting for the exposed window gives the view real geometry, so visualRect and the simulated
    // clicks land on actual cells.
    QVERIFY(QTest::qWaitForWindowExposed(m_grid.get()));
}

void TestUiDataGrid::cleanup()
{
    // The grid goes first because it holds a raw pointer to the dataset through setDataset;
    // resetting the dataset first would leave that pointer dangling for as long as the grid lives.
    m_grid.reset();
    m_ds.reset();
}

void TestUiDataGrid::cleanupTestCase()
{
    m_connection.reset();
    m_db.reset();
}

QPoint TestUiDataGrid::cellCentre(int row, int column) const
{
    // visualRect returns viewport coordinates, which is why click and grabGrid both work on the
    // viewport rather than the grid widget.
    return m_grid->visualRect(m_grid->gridModel()->index(row, column)).center();
}

void TestUiDataGrid::click(int row, Qt::KeyboardModifiers modifiers)
{
    // Always clicks column 0, which is visible, so the rectangle is never the empty one of the
    // hidden column.
    QTest::mouseClick(m_grid->viewport(), Qt::LeftButton, modifiers, cellCentre(row));
}

// Bookmarks are looked up by visible row in the dataset's current order, so the expected list has
// to be built before any sort or filter moves the rows.
Bookmarks TestUiDataGrid::rowsToBookmarks(std::initializer_list<int> rows) const
{
    Bookmarks list;
    for (int row : rows)
        list << m_ds->bookmarkAt(row);
    return list;
}

QImage TestUiDataGrid::grabGrid()
{
    // Only the viewport is grabbed so that pixel coordinates match the rectangles from visualRect,
    // with no header offset.
    return m_grid->viewport()->grab().toImage();
}

void TestUiDataGrid::columnsAndTitles()
{
    QCOMPARE(m_grid->gridModel()->rowCount(), 5);
    QVERIFY(m_grid->isColumnHidden(1));
    QVERIFY(!m_grid->isColumnHidden(0) && !m_grid->isColumnHidden(2));
    QVERIFY(!m_grid->verticalHeader()->isVisible());
    QVERIFY(m_grid->horizontalHeader()->font().bold());
    QCOMPARE(m_grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    // A reopened dataset keeps the hidden column hidden.
    m_ds->close();
    m_ds->open();
    QVERIFY(m_grid->isColumnHidden(1));
    QCOMPARE(m_grid->gridModel()->rowCount(), 5);
}

void TestUiDataGrid::selectionOrder()
{
    click(3);
    click(0, Qt::ControlModifier);
    click(2, Qt::ControlModifier);
    // The list keeps the order of picking, 3 then 0 then 2, not the row order.
    QCOMPARE(m_grid->selectedBookmarks(), rowsToBookmarks({3, 0, 2}));
    // Ctrl+click on a selected row takes it out, the others keep their order.
    click(0, Qt::ControlModifier);
    QCOMPARE(m_grid->selectedBookmarks(), rowsToBookmarks({3, 2}));
    // A plain click starts over; Shift extends from there.
    click(1);
    click(3, Qt::ShiftModifier);
    // Shift extends from the anchor set by the plain click on row 1, so the range comes out in row
    // order as 1, 2, 3.
    QCOMPARE(m_grid->selectedBookmarks(), rowsToBookmarks({1, 2, 3}));

    m_grid->clearRowSelection();
    QVERIFY(m_grid->selectedBookmarks().isEmpty());
    // Picking by bookmark in code appends in call order and also marks the rows in the selection
    // model, so what is drawn and what is listed agree.
    m_grid->selectBookmark(m_ds->bookmarkAt(4));
    m_grid->selectBookmark(m_ds->bookmarkAt(1));
    QCOMPARE(m_grid->selectedBookmarks(), rowsToBookmarks({4, 1}));
    QVERIFY(m_grid->selectionModel()->isRowSelected(4));
    QVERIFY(m_grid->selectionModel()->isRowSelected(1));
}

void TestUiDataGrid::selectionSurvivesSortNotReopen()
{
    click(4); // Борисов
    click(1, Qt::ControlModifier); // Петров
    const Bookmarks picked = m_grid->selectedBookmarks();
    QCOMPARE(picked.size(), 2);

    // Sorting by fio descending moves the rows, but bookmarks stay with their records, so
    // visibleRowOf finds each picked record at its new row.
    m_ds->setSort(QStringLiteral("fio DESC"));
    QCOMPARE(m_grid->selectedBookmarks(), picked);
    for (db::Dataset::Bookmark b : picked)
        QVERIFY(m_grid->selectionModel()->isRowSelected(m_ds->visibleRowOf(b)));
    QCOMPARE(m_grid->selectionModel()->selectedRows().size(), 2);

    // A filter that hides one of them drops it from the selection.
    m_ds->setFilter(QStringLiteral("ok='ok'"));
    m_ds->setFiltered(true);
    QCOMPARE(m_grid->selectedBookmarks(), Bookmarks {picked.first()});

    m_ds->setFiltered(false);
    // Closing the dataset empties the selection, and reopening does not bring it back even though
    // the same five rows return.
    m_ds->close();
    QVERIFY(m_grid->selectedBookmarks().isEmpty());
    m_ds->open();
    QVERIFY(m_grid->selectedBookmarks().isEmpty());
    QVERIFY(m_grid->selectionModel()->selectedRows().isEmpty());
    QCOMPARE(m_grid->gridModel()->rowCount(), 5);
}

void TestUiDataGrid::cursorMovesKeepSelection()
{
    click(0);
    click(2, Qt::ControlModifier);
    click(4, Qt::ControlModifier);
    const Bookmarks picked = m_grid->selectedBookmarks();
    // Walking the selection by bookmark, as acceptance does, leaves it whole.
    QStringList names;
    // Each gotoBookmark moves the dataset's current record; the checks below show the selection is
    // not replaced when the current row changes this way.
    for (db::Dataset::Bookmark b : picked) {
        m_ds->gotoBookmark(b);
        names << m_ds->asString(QStringLiteral("fio"));
    }
    QCOMPARE(names,
             QStringList({QStringLiteral("Иванов И.И."), QStringLiteral("Сидоров С.С."),
                          QStringLiteral("Борисов Б.Б.")}));
    // first() then next() lands on recNo 2, so the grid's current row becomes 1 while all three
    // picked rows remain selected.
    m_ds->first();
    m_ds->next();
    QCOMPARE(m_grid->currentIndex().row(), 1);
    QCOMPARE(m_grid->selectedBookmarks(), picked);
    QCOMPARE(m_grid->selectionModel()->selectedRows().size(), 3);
}

void TestUiDataGrid::titleClicksCountHiddenColumns_data()
{
    // Sections are counted the same way as the setColumns list, so section 2 comes after the
    // hidden section 1 and still arrives as 2 in the signal.
    QTest::addColumn<int>("section");
    QTest::newRow("first") << 0;
    QTest::newRow("after the hidden one") << 2;
    QTest::newRow("last") << 3;
}

void TestUiDataGrid::titleClicksCountHiddenColumns()
{
    QFETCH(int, section);
    // Picking row 1 first makes it possible to show below that the title click leaves the
    // selection alone.
    click(1);
    QSignalSpy spy(m_grid.get(), &ui::DataGrid::titleClicked);
    QHeaderView *titles = m_grid->horizontalHeader();
    // sectionViewportPosition accounts for the zero-width hidden section, so the click point is
    // the middle of the intended title, half the header height down.
    const QPoint at(titles->sectionViewportPosition(section) + titles->sectionSize(section) / 2,
                    titles->height() / 2);
    QTest::mouseClick(titles->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.first().first().toInt(), section);
    // A title click neither sorts nor touches the rows picked.
    QCOMPARE(m_ds->sort(), QString());
    QCOMPARE(m_grid->selectedBookmarks(), rowsToBookmarks({1}));
}

void TestUiDataGrid::sortArrowFollowsSort_data()
{
    // The dataset's sort text, and where the arrow stands (section; -1 none) and which way.
    QTest::addColumn<QString>("sort");
    QTest::addColumn<int>("section");
    QTest::addColumn<bool>("descending");
    // Sections are setColumns indexes: summa 2, fio 0, ok 3; only the first sort key sets the
    // arrow, a key with no direction counts as ascending, and an empty sort text hides the arrow.
    QTest::newRow("ascending") << "summa ASC, id" << 2 << false;
    QTest::newRow("descending") << "summa DESC, id" << 2 << true;
    QTest::newRow("first key decides") << "fio DESC, summa ASC" << 0 << true;
    QTest::newRow("a field the grid shows elsewhere") << "ok, fio" << 3 << false;
    QTest::newRow("unsorted") << "" << -1 << false;
}

void TestUiDataGrid::sortArrowFollowsSort()
{
    QFETCH(QString, sort);
    QFETCH(int, section);
    QFETCH(bool, descending);
    m_ds->setSort(sort);
    QHeaderView *titles = m_grid->horizontalHeader();
    // -1 in the data stands for no indicator, so only rows with a section go on to check where the
    // arrow is and which way it points.
    QCOMPARE(titles->isSortIndicatorShown(), section >= 0);
    if (section >= 0) {
        QCOMPARE(titles->sortIndicatorSection(), section);
        QCOMPARE(titles->sortIndicatorOrder(),
                 descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    }
}

void TestUiDataGrid::currentRowFollowsBothWays()
{
    click(2);
    // Grid row 2 is the third record, so the 1-based recNo is 3; Key_Down then moves both to the
    // next record, recNo 4.
    QCOMPARE(m_ds->recNo(), 3);
    QCOMPARE(m_ds->asString(QStringLiteral("fio")), QStringLiteral("Сидоров С.С."));
    QTest::keyClick(m_grid->viewport(), Qt::Key_Down);
    QCOMPARE(m_ds->recNo(), 4);

    // The other direction: moving the dataset's record moves the grid's current row, recNo 5 to
    // row 4.
    m_ds->setRecNo(5);
    QCOMPARE(m_grid->currentIndex().row(), 4);
    m_ds->first();
    QCOMPARE(m_grid->currentIndex().row(), 0);

    // After a sort the grid shows the dataset's row where the dataset put it.
    m_ds->locate(QStringLiteral("fio"), QStringLiteral("Петров П.П."));
    m_ds->setSort(QStringLiteral("fio"));
    // The record found by locate keeps being current after the sort, and the grid row shown is
    // recNo minus one, whatever position the collation gives that name.
    QCOMPARE(m_grid->currentIndex().row(), m_ds->recNo() - 1);
    QCOMPARE(m_grid->gridModel()->index(m_grid->currentIndex().row(), 0).data().toString(),
             m_ds->asString(QStringLiteral("fio")));

    // Reopened, the grid and the dataset agree on the first row.
    m_ds->close();
    m_ds->open();
    QCOMPARE(m_grid->currentIndex().row(), m_ds->recNo() - 1);
}

void TestUiDataGrid::doubleClick()
{
    QSignalSpy spy(m_grid.get(), &ui::DataGrid::rowDoubleClicked);
    // Double-clicking row 3 makes that record current, recNo 4, as well as emitting the signal.
    QTest::mouseDClick(m_grid->viewport(), Qt::LeftButton, Qt::NoModifier, cellCentre(3));
    QCOMPARE(spy.size(), 1);
    QCOMPARE(m_ds->recNo(), 4);

    // An empty journal still reports the double-click.
    m_ds->setFilter(QStringLiteral("fio='Нет такого'"));
    m_ds->setFiltered(true);
    QCOMPARE(m_grid->gridModel()->rowCount(), 0);
    QTest::mouseDClick(m_grid->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    QCOMPARE(spy.size(), 2);
}

namespace {

// Walks every pixel inside rect, whose right and bottom edges QRect counts as inclusive, and
// counts the ones that pass the given test.
int countPixels(const QImage &image, const QRect &rect, const std::function<bool(QColor)> &test)
{
    int n = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            if (test(image.pixelColor(x, y)))
                ++n;
        }
    }
    return n;
}

bool greenish(QColor c)
{
    // Loose bounds so that anti-aliased edges of the text drawn in QColor(0, 128, 0) still count
    // as green.
    return c.green() > 90 && c.red() < 60 && c.blue() < 60;
}

bool reddish(QColor c)
{
    // Matches the QColor(255, 0, 0) used for rejected values, with room for anti-aliasing.
    return c.red() > 180 && c.green() < 80 && c.blue() < 80;
}

} // namespace

void TestUiDataGrid::stylerColoursOkColumn()
{
    QSet<QString> fields;
    QSet<int> okRows;
    // The styler receives the field name, the visible row and the font and colour by reference; it
    // records which fields and rows were painted and changes only the ok cells.
    m_grid->setCellStyler([&](const QString &field, int row, QFont &font, QColor &colour) {
        fields.insert(field);
        if (field != QLatin1String("ok"))
            return;
        okRows.insert(row);
        // The row passed in is a visible row, so the value is read through valueAt with the
        // field's index rather than through the current record.
        const QString ok = m_ds->valueAt(row, m_ds->fieldIndex(field)).toString();
        font.setBold(true);
        colour = ok == QStringLiteral("ok") || ok == QStringLiteral("да") ? QColor(0, 128, 0)
                                                                          : QColor(255, 0, 0);
    });
    // Platforms grey the selection of an inactive window; the grid must not.
    QPalette palette = m_grid->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight, QColor(200, 200, 200));
    m_grid->setPalette(palette);
    click(1); // Петров, "no": selected
    // Activating a second window makes the grid inactive, so the drawing below shows how the
    // selection looks without focus.
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QVERIFY(!m_grid->isActiveWindow());

    const QImage image = grabGrid();
    // The id column is never painted, so the styler is never called for it.
    QCOMPARE(fields, QSet<QString>({"fio", "summa", "ok"})); // the hidden column is not drawn
    QCOMPARE(okRows, QSet<int>({0, 1, 2, 3, 4}));

    const auto rect = [&](int row, int column) {
        return m_grid->visualRect(m_grid->gridModel()->index(row, column));
    };
    // "ok" and "да" in green, the others in red; other columns untouched.
    QVERIFY(countPixels(image, rect(0, 3), greenish) > 0);
    QVERIFY(countPixels(image, rect(2, 3), greenish) > 0);
    QVERIFY(countPixels(image, rect(3, 3), reddish) > 0);
    QCOMPARE(countPixels(image, rect(3, 3), greenish), 0);
    QCOMPARE(countPixels(image, rect(0, 0), greenish), 0);
    QCOMPARE(countPixels(image, rect(0, 0), reddish), 0);

    // The selected row keeps its highlight without focus, also under the coloured text.
    const QColor highlight = m_grid->palette().color(QPalette::Active, QPalette::Highlight);
    // An exact RGB match with the active highlight colour; the grey inactive highlight set above
    // fails this test.
    const auto isHighlight = [&](QColor c) { return c.rgb() == highlight.rgb(); };
    const QRect okCell = rect(1, 3);
    // More than half of the cell's area must be highlight, so a thin border or frame alone does
    // not pass.
    QVERIFY(countPixels(image, okCell, isHighlight) > okCell.width() * okCell.height() / 2);
    QVERIFY(countPixels(image, okCell, reddish) > 0);
    const QRect fioCell = rect(1, 0);
    QVERIFY(countPixels(image, fioCell, isHighlight) > fioCell.width() * fioCell.height() / 2);
    // Row 0 is not selected, so it shows no highlight at all.
    QCOMPARE(countPixels(image, rect(0, 0), isHighlight), 0);
}

void TestUiDataGrid::switchingDatasets()
{
    db::Dataset other(m_connection.get());
    // Only ids 4 and 5 match, with no ORDER BY, giving a two-row dataset.
    other.setSql(QStringLiteral("select id, fio, summa, ok from journal where id > 3"));
    other.open();
    click(0);
    click(1, Qt::ControlModifier);

    // The grid moves to another shift's dataset: its rows, no selection from the old one.
    m_grid->setDataset(&other);
    QCOMPARE(m_grid->gridModel()->rowCount(), 2);
    QVERIFY(m_grid->selectedBookmarks().isEmpty());
    click(1);
    // Clicking the second row of the new dataset makes its recNo 2, not the old dataset's.
    QCOMPARE(other.recNo(), 2);
    const int before = m_ds->recNo();
    // Moves the old dataset to some other record, whichever one it is on now, to show the grid no
    // longer follows it.
    m_ds->setRecNo(before == 5 ? 4 : 5); // the old dataset no longer drives the grid
    QCOMPARE(m_grid->currentIndex().row(), 1);

    // Switching back before the function returns also keeps the grid from keeping a pointer to
    // other, a local that is destroyed at return; the hidden column and current row come back from
    // m_ds.
    m_grid->setDataset(m_ds.get());
    QCOMPARE(m_grid->gridModel()->rowCount(), 5);
    QCOMPARE(m_grid->currentIndex().row(), m_ds->recNo() - 1);
    QVERIFY(m_grid->isColumnHidden(1));
}

QTEST_MAIN(TestUiDataGrid)
#include "tst_ui_data_grid.moc"
