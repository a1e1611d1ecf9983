// The seams: build stamp texts, the clock, the error display of handlers and the scripted fakes
// that every window test relies on.

#include "db/db_error.h"
#include "tests/support/fake_seams.h"
#include "ui/seams.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <stdexcept>

using testing::ScriptedModal;
using testing::SeamsFixture;

namespace {

// A small window with the controls a script touches, in the house's naming.
class TFormProbe : public QDialog
{
    Q_OBJECT
public:
    // Button1 accepts the dialog only when Edit1 holds text; on an empty field the click does
    // nothing and the dialog stays open.
    TFormProbe()
    {
        Edit1 = new QLineEdit(this);
        Edit1->setObjectName("Edit1");
        Button1 = new QPushButton(QStringLiteral("Сохранить"), this);
        Button1->setObjectName("Button1");
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(Edit1);
        layout->addWidget(Button1);
        connect(Button1, &QPushButton::clicked, this, [this] {
            if (!Edit1->text().isEmpty())
                accept();
        });
    }
    // Public, named children, so scripts can fill them directly or press the button by the object
    // name "Button1".
    QLineEdit *Edit1;
    QPushButton *Button1;
};

// A dialog with no members; scripts and failure texts know it only by its class name.
class TFormNested : public QDialog
{
    Q_OBJECT
};

// A plain object whose handler throws: connectGuarded must take receivers without a window.
class Worker : public QObject
{
    Q_OBJECT
public:
    // Throws a database error from a plain member function, giving connectGuarded a receiver that
    // is not a widget.
    void run() { throw db::DbError(QStringLiteral("отношение \"ver\" не существует")); }
signals:
    void started();
};

} // namespace

// Tests the seams that window code goes through: build stamp, clock, guarded handlers, message
// boxes and modal windows, plus the fakes' failure reports.
class TestUiSeams : public QObject
{
    Q_OBJECT
private slots:
    void parseBuildStamp_data();
    void parseBuildStamp();
    void buildStampOverride();
    void fixedClock();
    void guardedShowsErrors_data();
    void guardedShowsErrors();
    void guardedPassesResultThrough();
    void connectGuardedWidgetAndObject();
    void messagesAnsweredFromQueue();
    void unscriptedQuestionFails();
    void wrongScriptedAnswerFails();
    void modalScriptsNested();
    void modalReadyMadeActions();
    void unscriptedWindowFails();
    void modalRepeatedScript();
    void loopEndsAtOnce_data();
    void loopEndsAtOnce();
    void endRecorded();
    void fixtureRestoresRealSeams();
};

void TestUiSeams::parseBuildStamp_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("time");
    QTest::addColumn<int>("stampDate");
    QTest::addColumn<int>("stampTime");

    // The stamp packs the date as yyyymmdd and the time as seconds since midnight: 13:37:04 gives
    // 13*3600 + 37*60 + 4 = 49024.
    QTest::newRow("two-digit day") << "Sep 27 2022"
                                   << "13:37:04" << 20220927 << 49024;
    QTest::newRow("blank-padded day") << "Sep  7 2022"
                                      << "13:37:04" << 20220907 << 49024;
    // A date text that cannot be read falls back to 19000101 while the time is still parsed.
    QTest::newRow("no date from the compiler") << "??? ?? ????"
                                               << "13:37:04" << 19000101 << 49024;
    QTest::newRow("midnight of new year") << "Jan  1 2024"
                                          << "00:00:00" << 20240101 << 0;
    QTest::newRow("last second of a year") << "Dec 31 1999"
                                           << "23:59:59" << 19991231 << 86399;
    QTest::newRow("every month: Feb") << "Feb 28 2023"
                                      << "01:00:00" << 20230228 << 3600;
    QTest::newRow("every month: Mar") << "Mar 10 2023"
                                      << "00:01:00" << 20230310 << 60;
    QTest::newRow("every month: Apr") << "Apr 30 2023"
                                      << "00:00:01" << 20230430 << 1;
    QTest::newRow("every month: May") << "May  5 2023"
                                      << "12:00:00" << 20230505 << 43200;
    QTest::newRow("every month: Jun") << "Jun 15 2023"
                                      << "10:10:10" << 20230615 << 36610;
    QTest::newRow("every month: Jul") << "Jul 20 2023"
                                      << "08:30:00" << 20230720 << 30600;
    QTest::newRow("every month: Aug") << "Aug  9 2023"
                                      << "09:05:07" << 20230809 << 32707;
    QTest::newRow("every month: Oct") << "Oct 10 2023"
                                      << "22:00:00" << 20231010 << 79200;
    QTest::newRow("every month: Nov") << "Nov 11 2023"
                                      << "11:11:11" << 20231111 << 40271;
}

