/*
 * Shows the change history of one journal record in a read-only table, one row per event: when it
 * happened in the desktop's time, who made it, what happened, and the changed values. readHistory
 * reads the history lines for the record, which come one line per changed column. It merges
 * consecutive lines that share an event id into one table row, with the values sorted by kCaptions
 * order. The helpers above turn table and column codes and raw server text into office wording.
 * When the record's creation is not in the history, a note below the table tells since when
 * history is kept.
 */
#include "history_window.h"

#include "core/data_module.h"
#include "core/forms.h"
#include "db/formats.h"
#include "ui/seams.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Maps a history line's table code and column to its caption; its position in kCaptions also gives
// the order of values within an event.
struct Caption
{
    const char *what; // nullptr: any
    const char *column;
    const char *caption;
};

// In the order the values are listed in a change.
const Caption kCaptions[] = {
    {"smena", "data", "Дата"},
    {"smena", "smena", "Смена"},
    {nullptr, "w_id", "Работник"},
    {nullptr, "id_person", "Работник"},
    {"smena", "i_id", "Изделие"},
    {"smena", "o_id", "Операция"},
    {"smena", "color", "Цвет"},
    {"smena", "cena", "Цена"},
    {"smena", "time", "Часы"},
    {"smena", "kol_vo", "Количество"},
    {"smena", "brak", "Брак"},
    {"smena", "prize", "Премия (%)"},
    {"smena", "id_doc", "Заявка"},
    {"smena", "id_doc_item", "Строка заявки"},
    {"gds_use", "id_gds_use", "ТМЦ"},
    {"gds_use", "f_qty_use", "Расход"},
    {"smena", "id_gds_use", "ТМЦ расхода"},
    {"smena", "f_gds_qty_use", "Расход ТМЦ"},
    {nullptr, "id_cons_use", "Партия"},
    {"smena", "ok", "Принята"},
    {"smena", "vvod", "Заведена"},
};

// Returns the index of the first entry whose column matches and whose table is the same or any.
// For example, ("gds_use", "w_id") matches the any-table entry at 2.
int captionOrder(const QString &what, const QString &column)
{
    for (int i = 0; i < int(std::size(kCaptions)); ++i) {
        const Caption &c = kCaptions[i];
        if ((!c.what || what == QLatin1String(c.what)) && column == QLatin1String(c.column))
            return i;
    }
    // No match, e.g. ("smena", "f_qty_use"), gives 21, one past the last entry, so unknown columns
    // sort after every known one.
    return int(std::size(kCaptions));
}

// A value as the history shows it: what a key names, numbers and dates in the program's form.
QString valueText(const QString &column, const QString &value, const QString &name)
{
    // A null value is a value the column did not have, not an empty text.
    if (value.isNull())
        return QStringLiteral("—");
    // The server's name for a key wins over its number, so the key checks below only see keys the
    // server gave no name for.
    if (!name.isEmpty())
        return name;
    // Key 0 is "none chosen".
    static const QStringList keys = {"w_id",       "id_person",   "i_id",   "o_id",       "color",
                                     "id_gds_use", "id_cons_use", "id_doc", "id_doc_item"};
    // For example, column "o_id" with value "0" and no name shows "—", while "0" in "kol_vo" falls
    // through and is formatted as the number 0.
    if (value == QLatin1String("0") && keys.contains(column))
        return QStringLiteral("—");
    if (column == QLatin1String("ok"))
        return value == QLatin1String("ok") ? QStringLiteral("да") : QStringLiteral("нет");
    if (column == QLatin1String("data"))
        return db::displayText(QDate::fromString(value, Qt::ISODate));
    // Only the first 19 characters, the date and time to the second, are parsed, so any fraction
    // or zone after them is dropped.
    if (column == QLatin1String("vvod"))
        return db::displayText(QDateTime::fromString(value.left(19), Qt::ISODate));
    bool number = false;
    const double v = value.toDouble(&number); // the server's form: a point, whatever LANG says
    return number ? db::formatGeneral(v) : value;
}

