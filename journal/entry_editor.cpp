/*
 * Edits one journal record, a row of accounts_dep.smena, in three modes: openForAdding,
 * openForChanging and openForViewing set `tag` to 1, 2 or 3 and fill the fields. When adding, the
 * product comes either from goods (id_gds, then get_doc_by_gds) or from a requisition and its
 * line, following the work-mode radio buttons, and the worker and operation come back from chooser
 * windows through chosenWorker and chosenOperation. Saving checks every typed field, then writes
 * the record and its hours posting in one transaction and reloads the journal. After a new record
 * is saved, the brigade phase adds people to person_temp and runs the server's division; closing
 * with members pending offers to divide or to drop them. The chosen ids, `recordId`,
 * `requiredQuantity` and `tag` carry state between these steps.
 */
#include "entry_editor.h"

#include "core/data_module.h"
#include "core/forms.h"
#include "db/connection.h"
#include "db/db_error.h"
#include "db/formats.h"
#include "db/transaction.h"
#include "directories/personnel_window.h"
#include "journal/journal_window.h"
#include "journal/material_window.h"
#include "processes/process_list_window.h"
#include "timesheet/hours_posting.h"
#include "ui/buttons.h"
#include "ui/data_grid.h"
#include "ui/date_field.h"
#include "ui/key_filters.h"
#include "ui/lookup_box.h"
#include "ui/seams.h"
#include "ui/typed_input.h"

#include <QApplication>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The list for requisition mode. fillFromJournalRow swaps in a one-row query, which openForViewing
// sets back after the dialog.
const QString kRequisitions
    = QStringLiteral("select id, s_caption from accounts_dep.v_mnf_requisition order by s_caption");
// Only lines with a positive quantity; the chosen line's f_qty becomes the typed quantity and the
// save's upper bound.
const QString kLines = QStringLiteral("select id, id_doc, s_caption, id_gds, f_qty, s_gds_mc from "
                                      "accounts_dep.v_mnf_requisition_item where f_qty>0");
// The filter the line list carries while no requisition is chosen.
const QString kNoLines = QStringLiteral("id_doc=0");
const QString kFillAll = QStringLiteral("Все поля должны быть заполнены!");
const QString kNotSaved = QStringLiteral("Невозможно сохранить данные в БД!");
const QString kDivideNow = QStringLiteral("Бригада не сохранена. Разделить запись между "
                                          "бригадой?\nНет — добавленные в бригаду будут убраны.");