void TestUiSeams::parseBuildStamp()
{
    QFETCH(QString, date);
    QFETCH(QString, time);
    const ui::BuildStamp stamp = ui::parseBuildStamp(date, time);
    QTEST(stamp.date, "stampDate");
    QTEST(stamp.time, "stampTime");
}

void TestUiSeams::buildStampOverride()
{
    // Read before the fixture so the values after its scope can be compared with the compiled
    // ones.
    const ui::BuildStamp compiled = ui::buildStamp();
    // The compiler's own texts: a real date of this century and a time of day.
    QVERIFY2(compiled.date > 20200101 && compiled.date < 21000101,
             qPrintable(QString::number(compiled.date)));
    QVERIFY(compiled.time >= 0 && compiled.time < 86400);
    {
        SeamsFixture seams;
        // The override holds only while the fixture lives; after the closing brace the compiled
        // values come back.
        seams.setBuildStamp(20220927, 49024);
        QCOMPARE(ui::buildStamp().date, 20220927);
        QCOMPARE(ui::buildStamp().time, 49024);
    }
    QCOMPARE(ui::buildStamp().date, compiled.date);
    QCOMPARE(ui::buildStamp().time, compiled.time);
}

void TestUiSeams::fixedClock()
{
    const QDateTime fixed(QDate(2023, 3, 4), QTime(23, 59, 30));
    {
        // Set 30 seconds before midnight so that moving the clock by one day also changes the date
        // that today() reports.
        testing::FixedClock clock(fixed);
        QCOMPARE(ui::now(), fixed);
        QCOMPARE(ui::today(), QDate(2023, 3, 4));
        clock.set(fixed.addDays(1));
        QCOMPARE(ui::today(), QDate(2023, 3, 5));
    }
    // Back on the system clock.
    QVERIFY(qAbs(ui::now().secsTo(QDateTime::currentDateTime())) < 5);
}

void TestUiSeams::guardedShowsErrors_data()
{
    // kind picks the thrown type: 0 a database error, 1 a conversion error, 2 a
    // std::runtime_error; each must show its text unchanged.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::newRow("server error") << 0 << "ОШИБКА: нарушение ограничения уникальности";
    QTest::newRow("conversion") << 1 << "«12,5а» не является числом";
    QTest::newRow("other") << 2 << "bad_alloc в отчёте";
}

void TestUiSeams::guardedShowsErrors()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    SeamsFixture seams;
    QWidget window;
    // Stays true unless the lambda keeps running past its throw.
    bool stoppedAtError = true;
    const bool ok = ui::guarded(&window, [&] {
        if (kind == 0)
            throw db::DbError(text, QStringLiteral("23505"));
        if (kind == 1)
            throw db::ConversionError(text);
        throw std::runtime_error(text.toStdString());
        stoppedAtError = false;
    });
    // guarded returns false when the handler throws, and the test expects exactly one Error box
    // captioned «Ошибка» with only an Ok button.
    QVERIFY(!ok);
    QVERIFY(stoppedAtError);
    QCOMPARE(seams.messages.shown().size(), 1);
    const testing::RecordedMessage box = seams.messages.last();
    QCOMPARE(box.caption, QStringLiteral("Ошибка"));
    QCOMPARE(box.text, text);
    QCOMPARE(box.icon, ui::Icon::Error);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));

    // The program goes on: the next handler runs normally.
    int runs = 0;
    // guarded returns true when the handler finishes, and no new box appears.
    QVERIFY(ui::guarded(&window, [&] { ++runs; }));
    QCOMPARE(runs, 1);
    QCOMPARE(seams.messages.shown().size(), 1);
}