// What happened, in the words of the office. `shown` is the record the window is about.
QString eventText(const db::Dataset &ds, qint64 shown)
{
    const QString what = ds.asString(QStringLiteral("s_what"));
    const QString kind = ds.asString(QStringLiteral("s_kind"));
    const qint64 record = ds.asInteger(QStringLiteral("id_smena"));
    const qint64 row = ds.asInteger(QStringLiteral("id_row"));
    if (what == QLatin1String("smena")) {
        if (kind == QLatin1String("divide")) {
            // A division line filed under another record means this record passed a share into
            // that one.
            if (record != shown)
                return QStringLiteral("Разделение: доля передана в запись № %1").arg(record);
            // A non-zero id_row names the record this one was divided from; zero is the division
            // of this record itself.
            return row ? QStringLiteral("Создана разделением записи № %1").arg(row)
                       : QStringLiteral("Разделение по бригаде");
        }
        if (kind == QLatin1String("insert"))
            return QStringLiteral("Запись добавлена");
        if (kind == QLatin1String("delete"))
            return QStringLiteral("Запись удалена");
        if (kind == QLatin1String("accept"))
            return QStringLiteral("Запись принята");
        return QStringLiteral("Запись изменена");
    }
    if (what == QLatin1String("gds_use")) {
        if (kind == QLatin1String("insert"))
            return QStringLiteral("Расход ТМЦ добавлен");
        if (kind == QLatin1String("delete"))
            return QStringLiteral("Расход ТМЦ удален");
        return QStringLiteral("Расход ТМЦ изменен");
    }
    // Any table code other than the two above is treated as a brigade change.
    if (kind == QLatin1String("insert"))
        return QStringLiteral("Работник добавлен в бригаду");
    if (kind == QLatin1String("divide"))
        return QStringLiteral("Разделение: работник снят с бригады");
    if (kind == QLatin1String("delete"))
        return QStringLiteral("Работник удален из бригады");
    return QStringLiteral("Бригада изменена");
}

// A moment read as UTC wall clock (see the queries), as the desktop's clock showed it.
QString localText(const QVariant &utc)
{
    // A null moment, such as a since query with no rows, shows as empty text.
    if (utc.isNull())
        return QString();
    return db::Timestamp::fromDateTime(utc.value<db::Timestamp>().toDateTime().toLocalTime())
        .text();
}

} // namespace

QString TForm34::columnCaption(const QString &what, const QString &column)
{
    const int i = captionOrder(what, column);
    return i < int(std::size(kCaptions)) ? QString::fromUtf8(kCaptions[i].caption) : QString();
}