// Names the widget and returns it, so each widget is made and named in one expression.
template<typename T>
T *named(T *w, const char *name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

QLineEdit *readOnlyEdit(const char *name)
{
    auto *e = named(new QLineEdit, name);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

// The record's number fields and what their columns keep.
const ui::NumberField kQuantity {QStringLiteral("Кол-во")};
const ui::NumberField kRejects {QStringLiteral("Брак"), ui::kIntegerDigits, true};
const ui::NumberField kHours {QStringLiteral("Время"), ui::kIntegerDigits, true};

// Hours of one record are hours of one shift, within one day.
constexpr int kDayHours = 24;

// Quantities differ from their bound only beyond what the numeric columns keep.
bool above(double value, double bound)
{
    // At 6 places, 10.0000004 against 10 rounds to a difference of 0 and is not above; 10.000001
    // is.
    return db::roundTo(value - bound, 6) > 0;
}

} // namespace

TForm11::TForm11(QWidget *parent)
    : ui::Window(QString(), parent)
{
    setObjectName(QStringLiteral("TForm11"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    db::Connection *c = &dataModule().ADO_DB;
    // All six lists share the data module's connection and must have it before they open.
    for (db::Dataset *ds : {&v_mnf_requisition, &v_mnf_requisition_item, &id_gds, &get_doc_by_gds,
                            &smena_gds_use, &fio_smena_gds})
        ds->setConnection(c);
    v_mnf_requisition.setSql(kRequisitions);
    v_mnf_requisition_item.setSql(kLines);
    id_gds.setSql(QStringList {QStringLiteral("select id_gds as id, *"),
                               QStringLiteral("from accounts_dep.v_mnf_req_gds req_gds")});
    get_doc_by_gds.setSql(
        QStringLiteral("select * from accounts_dep.get_doc_item_by_gds(:id_gds, :id_gds_color);"));
    // Placeholder keys until a product, record or shift is chosen.
    get_doc_by_gds.params().setInteger(QStringLiteral("id_gds"), 0);
    get_doc_by_gds.params().setInteger(QStringLiteral("id_gds_color"), 0);
    smena_gds_use.setSql(QStringList {
        QStringLiteral("select sgu.id as id"), QStringLiteral(",vcgi.s_caption"),
        QStringLiteral(",cons_use.stock_s_caption"),
        QStringLiteral(",cons_use.s_caption as s_cons_use_hl"), QStringLiteral(",sgu.f_qty_use"),
        QStringLiteral("from accounts_dep.smena_gds_use sgu"),
        QStringLiteral("inner join cmn_gds_and_srv.gds_and_srv vcgi on vcgi.id = sgu.id_gds_use"),
        QStringLiteral("left join accounts_dep.show_consignment(sgu.id_gds_use) cons_use on "
                       "cons_use.id = sgu.id_cons_use"),
        QStringLiteral("where sgu.id_smena = :id_smena")});
    smena_gds_use.params().setInteger(QStringLiteral("id_smena"), -1);
    fio_smena_gds.setSql(QStringList {
        QStringLiteral("select person_temp.id"), QStringLiteral(",person.s_caption as s_caption"),
        QStringLiteral("from accounts_dep.person_temp person_temp"),
        QStringLiteral("inner join cmn_contractor.person person on person.id = "
                       "person_temp.id_person"),
        QStringLiteral("where person_temp.id_smena = :s_id")});
    fio_smena_gds.params().setInteger(QStringLiteral("s_id"), -1);

    // Header group: the record's own fields.
    GroupBox1 = named(new QGroupBox(QStringLiteral("Закрыто мастером")), "GroupBox1");
    Label13 = named(new QLabel(QStringLiteral("Продукция")), "Label13");
    LCB_id_doc = named(new ui::LookupBox, "LCB_id_doc");
    LCB_id_doc_item = named(new ui::LookupBox, "LCB_id_doc_item");
    for (ui::LookupBox *b : {LCB_id_doc, LCB_id_doc_item}) {
        b->setKeyField(QStringLiteral("id"));
        b->setListField(QStringLiteral("s_caption"));
        b->setMinimumWidth(380);
    }
    Edit1 = readOnlyEdit("Edit1");
    Button3 = ui::namedButton(QStringLiteral("..."), "Button3");
    Edit2 = readOnlyEdit("Edit2");
    Button4 = ui::namedButton(QStringLiteral("..."), "Button4");
    Edit3 = named(new QLineEdit, "Edit3");
    Edit6 = named(new QLineEdit(QStringLiteral("0")), "Edit6");
    DTimeP = named(new ui::DateField, "DTimeP");
    Edit4 = named(new QLineEdit(QStringLiteral("0")), "Edit4");
    Edit7 = named(new QLineEdit, "Edit7");
    Edit8 = named(new QLineEdit, "Edit8");
    Edit5 = named(new QLineEdit, "Edit5");
    Edit7->setEnabled(false);
    Edit8->setEnabled(false);
    Edit5->setEnabled(false);
    // Rejects and hours are whole numbers, yet a typed separator gets through: "9,5" is refused
    // on saving as what it is, never taken for 95.
    for (QLineEdit *e : {Edit3, Edit4, Edit5, Edit6, Edit7, Edit8})
        ui::allowDecimalKeys(e);
    // The filter runs exits when Edit3, Edit4 or Edit6 lose focus and catches clicks on Edit1 and
    // Edit2, which are read-only and take no focus.
    for (QLineEdit *e : {Edit1, Edit2, Edit3, Edit4, Edit6})
        e->installEventFilter(this);
    Label10 = named(new QLabel, "Label10");
    QFont bold = Label10->font();
    bold.setBold(true);
    Label10->setFont(bold);

    auto *g = new QGridLayout(GroupBox1);
    // Without a button, the widget spans both remaining columns.
    auto row = [g](int r, QLabel *label, QWidget *w, QWidget *extra = nullptr) {
        g->addWidget(label, r, 0);
        g->addWidget(w, r, 1, 1, extra ? 1 : 2);
        if (extra)
            g->addWidget(extra, r, 2);
    };
    row(0, Label13, LCB_id_doc);
    row(1, new QLabel(QStringLiteral("Строка")), LCB_id_doc_item);
    row(2, new QLabel(QStringLiteral("ФИО")), Edit1, Button3);
    row(3, new QLabel(QStringLiteral("Операция")), Edit2, Button4);
    auto *numbers = new QGridLayout;
    // Each pair takes two grid columns: cell(1, 2, …) puts "Сумма" in column 4 and Edit5 in column
    // 5.
    auto cell = [numbers](int r, int c, const QString &label, QWidget *w) {
        numbers->addWidget(new QLabel(label), r, c * 2);
        numbers->addWidget(w, r, c * 2 + 1);
    };
    cell(0, 0, QStringLiteral("Кол-во"), Edit3);
    cell(0, 1, QStringLiteral("Время"), Edit6);
    cell(0, 2, QStringLiteral("Дата"), DTimeP);
    cell(1, 0, QStringLiteral("Брак"), Edit4);
    cell(1, 1, QStringLiteral("Цена итог"), Edit8);
    cell(1, 2, QStringLiteral("Сумма"), Edit5);
    cell(2, 0, QStringLiteral("Цена база"), Edit7);
    // Label10 shows the record's number once it has one.
    numbers->addWidget(Label10, 2, 5);
    g->addLayout(numbers, 4, 0, 1, 3);

    RG1 = named(new QGroupBox(QStringLiteral("Режим работы:")), "RG1");
    RG1Item0 = named(new QRadioButton(QStringLiteral("По ЗВП")), "RG1Item0");
    RG1Item1 = named(new QRadioButton(QStringLiteral("По ТМЦ ")), "RG1Item1");
    // Goods mode is the default: workMode() returns 1 for it.
    RG1Item1->setChecked(true);
    auto *rg = new QHBoxLayout(RG1);
    rg->addWidget(RG1Item0);
    rg->addWidget(RG1Item1);

    Button1 = ui::namedDefaultButton(QStringLiteral("Запись"), "Button1");
    Button2 = ui::namedButton(QStringLiteral("Выход"), "Button2");

    DBGrid1 = named(new ui::DataGrid, "DBGrid1");
    DBGrid1->setColumns({{QStringLiteral("s_caption"), QStringLiteral("ТМЦ"),
                          Qt::AlignLeft | Qt::AlignVCenter, true},
                         {QStringLiteral("f_qty_use"), QStringLiteral("Расход"),
                          Qt::AlignRight | Qt::AlignVCenter, true}});
    DBGrid1->setDataset(&smena_gds_use);
    DBGrid1->horizontalHeader()->resizeSection(0, 300);
    Button5 = ui::namedButton(QStringLiteral("Добавить"), "Button5");
    Button6 = ui::namedButton(QStringLiteral("Удалить"), "Button6");
    Label6 = named(new QLabel(QStringLiteral("Бригада")), "Label6");
    Label6->setFont(bold);
    DBGrid2 = named(new ui::DataGrid, "DBGrid2");
    DBGrid2->setColumns({{QStringLiteral("s_caption"), QStringLiteral("Фамилия Имя Отчество"),
                          Qt::AlignLeft | Qt::AlignVCenter, true}});
    DBGrid2->setDataset(&fio_smena_gds);
    DBGrid2->horizontalHeader()->resizeSection(0, 340);
    Button7 = ui::namedButton(QStringLiteral("Добавить"), "Button7");
    Button8 = ui::namedButton(QStringLiteral("Удалить"), "Button8");
    Button9 = ui::namedButton(QStringLiteral("Сохранить"), "Button9");
    // The material and brigade controls need a saved record; they stay off until an opening or a
    // save turns them on.
    for (QWidget *w :
         std::initializer_list<QWidget *> {DBGrid1, Button5, Button6, DBGrid2, Button7, Button8})
        w->setEnabled(false);

    auto *top = new QHBoxLayout;
    top->addWidget(GroupBox1, 1);
    auto *side = new QVBoxLayout;
    side->addWidget(RG1);
    side->addStretch(1);
    side->addWidget(Button1);
    side->addWidget(Button2);
    top->addLayout(side);
    auto *lists = new QHBoxLayout;
    auto *material = new QVBoxLayout;
    material->addWidget(new QLabel(QStringLiteral("Расход ТМЦ")));
    material->addWidget(DBGrid1);
    auto *mb = new QHBoxLayout;
    mb->addWidget(Button5);
    mb->addWidget(Button6);
    mb->addStretch(1);
    material->addLayout(mb);
    auto *brigade = new QVBoxLayout;
    brigade->addWidget(Label6);
    brigade->addWidget(DBGrid2);
    auto *bb = new QHBoxLayout;
    bb->addWidget(Button7);
    bb->addWidget(Button8);
    bb->addStretch(1);
    bb->addWidget(Button9);
    brigade->addLayout(bb);
    lists->addLayout(material, 1);
    lists->addLayout(brigade, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(lists, 1);
    resize(900, 560);

    const QWidget *const order[]
        = {LCB_id_doc, LCB_id_doc_item, Button3, Button4, Edit3,    Edit6,   DTimeP,  Edit4,
           Edit8,      Edit5,           Edit7,   Button1, Button2,  DBGrid1, Button5, Button6,
           DBGrid2,    Button7,         Button8, Button9, RG1Item0, RG1Item1};
    // Each widget follows the one before it in the array.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(const_cast<QWidget *>(order[i - 1]), const_cast<QWidget *>(order[i]));

    // Connects a signal to a member slot through ui::connectGuarded.
    auto on = [this](auto *sender, auto signal, void (TForm11::*slot)()) {
        ui::connectGuarded(sender, signal, this, [this, slot] { (this->*slot)(); });
    };
    for (QRadioButton *b : {RG1Item0, RG1Item1}) {
        // toggled fires for the button switched off as well as the one switched on; only the
        // checked one runs RG1Click, so one switch runs it once.
        connect(b, &QRadioButton::toggled, this, [this](bool checked) {
            if (checked)
                ui::guarded(this, [this] { RG1Click(); });
        });
    }
    on(LCB_id_doc, &QComboBox::activated, &TForm11::LCB_id_docCloseUp);
    on(LCB_id_doc_item, &QComboBox::activated, &TForm11::LCB_id_doc_itemCloseUp);
    on(Button1, &QPushButton::clicked, &TForm11::Button1Click);
    on(Button2, &QPushButton::clicked, &TForm11::Button2Click);
    on(Button3, &QPushButton::clicked, &TForm11::Button3Click);
    on(Button4, &QPushButton::clicked, &TForm11::Button4Click);
    on(Button5, &QPushButton::clicked, &TForm11::Button5Click);
    on(Button6, &QPushButton::clicked, &TForm11::Button6Click);
    on(Button7, &QPushButton::clicked, &TForm11::Button7Click);
    on(Button8, &QPushButton::clicked, &TForm11::Button8Click);
    on(Button9, &QPushButton::clicked, &TForm11::Button9Click);
}

// 0 is requisition mode ("По ЗВП") and 1 goods mode ("По ТМЦ"); the lookups choose their lists and
// field names by it.
int TForm11::workMode() const
{
    return RG1Item0->isChecked() ? 0 : 1;
}

void TForm11::setEnabledAll(std::initializer_list<QWidget *> widgets, bool on)
{
    for (QWidget *w : widgets)
        w->setEnabled(on);
}

// --- openings --------------------------------------------------------------------------------

void TForm11::openForAdding()
{
    // A new record starts on the journal's date.
    DTimeP->setDate(forms().journal->journalDate());
    for (QLineEdit *e : {Edit1, Edit2, Edit3, Edit5, Edit7, Edit8})
        e->clear();
    Edit4->setText(QStringLiteral("0"));
    Edit6->setText(QStringLiteral("0"));
    setWindowTitle(QStringLiteral("Заведение новой позиции"));
    // With `recordId` set to 0 below, `tag` 1 makes the first save an insert; showWritten then
    // sets `recordId`, so any later save updates.
    tag = 1;
    // Nothing of an earlier opening may reach the new record.
    workerNumber = personKey = operationId = itemId = 0;
    productId = colourId = requisitionId = lineId = 0;
    finalPrice = 0;
    requiredQuantity.reset();
    v_mnf_requisition.close();
    v_mnf_requisition_item.close();
    v_mnf_requisition.setSql(kRequisitions);
    v_mnf_requisition.open();
    v_mnf_requisition_item.setSql(kLines);
    // The line list stays empty until a requisition is chosen.
    v_mnf_requisition_item.setFilter(kNoLines);
    v_mnf_requisition_item.setFiltered(true);
    v_mnf_requisition_item.open();
    id_gds.open();
    get_doc_by_gds.close();
    get_doc_by_gds.params().setInteger(QStringLiteral("id_gds"), 0);
    get_doc_by_gds.params().setInteger(QStringLiteral("id_gds_color"), 0);
    get_doc_by_gds.open();
    smena_gds_use.close();
    // A shift id of -1 while the record does not exist yet.
    smena_gds_use.params().setInteger(QStringLiteral("id_smena"), -1);
    smena_gds_use.open();
    LCB_id_doc->setKeyValue(0);
    LCB_id_doc_item->setKeyValue(0);
    setEnabledAll({LCB_id_doc, LCB_id_doc_item, GroupBox1, Button1}, true);
    setEnabledAll({DBGrid1, DBGrid2, Button5, Button6, Button7, Button8, Button9}, false);
    Label10->clear();
    recordId = 0;
    // Sets the two lookups' lists for the current mode.
    RG1Click();
    ui::showModal(this);
}

void TForm11::setRequisitionLists()
{
    LCB_id_doc->setDataset(&v_mnf_requisition);
    LCB_id_doc_item->setDataset(&v_mnf_requisition_item);
}

// Change and view: the editor shows the journal's current row and the record's own lists.
void TForm11::fillFromJournalRow()
{
    const db::Dataset &row = forms().journal->currentJournal();
    // The price is kept apart from its field; writeRecord stores it rounded to 4 places.
    finalPrice = row.asFloat(QStringLiteral("cena"));
    recordId = int(row.asInteger(QStringLiteral("id")));
    Edit8->setText(db::formatGeneral(db::roundTo(finalPrice, 4)));
    DTimeP->setDate(row.asDate(QStringLiteral("data")));
    Edit1->setText(row.asString(QStringLiteral("fio")).trimmed());
    // The operation shows as "marka; vid; kind", the kind being "Готовая продукция" when naimen is
    // 0 and "Заготовки" otherwise.
    Edit2->setText(row.asString(QStringLiteral("marka")).trimmed() + QStringLiteral("; ")
                   + row.asString(QStringLiteral("vid")).trimmed() + QStringLiteral("; ")
                   + (row.asInteger(QStringLiteral("naimen")) == 0
                          ? QStringLiteral("Готовая продукция")
                          : QStringLiteral("Заготовки")));
    Edit3->setText(row.asString(QStringLiteral("kol_vo")).trimmed());
    Edit4->setText(row.asString(QStringLiteral("brak")).trimmed());
    Edit6->setText(QString::number(row.asInteger(QStringLiteral("time"))));
    workerNumber = int(row.asInteger(QStringLiteral("w_id")));
    itemId = int(row.asInteger(QStringLiteral("i_id")));
    operationId = int(row.asInteger(QStringLiteral("o_id")));
    // The sum is quantity × price at 4 places: 12 × 3.25 shows 39.
    Edit5->setText(
        db::formatGeneral(db::roundTo(row.asFloat(QStringLiteral("kol_vo")) * finalPrice, 4)));

    // The record's own goods, colour and line, and its bound: never an earlier opening's.
    db::Dataset own(&dataModule().ADO_DB);
    // What the record counts as made on its line, as the line's "made" count takes it: good
    // pieces (net of rejects) at the last operation of the process, nothing at earlier ones.
    own.setSql(QStringLiteral(
        "select s.color, s.id_gds_use, s.id_doc, s.id_doc_item, s.kol_vo, ri.id as line, "
        "greatest(ri.f_qty - m.f_qty_made, 0) as f_need, "
        "coalesce((select s.kol_vo - s.brak from mnf_operation.operation o where o.id = s.o_id "
        "and not exists (select 1 from mnf_operation.operation o2 where o2.id_proc_tech = "
        "o.id_proc_tech and o2.orderby > o.orderby)), 0) as f_own "
        "from accounts_dep.smena s left join mnf_doc.requisition_item ri on ri.id = "
        "s.id_doc_item left join mnf_doc.v_requisition_item_made m on m.id_doc_item = ri.id "
        "where s.id = :id"));
    own.params().setInteger(QStringLiteral("id"), recordId);
    // A line of 100 with 90 made, of which this record counts 30 good pieces at the process's last
    // operation, gives f_need 10 and f_own 30, a bound of 40, or the record's own quantity if
    // larger.
    own.open();
    colourId = int(own.asInteger(QStringLiteral("color")));
    productId = int(own.asInteger(QStringLiteral("id_gds_use")));
    requisitionId = int(own.asInteger(QStringLiteral("id_doc")));
    lineId = int(own.asInteger(QStringLiteral("id_doc_item")));
    // What the line still needs (nothing when it was overdone), plus what the record itself
    // already counts there; never below the record's own quantity, so that a record saved again
    // as it stands (its hours corrected, say) is not refused.
    if (own.isEmpty() || own.isNull(QStringLiteral("line")))
        requiredQuantity.reset();
    else
        requiredQuantity
            = std::max(own.asFloat(QStringLiteral("f_need")) + own.asFloat(QStringLiteral("f_own")),
                       own.asFloat(QStringLiteral("kol_vo")));

    // Change and view show the record's requisition, even for a record entered in goods mode.
    setRequisitionLists();
    Label13->setText(QStringLiteral("Заявка"));
    v_mnf_requisition.close();
    v_mnf_requisition_item.close();
    // A one-row list of just this record's requisition, captioned by its number and date.
    v_mnf_requisition.setSql(QStringLiteral(
        "select format('Заявка № %s от %s', doc.s_number, to_char(doc.d_date, 'dd.mm.yyyy')) as "
        "s_caption, doc.id as id from accounts_dep.smena smena inner join mnf_doc.doc doc on "
        "doc.id = smena.id_doc where smena.id = :id"));
    v_mnf_requisition.params().setInteger(QStringLiteral("id"), recordId);
    v_mnf_requisition.open();
    v_mnf_requisition.first();
    LCB_id_doc->setKeyValue(
        v_mnf_requisition.isEmpty() ? QVariant() : v_mnf_requisition.value(QStringLiteral("id")));
    // The casts and zero columns give the list the same columns as kLines.
    v_mnf_requisition_item.setSql(QStringLiteral(
        "select id::t_id, s_caption, 0::t_id as id_doc, 0::t_id as id_gds, 0::t_float as f_qty, "
        "0::t_code as s_gds_mc from accounts_dep.get_doc_item_caption_by_smena(:id)"));
    v_mnf_requisition_item.params().setInteger(QStringLiteral("id"), recordId);
    v_mnf_requisition_item.open();
    v_mnf_requisition_item.first();
    // An empty list leaves both lookups with a null key.
    LCB_id_doc_item->setKeyValue(v_mnf_requisition_item.isEmpty()
                                     ? QVariant()
                                     : v_mnf_requisition_item.value(QStringLiteral("id")));
    reloadMaterials();
    Label10->setText(QString::number(recordId));
    // The brigade list is closed: members are only added while a new record is being entered.
    fio_smena_gds.close();
}

void TForm11::openForChanging()
{
    setWindowTitle(QStringLiteral("Изменение данных о позиции"));
    tag = 2;
    // The work mode cannot change for an existing record.
    RG1->setVisible(false);
    // The destructor runs however the function ends, exceptions included, so the next opening
    // finds the mode buttons shown and the worker and operation controls enabled.
    struct Restore
    {
        TForm11 *w;
        ~Restore()
        {
            w->RG1->setVisible(true);
            w->setEnabledAll({w->Button3, w->Button4, w->Edit1, w->Edit2}, true);
        }
    } restore {this};
    fillFromJournalRow();
    // A change keeps the record's worker, operation, requisition and line; the quantity, rejects,
    // hours and materials stay editable.
    setEnabledAll(
        {Button3, Button4, Edit1, Edit2, Button7, Button8, Button9, LCB_id_doc, LCB_id_doc_item},
        false);
    setEnabledAll({Button1, GroupBox1, Edit3, Edit4, Edit6, DBGrid1, Button5, Button6}, true);
    ui::showModal(this);
}

void TForm11::openForViewing()
{
    // Disabled before the empty check; the Restore below turns them back on on every return, the
    // early one included.
    setEnabledAll({GroupBox1, Button1, DBGrid1, Button5, Button6, Button7, Button8, Button9},
                  false);
    struct Restore
    {
        TForm11 *w;
        ~Restore()
        {
            w->setEnabledAll({w->GroupBox1, w->Button1, w->DBGrid1, w->Button5, w->Button6}, true);
        }
    } restore {this};
    // With no journal row there is nothing to show, and the editor does not open.
    if (forms().journal->currentJournal().isEmpty())
        return;
    setWindowTitle(QStringLiteral("Просмотр данных о позиции"));
    tag = 3;
    fillFromJournalRow();
    ui::showModal(this);
    // Sets back the SQL that fillFromJournalRow replaced, for the next opening to use.
    v_mnf_requisition.close();
    v_mnf_requisition.setSql(kRequisitions);
    v_mnf_requisition_item.close();
    v_mnf_requisition_item.setSql(kLines);
}

// --- work mode and lookups -------------------------------------------------------------------

void TForm11::RG1Click()
{
    // Goods mode reopens both goods lists, get_doc_by_gds with the keys it was last given;
    // requisition mode shows every requisition and a filtered line list.
    if (workMode() == 1) {
        id_gds.close();
        id_gds.open();
        get_doc_by_gds.close();
        get_doc_by_gds.open();
        Label13->setText(QStringLiteral("Продукция"));
        LCB_id_doc->setDataset(&id_gds);
        LCB_id_doc_item->setDataset(&get_doc_by_gds);
    } else {
        v_mnf_requisition.close();
        v_mnf_requisition.setFiltered(false);
        v_mnf_requisition.open();
        v_mnf_requisition_item.close();
        v_mnf_requisition_item.setFilter(kNoLines);
        v_mnf_requisition_item.open();
        Label13->setText(QStringLiteral("Заявка"));
        setRequisitionLists();
    }
}

void TForm11::LCB_id_docCloseUp()
{
    // The lists may repeat a key (a product in two colours): the row is the one chosen.
    db::Dataset &list = workMode() == 1 ? id_gds : v_mnf_requisition;
    // The box's index counts from 0 and setRecNo from 1: item 0 is record 1.
    const int index = LCB_id_doc->currentIndex();
    if (index >= 0 && list.isOpen())
        list.setRecNo(index + 1);
    const bool chosen = index >= 0 && list.isOpen() && !list.isEmpty();
    if (workMode() == 1) {
        get_doc_by_gds.close();
        // With nothing chosen both keys are 0, and get_doc_by_gds opens with them.
        const int product = chosen ? int(list.asInteger(QStringLiteral("id"))) : 0;
        const int colour = chosen ? int(list.asInteger(QStringLiteral("id_gds_color"))) : 0;
        get_doc_by_gds.params().setInteger(QStringLiteral("id_gds"), product);
        get_doc_by_gds.params().setInteger(QStringLiteral("id_gds_color"), colour);
        productId = product;
        colourId = colour;
        get_doc_by_gds.open();
        return;
    }
    v_mnf_requisition_item.setFiltered(false);
    // A NULL requisition id falls back to the empty filter.
    if (chosen && !list.isNull(QStringLiteral("id"))) {
        requisitionId = int(list.asInteger(QStringLiteral("id")));
        v_mnf_requisition_item.setFilter(QStringLiteral("id_doc=")
                                         + QString::number(requisitionId));
    } else {
        requisitionId = 0;
        v_mnf_requisition_item.setFilter(kNoLines);
    }
    v_mnf_requisition_item.setFiltered(true);
    // The line box is enabled only when a requisition is shown.
    if (!LCB_id_doc->text().isEmpty())
        LCB_id_doc_item->setEnabled(true);
    // A new requisition clears the line, worker and operation, which must be chosen again in that
    // order.
    LCB_id_doc_item->setKeyValue(0);
    lineId = 0;
    Edit1->clear();
    Edit2->clear();
    operationId = personKey = workerNumber = 0;
}

void TForm11::LCB_id_doc_itemCloseUp()
{
    db::Dataset &list = workMode() == 1 ? get_doc_by_gds : v_mnf_requisition_item;
    const int index = LCB_id_doc_item->currentIndex();
    // Acts only on a shown choice in an open, non-empty list; otherwise only the clearing below
    // runs.
    if (!LCB_id_doc_item->text().isEmpty() && index >= 0 && list.isOpen() && !list.isEmpty()) {
        list.setRecNo(index + 1);
        setEnabledAll({Edit1, Button3}, true);
        // The goods list names the quantity f_qty_need, the requisition list f_qty; it fills the
        // quantity field and becomes the bound readFields checks.
        const QString need
            = workMode() == 1 ? QStringLiteral("f_qty_need") : QStringLiteral("f_qty");
        Edit3->setText(list.asString(need));
        requiredQuantity = list.asFloat(need);
        requisitionId = int(list.asInteger(QStringLiteral("id_doc")));
        lineId = int(list.asInteger(QStringLiteral("id")));
        // In goods mode the product and colour were set when the product was chosen; in
        // requisition mode they come from the line.
        if (workMode() == 0) {
            // The line's goods and colour are the record's product, whatever was chosen before.
            db::Dataset goods(&dataModule().ADO_DB);
            goods.setSql(QStringLiteral("select id_gds, id_gds_color from "
                                        "mnf_doc.requisition_item where id = :id"));
            goods.params().setInteger(QStringLiteral("id"), lineId);
            goods.open();
            productId = int(goods.asInteger(QStringLiteral("id_gds")));
            colourId = int(goods.asInteger(QStringLiteral("id_gds_color")));
        }
    }
    // A new line, or none, always clears the worker and operation.
    Edit2->clear();
    Edit1->clear();
    operationId = personKey = workerNumber = 0;
}

// --- worker and operation --------------------------------------------------------------------

void TForm11::Button3Click()
{
    TForm5 *w = forms().personnel;
    dataModule().workers.open();
    // The chooser fills chosenWorker and sets w->chosen when someone is picked.
    w->showAsChooser(kWorkerChooser);
    if (!w->chosen)
        return;
    Edit1->setText(chosenWorker.name);
    workerNumber = chosenWorker.workerNumber;
    personKey = chosenWorker.personKey;
    // A new worker needs the operation chosen again.
    Edit2->clear();
    operationId = 0;
    dataModule().workers.close();
    if (!Edit1->text().isEmpty())
        setEnabledAll({Edit2, Button4}, true);
}

void TForm11::Button4Click()
{
    // The list opens on the record's own operation, or on the first one for a new record.
    db::Dataset &operations = dataModule().operation;
    operations.open();
    // A new record, or one whose operation is not in the list, starts the list on its first row.
    if (tag == 1 || !operations.locate(QStringLiteral("id"), operationId, true))
        operations.first();
    // Reset, so a closed chooser leaves the operation, item and price as they were.
    chosenOperation.picked = false;
    forms().processes->showAsChooser(kOperationChooser);
    operations.setFiltered(false);
    if (chosenOperation.picked) {
        operationId = chosenOperation.operationId;
        itemId = chosenOperation.itemId;
        finalPrice = chosenOperation.price;
        Edit2->setText(chosenOperation.text);
    }
    // Runs after a cancelled chooser too, recomputing the price fields from the current price.
    applyPaintRule();
    Edit3Exit();
}

void TForm11::applyPaintRule()
{
    // Upper-casing makes the match independent of case; the sum field and brigade label are
    // enabled only for such operations.
    const bool paint = Edit2->text().toUpper().contains(QStringLiteral("КРАСКА"));
    if (!paint)
        Edit5->clear();
    Edit5->setEnabled(paint);
    Label6->setEnabled(paint);
}

// --- field exits -----------------------------------------------------------------------------

void TForm11::Edit3Exit()
{
    // Blank fields become 0, so readNumber below has a number to read.
    if (Edit6->text().isEmpty())
        Edit6->setText(QStringLiteral("0"));
    if (Edit3->text().isEmpty())
        Edit3->setText(QStringLiteral("0"));
    Edit8->setText(db::formatGeneral(finalPrice));
    // The base price has no source in the plant's data: the field always reads 0.
    Edit7->setText(db::formatGeneral(0.0));
    // The sum is quantity × price at 4 places: 7 × 1.23456 = 8.64192 shows 8.6419.
    Edit5->setText(db::formatGeneral(
        db::roundTo(ui::readNumber(Edit3->text(), kQuantity).toDouble() * finalPrice, 4)));
}

void TForm11::Edit4Exit()
{
    if (Edit4->text().isEmpty())
        Edit4->setText(QStringLiteral("0"));
}

void TForm11::Edit6Exit()
{
    if (Edit6->text().isEmpty())
        Edit6->setText(QStringLiteral("0"));
}

bool TForm11::eventFilter(QObject *o, QEvent *e)
{
    // Only a move of the focus leaves a field: a message box or a popup taking the activation
    // from the window does not (an exit run under the save's own box would change the field).
    const auto leaving = [e] {
        // The cast holds because the lambda runs only after the event type has been checked as
        // FocusOut.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(e)->reason();
        return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
    };
    if (e->type() == QEvent::FocusOut && leaving()) {
        if (o == Edit3)
            ui::guarded(this, [this] { Edit3Exit(); });
        else if (o == Edit4)
            ui::guarded(this, [this] { Edit4Exit(); });
        else if (o == Edit6)
            ui::guarded(this, [this] { Edit6Exit(); });
    } else if (e->type() == QEvent::MouseButtonPress) {
        // A click on the worker or operation text chooses, as its button does.
        if (o == Edit1 && Edit1->isEnabled()) {
            Button3->click();
            // The press is consumed, so the read-only edit does not handle it as well.
            return true;
        }
        if (o == Edit2 && Edit2->isEnabled()) {
            Button4->click();
            return true;
        }
    }
    return ui::Window::eventFilter(o, e);
}

void TForm11::wheelEvent(QWheelEvent *event)
{
    // A wheel turn over the window moves the focused lookup's choice one row, down for a negative
    // delta, as the arrow keys do.
    const int delta = event->angleDelta().y();
    for (ui::LookupBox *box : {LCB_id_doc, LCB_id_doc_item}) {
        if (delta == 0 || focusWidget() != box)
            continue;
        QKeyEvent press(QEvent::KeyPress, delta < 0 ? Qt::Key_Down : Qt::Key_Up, Qt::NoModifier);
        QApplication::sendEvent(box, &press);
        event->accept();
        return;
    }
    ui::Window::wheelEvent(event);
}

// --- saving ----------------------------------------------------------------------------------

void TForm11::Button1Click()
{
    save();
}

void TForm11::save()
{
    const std::optional<TypedFields> fields = readFields();
    if (!fields)
        return;
    // An update when changing or viewing, or when the new record has already been saved once.
    const bool update = tag != 1 || recordId != 0;
    // writeRecord throws on failure, so showWritten only runs after a commit.
    const int id = writeRecord(*fields, update);
    showWritten(id, update);
}

std::optional<TForm11::TypedFields> TForm11::readFields()
{
    // The checks run in order: blanks, the two lookups, the numbers, hours, rejects, then the
    // line's bound; the first to fail shows its message and stops.
    for (const QLineEdit *e : {Edit1, Edit2, Edit3, Edit4, Edit6}) {
        if (e->text().trimmed().isEmpty()) {
            ui::showError(this, kFillAll);
            return std::nullopt;
        }
    }
    if (LCB_id_doc_item->text().isEmpty() || LCB_id_doc->text().isEmpty()) {
        ui::showError(this, kFillAll);
        return std::nullopt;
    }
    // Every field is read before anything is written; one that does not fit stops the save.
    const db::Decimal typedQuantity = ui::readNumber(Edit3->text(), kQuantity);
    const double quantity = typedQuantity.toDouble();
    const int rejects = int(ui::readNumber(Edit4->text(), kRejects).toInteger());
    const int hours = int(ui::readNumber(Edit6->text(), kHours).toInteger());
    if (hours > kDayHours) {
        ui::showError(this,
                      QStringLiteral("Время работы не может быть больше %1 часов! Поле "
                                     "«Время» принимает целое число часов от 0 до %1.")
                          .arg(kDayHours));
        return std::nullopt;
    }
    // The record's good pieces (quantity less rejects) are never fewer than none.
    if (above(rejects, quantity)) {
        ui::showError(this,
                      QStringLiteral("Брак не может быть больше количества изделий! Поле "
                                     "«Брак» принимает целое число от 0 до %1.")
                          .arg(qint64(std::floor(quantity))));
        return std::nullopt;
    }
    // No bound when no line is known (requiredQuantity is empty).
    if (requiredQuantity && above(quantity, *requiredQuantity)) {
        ui::showError(this, QStringLiteral("Количество изделий не может быть больше требуемого!"));
        return std::nullopt;
    }
    return TypedFields {typedQuantity, rejects, hours};
}

int TForm11::writeRecord(const TypedFields &fields, bool update)
{
    // The shift comes from the journal, not from the editor.
    const int shift = forms().journal->currentShift;
    const QDate date = DTimeP->date();

    db::Connection &c = dataModule().ADO_DB;
    db::Command SmenaIU(&c);
    db::Params &p = SmenaIU.params();
    p.setInteger(QStringLiteral("w_id"), workerNumber);
    p.setInteger(QStringLiteral("i_id"), itemId);
    p.setInteger(QStringLiteral("o_id"), operationId);
    p.setNumber(QStringLiteral("cena"), db::roundTo(finalPrice, 4));
    // As typed, every digit: a double would change a long quantity.
    p.setDecimal(QStringLiteral("kol_vo"), fields.quantity);
    p.setInteger(QStringLiteral("brak"), fields.rejects);
    p.setDate(QStringLiteral("data"), date);
    p.setInteger(QStringLiteral("smena"), shift);
    p.setInteger(QStringLiteral("color"), colourId);
    p.setInteger(QStringLiteral("time"), fields.hours);
    p.setDate(QStringLiteral("vvod"), ui::today());
    p.setInteger(QStringLiteral("id_gds_use"), productId);

    // The record and the hours it brings (or takes away) are one change: all or nothing.
    int id = recordId;
    {
        db::Transaction transaction(c);
        timesheet::HoursPosting posting(c);
        if (update) {
            // "for update" locks the row within the transaction, so no other client can accept or
            // change it between the checks below and the update.
            db::Dataset old(&c);
            old.setSql(QStringLiteral("select w_id, smena, data, ok from accounts_dep.smena "
                                      "where id = :id for update"));
            old.params().setInteger(QStringLiteral("id"), id);
            old.open();
            if (old.isEmpty())
                throw db::DbError(
                    QStringLiteral("Запись журнала № %1 не найдена (возможно, она удалена)")
                        .arg(id));
            // Accepted by another client since the editor opened: what was accepted stays.
            if (old.asString(QStringLiteral("ok")) == QLatin1String("ok"))
                throw db::DbError(
                    QStringLiteral("Запись журнала № %1 уже принята: изменить её нельзя").arg(id));
            p.setInteger(QStringLiteral("id"), id);
            // The update clears prize, f_gds_qty_use and id_cons_use, and leaves the requisition,
            // line and ok flag as they were.
            SmenaIU.setText(QStringLiteral(
                "update accounts_dep.SMENA set w_id=:w_id, i_id=:i_id, o_id=:o_id, cena=:cena, "
                "kol_vo=:kol_vo, brak=:brak, data=:data, smena=:smena, color=:color, "
                "time=:time, vvod=:vvod, prize=0, f_gds_qty_use=0, id_gds_use=:id_gds_use, "
                "id_cons_use=0 where id=:id"));
            SmenaIU.execute();
            // Posts the hours of the record's worker, shift and date as they are now.
            posting.afterSave(workerNumber, shift, date);
            // Hours of the day, worker or shift the record left go with it.
            const int oldWorker = int(old.asInteger(QStringLiteral("w_id")));
            const int oldShift = int(old.asInteger(QStringLiteral("smena")));
            const QDate oldDate = old.asDate(QStringLiteral("data"));
            // A record moved from one day to another posts both: the new day above, the old one
            // here. A NULL old worker had no hours to take back.
            if (!old.isNull(QStringLiteral("w_id"))
                && (oldWorker != workerNumber || oldShift != shift || oldDate != date))
                posting.afterDeletion(oldWorker, oldShift, oldDate);
        } else {
            p.setInteger(QStringLiteral("id_doc"), requisitionId);
            p.setInteger(QStringLiteral("id_doc_item"), lineId);
            // A new record is not accepted ('no') and returns its id for the brigade and
            // materials.
            SmenaIU.setText(QStringLiteral(
                "insert into accounts_dep.SMENA(w_id, i_id, o_id, cena, kol_vo, brak, data, "
                "smena, color, time, vvod,ok, prize, id_doc, id_doc_item, f_gds_qty_use, "
                "id_gds_use, id_cons_use) values(:w_id, :i_id, :o_id, :cena, :kol_vo, :brak, "
                ":data, :smena, :color, :time, :vvod, 'no', 0, :id_doc, :id_doc_item, 0, "
                ":id_gds_use, 0) returning id"));
            id = int(SmenaIU.executeScalar().toLongLong());
            posting.afterSave(workerNumber, shift, date);
        }
        transaction.commit();
    }
    return id;
}

void TForm11::showWritten(int id, bool update)
{
    TForm1 *journal = forms().journal;
    db::Dataset &ds = journal->currentJournal();
    if (update) {
        const int row = ds.recNo();
        journal->reloadKeepingOrder(row >= 1, row);
    } else {
        // From here on `recordId` names the saved record, so the next save updates it.
        recordId = id;
        journal->reloadKeepingOrder(false);
    }
    // Back on the record itself when the journal lists it.
    ds.locate(QStringLiteral("id"), recordId, true);
    Label10->setText(QString::number(recordId));
    // The material list is read again under the new record's id.
    if (!update)
        reloadMaterials();
    setEnabledAll({Button5, Button6}, true);

    // Only a new record enters the brigade phase; its header and save button are disabled so it is
    // not saved again.
    if (tag == 1) {
        // The brigade phase: the record exists, its brigade and materials can be entered.
        fio_smena_gds.close();
        fio_smena_gds.params().setInteger(QStringLiteral("s_id"), recordId);
        fio_smena_gds.open();
        Button9->setEnabled(true);
        setEnabledAll({GroupBox1, Button1}, false);
        setEnabledAll({DBGrid1, DBGrid2, Button7, Button8}, true);
    }
}

void TForm11::reloadMaterials()
{
    // The current row is remembered across the reopen and set again when the list is not empty.
    const int row = smena_gds_use.isOpen() ? smena_gds_use.recNo() : 0;
    smena_gds_use.close();
    smena_gds_use.params().setInteger(QStringLiteral("id_smena"), recordId);
    smena_gds_use.open();
    if (!smena_gds_use.isEmpty() && row > 0)
        smena_gds_use.setRecNo(row);
}

// --- brigade ---------------------------------------------------------------------------------

void TForm11::Button7Click()
{
    addBrigadeMember();
}

void TForm11::addBrigadeMember()
{
    TForm5 *w = forms().personnel;
    dataModule().workers.open();
    w->showAsChooser(kBrigadeChooser);
    // The worker field is cleared whether or not someone was chosen.
    Edit1->clear();
    dataModule().workers.close();
    if (!w->chosen)
        return;
    const int person = chosenWorker.personKey;
    db::Connection &c = dataModule().ADO_DB;
    // The division counts each person once: one who already shares the record is refused.
    db::Command present(&c);
    present.setText(QStringLiteral(
        "select count(*) from accounts_dep.person_temp where id_smena = :s_id and id_person = "
        ":p_id"));
    present.params().setInteger(QStringLiteral("s_id"), recordId);
    present.params().setInteger(QStringLiteral("p_id"), person);
    // The record's own worker is not listed, yet the division counts him as a member.
    if (person == workerNumber) {
        ui::showError(this,
                      QStringLiteral("%1 — работник этой записи: он уже в бригаде, "
                                     "количество делится между ним и добавленными в "
                                     "список.")
                          .arg(chosenWorker.name));
        return;
    }
    // Only the count tells whether the person is already listed; a person listed once is refused.
    if (present.executeScalar().toLongLong() > 0) {
        ui::showError(this, QStringLiteral("%1 уже в бригаде!").arg(chosenWorker.name));
        return;
    }
    // The list is reopened after a failed insert too, and moved to its last row to show the new
    // member.
    fio_smena_gds.close();
    db::Command ins_person(&c);
    ins_person.setText(QStringLiteral(
        "insert into accounts_dep.person_temp(id_smena, id_person) values(:s_id,:p_id)"));
    ins_person.params().setInteger(QStringLiteral("s_id"), recordId);
    ins_person.params().setInteger(QStringLiteral("p_id"), person);
    try {
        ins_person.execute();
    } catch (const db::DbError &) {
        ui::showError(this, kNotSaved);
    }
    fio_smena_gds.open();
    fio_smena_gds.last();
}

void TForm11::Button8Click()
{
    if (!fio_smena_gds.isOpen() || fio_smena_gds.isEmpty())
        return;
    // Remembered and set again after the reopen, so the selection stays near the deleted row.
    const int row = fio_smena_gds.recNo();
    db::Command del(&dataModule().ADO_DB);
    del.setText(QStringLiteral("delete from accounts_dep.person_temp where id = :id"));
    del.params().setInteger(QStringLiteral("id"), fio_smena_gds.asInteger(QStringLiteral("id")));
    del.execute();
    fio_smena_gds.close();
    fio_smena_gds.open();
    if (!fio_smena_gds.isEmpty())
        fio_smena_gds.setRecNo(row);
}

void TForm11::Button9Click()
{
    // Closes only when the division has ended.
    if (divide())
        close();
}

// Runs the division; false when the editor should stay open for it to run again.
bool TForm11::divide()
{
    // The division itself runs on the server, in accounts_dep.divide_between_person.
    db::Command save_all(&dataModule().ADO_DB);
    save_all.setText(QStringLiteral("select accounts_dep.divide_between_person(:s_id)"));
    save_all.params().setInteger(QStringLiteral("s_id"), recordId);
    try {
        save_all.execute();
    } catch (const db::DbError &e) {
        // The server's reason follows (an accepted record is not divided). With the server lost
        // the division did not run (and, run twice, the server finds no brigade left to
        // divide): the editor stays open so that "Сохранить" runs it.
        ui::showError(this, kNotSaved + u'\n' + e.text(), kNotSaved + u'\n' + e.logText());
        // Any other error has been shown and still ends the brigade phase.
        if (e.connectionLost())
            return false;
    }
    // The brigade phase is over: leaving asks nothing more.
    Button9->setEnabled(false);
    return true;
}

// --- material list ---------------------------------------------------------------------------

void TForm11::Button5Click()
{
    TForm24 *m = forms().material;
    m->v_cmn_gds_in.close();
    m->v_cmn_gds_in.params().setInteger(QStringLiteral("id_smena"), recordId);
    m->v_cmn_gds_in.open();
    ui::showModal(m);
    m->LCB_id_gds_use->setKeyValue(0);
    m->Edit7->setText(QStringLiteral("0"));
    reloadMaterials();
    fio_smena_gds.close();
    fio_smena_gds.open();
    if (Edit3->text().isEmpty())
        Edit3->setText(QStringLiteral("0"));
}

void TForm11::Button6Click()
{
    if (!smena_gds_use.isOpen() || smena_gds_use.isEmpty())
        return;
    db::Command del(&dataModule().ADO_DB);
    del.setText(QStringLiteral("delete from accounts_dep.smena_gds_use where id=:id"));
    del.params().setInteger(QStringLiteral("id"), smena_gds_use.asInteger(QStringLiteral("id")));
    del.execute();
    reloadMaterials();
}

// --- closing ---------------------------------------------------------------------------------

void TForm11::Button2Click()
{
    // reject may keep the editor open; a hidden editor means it actually closed.
    reject();
    // Still open when the brigade's division has to run again: the material list stays.
    if (isHidden())
        smena_gds_use.close();
}

void TForm11::reject()
{
    // Members added to the brigade but not divided yet: the division runs now or the members
    // go, so that none waits half-done for the record's next division.
    const bool pending
        = tag == 1 && Button9->isEnabled() && fio_smena_gds.isOpen() && !fio_smena_gds.isEmpty();
    if (pending) {
        bool leave = true;
        const bool ok = ui::guarded(this, [this, &leave] {
            // "Сохраннение" with two н is the caption the office knows; kept on purpose.
            if (ui::askYesNo(this, QStringLiteral("Сохраннение"), kDivideNow)) {
                leave = divide();
                return;
            }
            // "No" deletes every member of the record and ends the brigade phase.
            db::Command drop(&dataModule().ADO_DB);
            drop.setText(
                QStringLiteral("delete from accounts_dep.person_temp where id_smena = :s_id"));
            drop.params().setInteger(QStringLiteral("s_id"), recordId);
            drop.execute();
            Button9->setEnabled(false);
        });
        // An error inside the dialog, or a division that has to run again, keeps the editor open.
        if (!ok || !leave)
            return;
    }
    ui::Window::reject();
}

void TForm11::FormClose()
{
    // Empties the lists and sets the brigade's key back to -1, so the next opening starts without
    // this record's data.
    v_mnf_requisition.close();
    v_mnf_requisition_item.setFilter(kNoLines);
    v_mnf_requisition_item.setFiltered(true);
    v_mnf_requisition_item.close();
    setEnabledAll({GroupBox1, Button1}, true);
    fio_smena_gds.close();
    fio_smena_gds.params().setInteger(QStringLiteral("s_id"), -1);
}

void TForm11::done(int result)
{
    // done is reached on every ending of the dialog, so FormClose always runs before the base
    // class closes it.
    ui::guarded(this, [this] { FormClose(); });
    ui::Window::done(result);
}