void TestUiSeams::guardedPassesResultThrough()
{
    SeamsFixture seams;
    // showCurrentException outside a catch block shows nothing instead of terminating.
    ui::showCurrentException(nullptr);
    QVERIFY(seams.messages.shown().isEmpty());
    try {
        throw db::DbError(QStringLiteral("соединение потеряно"), QStringLiteral("08S01"));
    } catch (...) {
        ui::showCurrentException(nullptr);
    }
    QCOMPARE(seams.messages.errors(), QStringList {QStringLiteral("соединение потеряно")});
}

void TestUiSeams::connectGuardedWidgetAndObject()
{
    SeamsFixture seams;

    // A window's button whose handler takes none of the signal's arguments.
    QWidget window;
    QPushButton button(&window);
    int clicks = 0;
    // QPushButton::clicked carries a bool that this lambda does not take; the thrown conversion
    // error becomes an error box instead of escaping the click.
    ui::connectGuarded(&button, &QPushButton::clicked, &window, [&] {
        ++clicks;
        throw db::ConversionError(QStringLiteral("неверная дата"));
    });
    button.click();
    QCOMPARE(clicks, 1);
    QCOMPARE(seams.messages.errors(), QStringList {QStringLiteral("неверная дата")});

    // A plain object with a member function as the handler.
    Worker worker;
    // A pointer to a member function as the handler, with the receiver it is called on.
    ui::connectGuarded(&worker, &Worker::started, &worker, &Worker::run);
    emit worker.started();
    QCOMPARE(seams.messages.errors().size(), 2);
    QCOMPARE(seams.messages.errors().last(), QStringLiteral("отношение \"ver\" не существует"));

    // Arguments reach a handler that wants them.
    QLineEdit edit;
    QString seen;
    // The handler takes the signal's QString, so the argument is passed through the guard.
    ui::connectGuarded(&edit, &QLineEdit::textChanged, &edit,
                       [&](const QString &text) { seen = text; });
    edit.setText(QStringLiteral("Иванов"));
    QCOMPARE(seen, QStringLiteral("Иванов"));
}