TForm34::TForm34(QWidget *parent)
    : ui::Window(QStringLiteral("История записи"), parent)
{
    setObjectName(QStringLiteral("TForm34"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // Both queries use the data module's ADO_DB connection.
    for (db::Dataset *ds : {&lines, &since})
        ds->setConnection(&dataModule().ADO_DB);
    // The driver hands a moment over as the session's wall clock without its zone, and the
    // session's zone need not be the desktop's: the moments are read as UTC wall clock and
    // shown in the desktop's time.
    lines.setSql(QStringLiteral(
        "select id, d_when at time zone 'UTC' as d_when, s_login, s_what, s_kind, id_smena, "
        "id_row, s_column, s_old, s_new, s_old_name, s_new_name "
        "from accounts_dep.smena_history_lines(:id_smena)"));
    // The earliest start among history_since rows, read as UTC wall clock like the moments in
    // lines.
    since.setSql(QStringLiteral("select min(d_since) at time zone 'UTC' as d_since "
                                "from accounts_dep.history_since"));

    Label1 = new QLabel;
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    Grid1 = new QTableWidget(0, 4);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    Grid1->setHorizontalHeaderLabels({QStringLiteral("Когда"), QStringLiteral("Кто"),
                                      QStringLiteral("Что"), QStringLiteral("Было → стало")});
    Grid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid1->setWordWrap(true);
    Grid1->verticalHeader()->setVisible(false);
    Grid1->horizontalHeader()->setStretchLastSection(true);
    const int widths[] = {140, 110, 260};
    for (int c = 0; c < int(std::size(widths)); ++c)
        Grid1->horizontalHeader()->resizeSection(c, widths[c]);
    Label2 = new QLabel;
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setWordWrap(true);
    Button1 = new QPushButton(QStringLiteral("Закрыть"));
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAutoDefault(false);
    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(Button1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Grid1, 1);
    layout->addWidget(Label2);
    layout->addLayout(bottom);
    resize(900, 480);
}

void TForm34::openFor(qint64 id)
{
    readHistory(id);
    ui::showModal(this);
}

void TForm34::readHistory(qint64 id)
{
    // Clears the rows of any earlier record before the new lines are read.
    Grid1->setRowCount(0);
    lines.close();
    lines.params().setInteger(QStringLiteral("id_smena"), id);
    lines.open();
    // lines stays open only while its rows are copied into the table.
    const db::CloseOnExit closer(lines);

    struct Value
    {
        int order;
        QString text;
    };
    bool inserted = false;
    bool deleted = false;
    bool seenOwn = false;
    qint64 event = -1;
    std::vector<Value> values;
    // Writes the collected values into column 3 of the event row just finished. Before the first
    // event, when event is still -1, it does nothing.
    auto finishRow = [&] {
        if (event < 0)
            return;
        // The sort is stable, so values with the same order keep the order they were read in, for
        // example several unknown columns that all have order 21.
        std::stable_sort(values.begin(), values.end(),
                         [](const Value &a, const Value &b) { return a.order < b.order; });
        QStringList texts;
        for (const Value &v : values)
            texts << v.text;
        // finishRow runs before the next event's row is inserted, so the last row is still the
        // finished event's row.
        const int row = Grid1->rowCount() - 1;
        Grid1->setItem(row, 3, new QTableWidgetItem(texts.join(u'\n')));
        values.clear();
    };
    for (lines.first(); !lines.eof(); lines.next()) {
        const qint64 eventId = lines.asInteger(QStringLiteral("id"));
        const QString what = lines.asString(QStringLiteral("s_what"));
        const QString kind = lines.asString(QStringLiteral("s_kind"));
        const bool own = lines.asInteger(QStringLiteral("id_smena")) == id;
        // Only consecutive lines are merged: a line whose event id differs from the previous
        // line's starts a new table row, even if that id was seen before.
        if (eventId != event) {
            finishRow();
            event = eventId;
            const int row = Grid1->rowCount();
            Grid1->insertRow(row);
            Grid1->setItem(row, 0,
                           new QTableWidgetItem(localText(lines.value(QStringLiteral("d_when")))));
            Grid1->setItem(row, 1, new QTableWidgetItem(lines.asString(QStringLiteral("s_login"))));
            Grid1->setItem(row, 2, new QTableWidgetItem(eventText(lines, id)));
            if (own && what == QLatin1String("smena")) {
                // made here, by the clerk or by a division of another record
                if (kind == QLatin1String("insert")
                    || (kind == QLatin1String("divide") && !lines.isNull(QStringLiteral("id_row"))))
                    inserted = true;
                // newest first: the record is gone when its latest event is its deletion
                if (!seenOwn)
                    deleted = kind == QLatin1String("delete");
                seenOwn = true;
            }
        }
        // An event line without a column, such as an acceptance with no values, fills only the
        // first three cells.
        if (lines.isNull(QStringLiteral("s_column")))
            continue;
        const QString column = lines.asString(QStringLiteral("s_column"));
        // An unknown column shows its raw name as its caption.
        QString caption = columnCaption(what, column);
        if (caption.isEmpty())
            caption = column;
        const QString before = valueText(column, lines.value(QStringLiteral("s_old")).toString(),
                                         lines.asString(QStringLiteral("s_old_name")));
        const QString after = valueText(column, lines.value(QStringLiteral("s_new")).toString(),
                                        lines.asString(QStringLiteral("s_new_name")));
        QString text;
        // An insertion, or a value a division created (no old value), shows only the new value. A
        // removal shows only the old value, and any other change shows old → new. For example, a
        // division line with old "5" and no new value shows "Количество: 5".
        if (kind == QLatin1String("insert")
            || (kind == QLatin1String("divide") && lines.isNull(QStringLiteral("s_old"))))
            text = QStringLiteral("%1: %2").arg(caption, after);
        else if (lines.isNull(QStringLiteral("s_new")) && kind != QLatin1String("update")
                 && kind != QLatin1String("accept"))
            text = QStringLiteral("%1: %2").arg(caption, before);
        else
            text = QStringLiteral("%1: %2 → %3").arg(caption, before, after);
        // Values are collected per event and written out by finishRow.
        values.push_back({captionOrder(what, column), text});
    }
    // The loop leaves the last event's values uncollected, so finishRow writes them here.
    finishRow();
    Grid1->resizeRowsToContents();

    Label1->setText(deleted ? QStringLiteral("Запись журнала № %1 (удалена)").arg(id)
                            : QStringLiteral("Запись журнала № %1").arg(id));
    // The creation is in the history, so the history is complete and the note is hidden.
    if (inserted) {
        Label2->clear();
        Label2->setVisible(false);
    } else {
        // since is read only when the note is needed; its result is closed again when this block
        // ends.
        since.close();
        since.open();
        const db::CloseOnExit sinceCloser(since);
        Label2->setText(QStringLiteral("История записей ведется с %1: что было с записью раньше, "
                                       "не записано.")
                            .arg(localText(since.value(QStringLiteral("d_since")))));
        Label2->setVisible(true);
    }
}
