/*
 * Test doubles for the program's user-facing seams: message boxes answered from a queue, modal and
 * file dialogs driven by scripted actions, spreadsheet and folder opening recorded instead of
 * performed, and previewed reports collected. SeamsFixture installs them all into the ui layer on
 * construction, points XDG_STATE_HOME at its own folder, and on destruction removes them, the
 * fixed clock and the build stamp. Each double records what was shown. An unscripted request is
 * answered harmlessly and fails the test once, while a repeat of the same unscripted request, or
 * kRepeatLimit identical showings in a row, ends the program as a loop.
 */
#include "fake_seams.h"

#include "ui/error_log.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace testing {

namespace {

// Fails the running test function; the caller goes on with a harmless answer, so a
// missing script shows up as one clear failure instead of a hang or a crash.
void fail(QStringList &failures, const QString &text)
{
    // The text is kept so cleanup can report every failure together; qFail only marks the running
    // test.
    failures.append(text);
    QTest::qFail(qPrintable(text), __FILE__, __LINE__);
}

QString describe(const RecordedMessage &m)
{
    return QStringLiteral("«%1»: «%2»").arg(m.caption, m.text);
}

// The program asks in a loop that the harmless answer does not end: the test program ends at
// once with the text (Qt Test reports it as the running test function's failure), instead of
// answering until the watchdog's timeout.
[[noreturn]] void endLoop(const QString &text)
{
    // qFatal aborts the process, which is why this never returns.
    qFatal("%s", qPrintable(text));
}

// Counts the showings in a row of the same thing and ends the loop at kRepeatLimit.
void countInRow(int &inRow, bool same, const QString &what)
{
    // Worked: three showings of the same thing give inRow 1, 2, 3; a different one resets it to 1.
    inRow = same ? inRow + 1 : 1;
    if (inRow >= kRepeatLimit)
        endLoop(QStringLiteral("%1 is shown %2 times in a row: the program shows it in a loop")
                    .arg(what)
                    .arg(inRow));
}

// A second showing with nothing scripted of what already went unscripted once is a loop.
void failUnscripted(QStringList &failures, QStringList &unscripted, const QString &key,
                    const QString &text)
{
    // The key is caption and text for boxes, the class name for modal windows and the title for
    // file dialogs.
    if (unscripted.contains(key))
        endLoop(text + QStringLiteral(" again: the program asks it in a loop"));
    unscripted.append(key);
    fail(failures, text);
}

QMessageBox::StandardButton harmlessAnswer(QMessageBox::StandardButtons buttons)
{
    // Declining answers win: No before Cancel before Abort, and Ok only when none of those is
    // offered; Yes|Save gives NoButton.
    for (auto b : {QMessageBox::No, QMessageBox::Cancel, QMessageBox::Abort, QMessageBox::Ok}) {
        if (buttons.testFlag(b))
            return b;
    }
    return QMessageBox::NoButton;
}

bool singleButton(QMessageBox::StandardButtons buttons)
{
    // Exactly one bit set: Ok alone gives 0 after bits & (bits-1), while Ok|Cancel leaves a bit
    // and counts as several.
    const auto bits = uint(buttons.toInt());
    return bits != 0 && (bits & (bits - 1)) == 0;
}

} // namespace

void typeText(QWidget *w, const QString &text)
{
    // toUcs4 sends a character outside the 16-bit range as one key event, not as two halves.
    for (const char32_t c : text.toUcs4()) {
        const QString key = QString::fromUcs4(&c, 1);
        // Key code 0 with the character as the event text lets the widget take the character
        // without any key mapping.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, key);
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, key);
        QApplication::sendEvent(w, &release);
    }
}

// --- message boxes -------------------------------------------------------------------------