void TestUiSeams::messagesAnsweredFromQueue()
{
    SeamsFixture seams;
    // Answers are taken in the order queued: first No, then Yes.
    seams.messages.answerNo();
    seams.messages.answerYes();

    // An information box takes nothing from the queue.
    ui::showInformation(nullptr, QStringLiteral("Запрос"), QStringLiteral("Готово"));
    // The first question takes No and returns false, leaving one answer; the second takes Yes.
    QVERIFY(!ui::askYesNo(nullptr, QStringLiteral("Удаление"), QStringLiteral("Удалить?")));
    QCOMPARE(seams.messages.pendingAnswers(), 1);
    QVERIFY(ui::askYesNo(nullptr, QStringLiteral("Сохраннение"), QStringLiteral("Сохранить?"),
                         ui::Icon::Warning));
    QCOMPARE(seams.messages.pendingAnswers(), 0);

    const auto &shown = seams.messages.shown();
    QCOMPARE(shown.size(), 3);
    QCOMPARE(shown[0].icon, ui::Icon::Information);
    QCOMPARE(shown[1].caption, QStringLiteral("Удаление"));
    QCOMPARE(shown[1].icon, ui::Icon::Question);
    // A question box offers exactly Yes and No and uses the Question icon unless another icon is
    // passed in.
    QCOMPARE(shown[1].buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(shown[2].icon, ui::Icon::Warning);
    QCOMPARE(seams.messages.texts(),
             QStringList({QStringLiteral("Готово"), QStringLiteral("Удалить?"),
                          QStringLiteral("Сохранить?")}));
    QVERIFY(seams.messages.errors().isEmpty());
    QVERIFY(!seams.messages.failed());
}

void TestUiSeams::unscriptedQuestionFails()
{
    SeamsFixture seams;
    // The fake reports a test failure for the unscripted question; QEXPECT_FAIL with Continue
    // marks it as expected and lets the checks below run.
    QEXPECT_FAIL("", "a question with no scripted answer fails the test", Continue);
    const bool yes = ui::askYesNo(nullptr, QStringLiteral("Удаление"), QStringLiteral("Удалить?"));
    // With no answer queued the fake returns false, as if No had been pressed.
    QVERIFY(!yes); // answered No, the harmless way out
    QVERIFY(seams.messages.failed());
    QVERIFY(seams.messages.failures().first().contains(QStringLiteral("Удалить?")));
}

void TestUiSeams::wrongScriptedAnswerFails()
{
    SeamsFixture seams;
    // Retry is not a button of a Yes/No box, so the fake records a failure instead of using it.
    seams.messages.answer(QMessageBox::Retry);
    QEXPECT_FAIL("", "an answer that is not a button of the box fails the test", Continue);
    QVERIFY(!ui::askYesNo(nullptr, QStringLiteral("Запрос"), QStringLiteral("Продолжить?")));
    QVERIFY(seams.messages.failed());
}

void TestUiSeams::modalScriptsNested()
{
    SeamsFixture seams;
    TFormProbe probe;
    TFormNested nested;
    int depthInside = 0;
    bool visibleInside = false;
    // Scripts can be bound by type; this one records the depth while the nested window is open,
    // which is 2 because it runs inside the probe's script.
    seams.modal.script<TFormNested>([&](TFormNested *) {
        depthInside = seams.modal.depth();
        return int(QDialog::Accepted);
    });
    // The script is called while the probe is shown, opens the nested window through showModal,
    // then fills the field and clicks, so the dialog accepts itself and result() carries Accepted.
    seams.modal.script<TFormProbe>([&](TFormProbe *w) {
        visibleInside = w->isVisible();
        // The window opens another one from its handler, as choosers do.
        const int inner = ui::showModal(&nested);
        w->Edit1->setText(inner == QDialog::Accepted ? QStringLiteral("выбрано") : QString());
        w->Button1->click();
        return w->result();
    });

    QCOMPARE(ui::showModal(&probe), int(QDialog::Accepted));
    QCOMPARE(probe.Edit1->text(), QStringLiteral("выбрано"));
    QVERIFY(!probe.isVisible());
    QVERIFY(visibleInside);
    QCOMPARE(depthInside, 2);
    QCOMPARE(seams.modal.depth(), 0);
    // Windows are recorded as they open, outer before inner, and the depth returns to 0 once both
    // have closed.
    QCOMPARE(seams.modal.shown(),
             QStringList({QStringLiteral("TFormProbe"), QStringLiteral("TFormNested")}));
    QCOMPARE(seams.modal.pending("TFormProbe"), 0);
    QVERIFY(!seams.modal.failed());
}

void TestUiSeams::modalReadyMadeActions()
{
    SeamsFixture seams;
    TFormProbe probe;
    // The handler refuses an empty field: the window stays open and the result stays 0.
    seams.modal.script("TFormProbe", ScriptedModal::press("Button1"));
    QCOMPARE(ui::showModal(&probe), int(QDialog::Rejected));

    probe.Edit1->setText(QStringLiteral("12"));
    // Four scripts are queued for one class and used one per showModal in order; with text now in
    // the field, the press accepts.
    seams.modal.script("TFormProbe", ScriptedModal::press("Button1"));
    seams.modal.script("TFormProbe", ScriptedModal::closeWindow());
    seams.modal.script("TFormProbe", ScriptedModal::accept());
    seams.modal.script("TFormProbe", ScriptedModal::reject());
    QCOMPARE(ui::showModal(&probe), int(QDialog::Accepted));
    QCOMPARE(ui::showModal(&probe), int(QDialog::Rejected));
    QCOMPARE(ui::showModal(&probe), int(QDialog::Accepted));
    QCOMPARE(ui::showModal(&probe), int(QDialog::Rejected));
    // Five windows in all: the refused press above and the four just run.
    QCOMPARE(seams.modal.shown().size(), 5);
    QVERIFY(!seams.modal.failed());
}

void TestUiSeams::unscriptedWindowFails()
{
    SeamsFixture seams;
    TFormNested nested;
    // The fake's failure for a window with no script is expected; the window reports Rejected and
    // is never left visible.
    QEXPECT_FAIL("", "a window with no script fails the test", Continue);
    QCOMPARE(ui::showModal(&nested), int(QDialog::Rejected));
    QVERIFY(seams.modal.failed());
    QVERIFY(seams.modal.failures().first().contains(QStringLiteral("TFormNested")));
    QVERIFY(!nested.isVisible());
}

void TestUiSeams::modalRepeatedScript()
{
    SeamsFixture seams;
    TFormNested nested;
    int runs = 0;
    // kEveryTime keeps the script after use, so all three openings run it rather than only the
    // first.
    seams.modal.script(
        "TFormNested",
        [&](QDialog *) {
            ++runs;
            return int(QDialog::Accepted);
        },
        ScriptedModal::kEveryTime);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(ui::showModal(&nested), int(QDialog::Accepted));
    QCOMPARE(runs, 3);
}

// A program caught in a loop, played by this test program started again with --loop: the fakes
// end it at once with a text that names what it showed, long before any watchdog.
void TestUiSeams::loopEndsAtOnce_data()
{
    QTest::addColumn<QString>("loop");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("unscripted question")
        << "question"
        << QStringList {"No answer scripted for the box «Материал»: «Сохранить изменения?» again",
                        "asks it in a loop"};
    QTest::newRow("answers run out")
        << "answers" << QStringList {"«Сохранить изменения?» again", "asks it in a loop"};
    QTest::newRow("the same error box")
        << "error"
        << QStringList {"The box «Ошибка»: «Нет связи с сервером» is shown 1000 times in a row"};
    QTest::newRow("unscripted window")
        << "window" << QStringList {"No script for the modal window TFormNested again"};
    QTest::newRow("the same window")
        << "window every time"
        << QStringList {"The modal window TFormNested is shown 1000 times in a row"};
    QTest::newRow("unscripted file dialog")
        << "file dialog"
        << QStringList {"No answer scripted for the file dialog «Сохранение» again"};
}

void TestUiSeams::loopEndsAtOnce()
{
    QFETCH(QString, loop);
    QFETCH(QStringList, expected);
    QProcess child;
    // Merged channels let readAll collect the fakes' messages whichever stream they were written
    // to.
    child.setProcessChannelMode(QProcess::MergedChannels);
    // It ends by abort(): no core file and no debugger's stack trace for it.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QTEST_DISABLE_CORE_DUMP"), QStringLiteral("1"));
    env.insert(QStringLiteral("QTEST_DISABLE_STACK_DUMP"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    QElapsedTimer clock;
    clock.start();
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--loop"), loop});
    // A 60-second limit; a child still running after it is killed so it does not outlive the test,
    // and the failure reports the elapsed time.
    const bool ended = child.waitForFinished(60000);
    if (!ended)
        child.kill();
    const QString out = QString::fromUtf8(child.readAll());
    QVERIFY2(ended, qPrintable(QStringLiteral("still looping after %1 ms").arg(clock.elapsed())));
    // Any abnormal end passes, a crash or a non-zero exit code; the output is printed when it
    // fails.
    QVERIFY2(child.exitStatus() == QProcess::CrashExit || child.exitCode() != 0, qPrintable(out));
    for (const QString &text : expected)
        QVERIFY2(out.contains(text), qPrintable(out));
}

void TestUiSeams::endRecorded()
{
    SeamsFixture seams;
    // Under the fixture each call is only counted: two calls, and the real end request stays
    // unset.
    ui::endProgram();
    ui::endProgram();
    QCOMPARE(seams.end.count(), 2);
    QVERIFY(!ui::endRequested()); // the real end was never asked for
}

void TestUiSeams::fixtureRestoresRealSeams()
{
    {
        // Inside the fixture the error goes to the fake; after the brace the real message boxes
        // are back.
        SeamsFixture seams;
        ui::showError(nullptr, QStringLiteral("внутри"));
        QCOMPARE(seams.messages.shown().size(), 1);
    }
    // The real boxes are back: answer them the way a person does.
    struct Seen
    {
        QString title, text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons buttons;
    } seen;
    // The zero-delay timer is queued before the box opens and fires inside the box's own modal
    // loop, where it reads the active box, records what it showed and clicks the wanted button.
    auto answerWith = [&](QMessageBox::StandardButton button) {
        QTimer::singleShot(0, [&seen, button] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            // With no modal box active the callback returns without clicking.
            if (!box)
                return;
            seen = {box->windowTitle(), box->text(), box->icon(), box->standardButtons()};
            box->button(button)->click();
        });
    };
    answerWith(QMessageBox::Ok);
    ui::showError(nullptr, QStringLiteral("снаружи"));
    QCOMPARE(seen.title, QStringLiteral("Ошибка"));
    QCOMPARE(seen.text, QStringLiteral("снаружи"));
    QCOMPARE(seen.icon, QMessageBox::Critical);
    QCOMPARE(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));

    answerWith(QMessageBox::Yes);
    QVERIFY(ui::askYesNo(nullptr, QStringLiteral("Удаление"), QStringLiteral("Удалить?")));
    QCOMPARE(seen.icon, QMessageBox::Question);
    QCOMPARE(seen.buttons, QMessageBox::Yes | QMessageBox::No);
    answerWith(QMessageBox::No);
    QVERIFY(!ui::askYesNo(nullptr, QStringLiteral("Удаление"), QStringLiteral("Удалить?"),
                          ui::Icon::Warning));
    QCOMPARE(seen.icon, QMessageBox::Warning);
}

namespace {

// What loopEndsAtOnce starts: a program that shows the same thing without end.
class Looping : public QObject
{
    Q_OBJECT
public:
    // m_what chooses what to show: a window, a file dialog, an error box, or by default a Yes/No
    // question.
    explicit Looping(const QString &what)
        : m_what(what)
    {
    }

private slots:
    // The loop has no exit of its own; only the fakes can end the process, which is what
    // loopEndsAtOnce checks.
    void loop()
    {
        SeamsFixture seams;
        TFormNested nested;
        if (m_what == QLatin1String("answers")) {
            // One Yes and one No are queued, so the question is answered twice and then the
            // answers run out.
            seams.messages.answerYes();
            seams.messages.answerNo();
        }
        // A script kept for every opening accepts the window each time, so only the repeat count
        // can stop this loop.
        if (m_what == QLatin1String("window every time"))
            seams.modal.script("TFormNested", ScriptedModal::accept(), ScriptedModal::kEveryTime);
        for (;;) {
            if (m_what.startsWith(QLatin1String("window")))
                ui::showModal(&nested);
            else if (m_what == QLatin1String("file dialog"))
                ui::getSaveFileName(nullptr, QStringLiteral("Сохранение"), QStringLiteral("a"),
                                    QStringLiteral("Книга Excel (*.xlsx)"), QStringLiteral("xlsx"));
            else if (m_what == QLatin1String("error"))
                ui::showError(nullptr, QStringLiteral("Нет связи с сервером"));
            else
                ui::askYesNo(nullptr, QStringLiteral("Материал"),
                             QStringLiteral("Сохранить изменения?"));
        }
    }

private:
    QString m_what;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Treats the screen as 96 DPI, so font sizes and widget geometry do not depend on the
    // machine's screen.
    app.setAttribute(Qt::AA_Use96Dpi, true);
    // Started as a child by loopEndsAtOnce with exactly two arguments, --loop and the loop name;
    // any other command line runs the normal tests.
    if (argc == 3 && qstrcmp(argv[1], "--loop") == 0) {
        Looping looping(QString::fromLocal8Bit(argv[2]));
        // The second argument names the test function, so qExec runs only Looping::loop.
        char *args[] = {argv[0], const_cast<char *>("loop")};
        return QTest::qExec(&looping, 2, args);
    }
    TestUiSeams test;
    // Records this source file's directory, which Qt Test uses to find test data next to the
    // source.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_ui_seams.moc"