QMessageBox::StandardButton ScriptedMessages::show(QWidget *parent, const QString &caption,
                                                   const QString &text, ui::Icon icon,
                                                   QMessageBox::StandardButtons buttons)
{
    const RecordedMessage message {caption, text, icon, buttons};
    // Two boxes count as the same by caption, text and buttons; the icon is ignored.
    const bool same = !m_shown.isEmpty() && m_shown.last().caption == caption
        && m_shown.last().text == text && m_shown.last().buttons == buttons;
    m_shown.append(message);
    countInRow(m_inRow, same, QStringLiteral("The box ") + describe(message));
    // The window under the box loses the activation while the box is up.
    const QPointer<QWidget> focused
        = m_takesActivation && m_open == 0 && parent ? parent->window()->focusWidget() : nullptr;
    // The guard's destructor runs on every return below; it lowers the depth and sends FocusIn
    // back when the outermost box closes, and the QPointer becomes null if the widget was deleted
    // meanwhile.
    struct Open
    {
        int &open;
        QPointer<QWidget> focused;
        ~Open()
        {
            if (--open == 0 && focused) {
                QFocusEvent in(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
                QApplication::sendEvent(focused, &in);
            }
        }
    } const up {++m_open, focused};
    if (focused) {
        QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        QApplication::sendEvent(focused, &out);
    }
    // The hook sees every box, also those answered without a script.
    if (m_hook)
        m_hook(message);
    // A single-button box needs no script: its only button is the answer.
    if (singleButton(buttons))
        return QMessageBox::StandardButton(buttons.toInt());
    if (m_answers.isEmpty()) {
        failUnscripted(m_failures, m_unanswered, caption + u'\n' + text,
                       QStringLiteral("No answer scripted for the box ") + describe(message));
        return harmlessAnswer(buttons);
    }
    const QMessageBox::StandardButton answer = m_answers.takeFirst();
    // A scripted answer that is not one of the buttons is still used up, and the test fails.
    if (!buttons.testFlag(answer)) {
        fail(m_failures,
             QStringLiteral("The scripted answer %1 is not a button of the box %2")
                 .arg(int(answer))
                 .arg(describe(message)));
        return harmlessAnswer(buttons);
    }
    return answer;
}

QStringList ScriptedMessages::texts() const
{
    QStringList list;
    for (const RecordedMessage &m : m_shown)
        list << m.text;
    return list;
}

QStringList ScriptedMessages::errors() const
{
    QStringList list;
    for (const RecordedMessage &m : m_shown) {
        // Only boxes captioned "Ошибка" count as errors.
        if (m.caption == QStringLiteral("Ошибка"))
            list << m.text;
    }
    return list;
}

RecordedMessage ScriptedMessages::last() const
{
    if (m_shown.isEmpty()) {
        QTest::qFail("No message box was shown", __FILE__, __LINE__);
        return {};
    }
    return m_shown.last();
}

void ScriptedMessages::clear()
{
    // Failures, the unscripted keys and the run count go too, so a showing after clear is judged
    // afresh; m_open is left as it is.
    m_answers.clear();
    m_shown.clear();
    m_failures.clear();
    m_unanswered.clear();
    m_inRow = 0;
}

// --- modal windows -------------------------------------------------------------------------

void ScriptedModal::script(const QString &className, Action action, int times)
{
    m_scripts[className].append({std::move(action), times});
}

int ScriptedModal::pending(const QString &className) const
{
    int n = 0;
    for (const Entry &e : m_scripts.value(className))
        n += e.times == kEveryTime ? 1 : e.times;
    return n;
}

int ScriptedModal::exec(QDialog *dialog)
{
    // Scripts are keyed by the class name from the meta-object, so each subclass needs its own
    // script.
    const QString name = QString::fromLatin1(dialog->metaObject()->className());
    const bool same = !m_shown.isEmpty() && m_shown.last() == name;
    m_shown.append(name);
    countInRow(m_inRow, same, QStringLiteral("The modal window ") + name);
    QList<Entry> &queue = m_scripts[name];
    if (queue.isEmpty()) {
        failUnscripted(m_failures, m_unscripted, name,
                       QStringLiteral("No script for the modal window ") + name);
        return QDialog::Rejected;
    }
    // Taken out before it runs: a nested showing of the same class gets the next action.
    Action action = queue.first().action;
    // Worked: an entry with times 2 serves two showings and then leaves the queue; kEveryTime
    // entries never leave.
    if (queue.first().times != kEveryTime && --queue.first().times == 0)
        queue.removeFirst();

    // Hidden again and the depth restored also when the action throws (a handler's error
    // called directly from a script), so the next test starts clean.
    struct Showing
    {
        QDialog *dialog;
        int &depth;
        ~Showing()
        {
            --depth;
            dialog->hide();
        }
    };
    // The result is reset to 0, so an action that returns dialog->result() reports this showing,
    // not an earlier one.
    dialog->setResult(0);
    dialog->show();
    ++m_depth;
    const Showing showing {dialog, m_depth};
    return action(dialog);
}

ScriptedModal::Action ScriptedModal::press(const QString &buttonName)
{
    return [buttonName](QDialog *dialog) {
        // The button is found by object name, so the dialog has to give its button that name.
        auto *button = dialog->findChild<QPushButton *>(buttonName);
        if (!button) {
            QTest::qFail(qPrintable(QStringLiteral("%1 has no button %2")
                                        .arg(QString::fromLatin1(dialog->metaObject()->className()),
                                             buttonName)),
                         __FILE__, __LINE__);
            return int(QDialog::Rejected);
        }
        button->click();
        // Returns whatever result the click's handlers set, 0 if none did.
        return dialog->result();
    };
}

ScriptedModal::Action ScriptedModal::closeWindow()
{
    return [](QDialog *dialog) {
        dialog->close();
        return dialog->result();
    };
}

ScriptedModal::Action ScriptedModal::accept()
{
    return [](QDialog *dialog) {
        dialog->accept();
        return int(QDialog::Accepted);
    };
}

ScriptedModal::Action ScriptedModal::reject()
{
    return [](QDialog *dialog) {
        dialog->reject();
        return int(QDialog::Rejected);
    };
}

// --- spreadsheet output --------------------------------------------------------------------

QString RecordingSpreadsheets::folder()
{
    // A folder set by the test wins. Otherwise a temporary directory made on the first call and
    // kept for the object's lifetime is used, and the path of its "Tabel" subfolder is returned
    // without creating that subfolder.
    if (!m_folder.isEmpty())
        return m_folder;
    if (!m_temp)
        m_temp = std::make_unique<QTemporaryDir>();
    return QDir(m_temp->path()).filePath(QStringLiteral("Tabel"));
}

bool RecordingSpreadsheets::open(const QString &path)
{
    // The path is recorded even when canOpen is false, so tests can count attempts.
    m_opened.append(path);
    return canOpen;
}

bool RecordingSpreadsheets::openFolder(const QString &folder)
{
    m_openedFolders.append(folder);
    return canOpen;
}

// --- file dialogs --------------------------------------------------------------------------

int ScriptedFileDialogs::exec(QFileDialog *dialog)
{
    // The name field is found by object name; when there is none, an empty name is recorded.
    auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    m_shown.append({dialog->windowTitle(), dialog->directory().absolutePath(),
                    name ? name->text() : QString()});
    if (m_actions.isEmpty()) {
        failUnscripted(m_failures, m_unscripted, dialog->windowTitle(),
                       QStringLiteral("No answer scripted for the file dialog «%1»")
                           .arg(dialog->windowTitle()));
        return QDialog::Rejected;
    }
    // Unlike modal scripts, each file-dialog action serves exactly one showing.
    const Action action = m_actions.takeFirst();
    struct Showing
    {
        QDialog *dialog;
        ~Showing() { dialog->hide(); }
    };
    dialog->setResult(0);
    dialog->show();
    const Showing showing {dialog};
    return action(dialog);
}

ScriptedFileDialogs::Action ScriptedFileDialogs::typeAndSave(const QString &name)
{
    return [name](QFileDialog *dialog) {
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        auto *buttons = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        QPushButton *save = buttons ? buttons->button(QDialogButtonBox::Save) : nullptr;
        if (!edit || !save) {
            QTest::qFail("The file dialog has no name field or save button", __FILE__, __LINE__);
            return int(QDialog::Rejected);
        }
        // An empty name leaves the field as the program filled it, so the file is saved under the
        // suggested name.
        if (!name.isEmpty()) {
            // selectAll makes the typed name replace the suggested one instead of adding to it.
            edit->selectAll();
            typeText(edit, name);
        }
        save->click();
        return dialog->result();
    };
}

ScriptedFileDialogs::Action ScriptedFileDialogs::cancel()
{
    return [](QFileDialog *dialog) {
        dialog->reject();
        return int(QDialog::Rejected);
    };
}

// --- report preview ------------------------------------------------------------------------

reports::PreparedReport RecordedPreviews::last() const
{
    if (m_reports.isEmpty()) {
        QTest::qFail("No report was previewed", __FILE__, __LINE__);
        return {};
    }
    return m_reports.last();
}

// --- fixture -------------------------------------------------------------------------------

SeamsFixture::SeamsFixture()
{
    // Every seam points at a member of this fixture; the destructor sets each back to null.
    ui::setMessageSeam(&messages);
    ui::setModalSeam(&modal);
    ui::setEndSeam(&end);
    ui::setSpreadsheetSeam(&spreadsheets);
    ui::setReportPreviewSeam(&previews);
    ui::setFileDialogSeam(&fileDialogs);
    // The old value is kept so the destructor can restore it, or unset the variable when it was
    // not set before.
    m_oldStateHome = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", stateHome.path().toUtf8());
}

SeamsFixture::~SeamsFixture()
{
    ui::setMessageSeam(nullptr);
    ui::setModalSeam(nullptr);
    ui::setEndSeam(nullptr);
    ui::setSpreadsheetSeam(nullptr);
    ui::setReportPreviewSeam(nullptr);
    ui::setFileDialogSeam(nullptr);
    // An empty QDateTime clears the fixed clock that tests set through setNow.
    ui::setFixedNow(QDateTime());
    ui::setBuildStamp(nullptr);
    if (m_oldStateHome.isNull())
        qunsetenv("XDG_STATE_HOME");
    else
        qputenv("XDG_STATE_HOME", m_oldStateHome);
}

QString SeamsFixture::errorLog() const
{
    QFile file(ui::errorLogPath());
    // A missing or unreadable log reads as an empty string.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void SeamsFixture::setBuildStamp(int date, int time)
{
    const ui::BuildStamp stamp {date, time};
    ui::setBuildStamp(&stamp);
}

} // namespace testing
