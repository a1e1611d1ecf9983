/*
 * Holds the production implementation of each seam as a file-scope object, plus one pointer per
 * seam that the set…Seam functions swap; nullptr restores the real one, except for the report
 * preview, whose null falls back to the registered preview. The free functions route their calls
 * through the current pointer. The real box, modal and file-dialog seams, and showModal itself,
 * read the single g_ending flag that the real end sets. Once it is set they return at once without
 * showing anything. showModal and FocusOwner keep a stack of windows in front, which decides which
 * Window gets childClosed() after a modal window closes.
 */
#include "seams.h"

#include "db/db_error.h"
#include "ui/build_texts.h"
#include "ui/error_log.h"
#include "ui/save_dialog.h"
#include "ui/window.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QUrl>
#include <QWidget>
#include <exception>
#include <optional>

namespace ui {

namespace {

// Icon::None, and any value the switch does not name, gives NoIcon.
QMessageBox::Icon boxIcon(Icon icon)
{
    switch (icon) {
    case Icon::Error:
        return QMessageBox::Critical;
    case Icon::Question:
        return QMessageBox::Question;
    case Icon::Warning:
        return QMessageBox::Warning;
    case Icon::Information:
        return QMessageBox::Information;
    case Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// Set once the program has been told to end; from then on nothing new is shown.
bool g_ending = false;

// After the end has begun it returns NoButton, which askYesNo reads as No.
class RealMessages : public MessageSeam
{
public:
    QMessageBox::StandardButton show(QWidget *parent, const QString &caption, const QString &text,
                                     Icon icon, QMessageBox::StandardButtons buttons) override
    {
        if (g_ending)
            return QMessageBox::NoButton;
        // exec() returns the pressed button as an int, cast back to the enum.
        QMessageBox box(boxIcon(icon), caption, text, buttons, parent);
        return static_cast<QMessageBox::StandardButton>(box.exec());
    }
};

// After the end has begun it returns Rejected without showing, so callers take their cancel path.
class RealModal : public ModalSeam
{
public:
    int exec(QDialog *dialog) override
    {
        if (g_ending)
            return QDialog::Rejected;
        return dialog->exec();
    }
};

// The end may be asked for anywhere: in a handler deep inside nested modal windows, from a
// timer while a message box is open, or at start-up before the main loop runs. Closing the
// windows ends their exec() loops; QCoreApplication::exit() makes every running loop return
// and keeps new ones from running; the queued exit catches a main loop entered afterwards.
class RealEnd : public EndSeam
{
public:
    void endProgram() override
    {
        // Repeated calls return here, so the windows are closed and the loops are told to exit
        // only once.
        if (g_ending)
            return;
        // The flag is set before any window is touched, so whatever the closing windows try to
        // show through the seams is refused.
        g_ending = true;
        // Without an application object only the flag is set, and endRequested() reports it.
        if (!QCoreApplication::instance())
            return;
        // Only a widget application has top-level widgets to close; a core application goes
        // straight to exit.
        if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
            const auto windows = QApplication::topLevelWidgets();
            for (QWidget *w : windows) {
                // Rejecting a visible dialog ends its exec() with Rejected; other visible windows
                // are closed, and hidden ones are left alone.
                if (auto *dialog = qobject_cast<QDialog *>(w); dialog && dialog->isVisible())
                    dialog->reject();
                else if (w->isVisible())
                    w->close();
            }
        }
        QCoreApplication::exit(0);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    }
};

class RealSpreadsheets : public SpreadsheetSeam
{
public:
    QString folder() override
    {
        QString base = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (base.isEmpty())
            base = QDir::homePath();
        return QDir(base).filePath(QStringLiteral("Tabel"));
    }
    // Both open and openFolder hand a local-file URL to QDesktopServices; false means no desktop
    // handler took it.
    bool open(const QString &path) override
    {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    }
    bool openFolder(const QString &folder) override
    {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
    }
};

class RealFileDialogs : public FileDialogSeam
{
public:
    // The same end guard as RealModal.
    int exec(QFileDialog *dialog) override
    {
        if (g_ending)
            return QDialog::Rejected;
        return dialog->exec();
    }
};

// The real seams live for the whole program, and the pointers below start at them; the preview
// pair starts null until start-up registers a preview.
RealMessages g_realMessages;
RealModal g_realModal;
RealEnd g_realEnd;

MessageSeam *g_messages = &g_realMessages;
ModalSeam *g_modal = &g_realModal;
EndSeam *g_end = &g_realEnd;
RealSpreadsheets g_realSpreadsheets;
SpreadsheetSeam *g_spreadsheets = &g_realSpreadsheets;
ReportPreviewSeam *g_registeredPreview = nullptr;
ReportPreviewSeam *g_preview = nullptr; // null: the registered one
RealFileDialogs g_realFileDialogs;
FileDialogSeam *g_fileDialogs = &g_realFileDialogs;

// An invalid, default QDateTime means the system clock is used.
QDateTime g_fixedNow;
// Empty means the stamp compiled into the build.
std::optional<BuildStamp> g_stamp;

// The exception in flight as the error display shows it, and as the error log keeps it (with
// the driver's words the box leaves out).
struct ErrorTexts
{
    QString shown;
    QString logged;
};

// The bare throw rethrows the exception being handled so that the catch clauses sort it by type.
// With none in flight it would call std::terminate, which is why showCurrentException checks
// first. Only a DbError logs the fuller logText.
ErrorTexts currentExceptionTexts()
{
    try {
        throw;
    } catch (const db::DbError &e) {
        return {e.text(), e.logText()};
    } catch (const db::ConversionError &e) {
        return {e.text(), e.text()};
    } catch (const std::exception &e) {
        return {QString::fromUtf8(e.what()), QString::fromUtf8(e.what())};
    } catch (...) {
        return {QStringLiteral("Неизвестная ошибка"), QStringLiteral("Неизвестная ошибка")};
    }
}

} // namespace

// --- message boxes -------------------------------------------------------------------------

void setMessageSeam(MessageSeam *seam)
{
    g_messages = seam ? seam : &g_realMessages;
}

QMessageBox::StandardButton showMessage(QWidget *parent, const QString &caption,
                                        const QString &text, Icon icon,
                                        QMessageBox::StandardButtons buttons)
{
    // Only error boxes are logged, and the log entry is written before the box, so it exists even
    // when the box is refused or a fake seam answers.
    if (icon == Icon::Error)
        appendErrorLog(parent, text);
    return g_messages->show(parent, caption, text, icon, buttons);
}

void showError(QWidget *parent, const QString &text)
{
    showError(parent, text, text);
}

// It bypasses showMessage so that the log gets `logged` rather than the box's text.
void showError(QWidget *parent, const QString &text, const QString &logged)
{
    appendErrorLog(parent, logged);
    g_messages->show(parent, QStringLiteral("Ошибка"), text, Icon::Error, QMessageBox::Ok);
}

bool askYesNo(QWidget *parent, const QString &caption, const QString &text, Icon icon)
{
    // Any answer but Yes counts as No, including NoButton from a refused box.
    return showMessage(parent, caption, text, icon, QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::Yes;
}

void showInformation(QWidget *parent, const QString &caption, const QString &text)
{
    showMessage(parent, caption, text, Icon::Information, QMessageBox::Ok);
}

// --- modal showing -------------------------------------------------------------------------

void setModalSeam(ModalSeam *seam)
{
    g_modal = seam ? seam : &g_realModal;
}

namespace {

// The windows in front, innermost last: the modal ones being shown and the focus owners.
QList<QPointer<QWidget>> g_focusChain;

// Pushes on construction and pops the last entry on destruction, so every InFront and FocusOwner
// must end in the reverse order of its start.
struct InFront
{
    explicit InFront(QWidget *w) { g_focusChain.append(w); }
    ~InFront() { g_focusChain.removeLast(); }
};

} // namespace

FocusOwner::FocusOwner(QWidget *window)
{
    g_focusChain.append(window);
}

FocusOwner::~FocusOwner()
{
    g_focusChain.removeLast();
}

int showModal(QDialog *dialog)
{
    // Once the end has begun, nothing is pushed or shown.
    if (g_ending)
        return QDialog::Rejected;
    int result;
    {
        // The dialog is in front only while exec runs; leaving the block pops it before the window
        // behind is chosen.
        const InFront shown(dialog);
        result = g_modal->exec(dialog);
    }
    // There is no childClosed during the end, nor when nothing is in front, as for a dialog shown
    // outside any FocusOwner or showModal.
    if (g_ending || g_focusChain.isEmpty())
        return result;
    // The entry behind may be a plain widget or already destroyed; the QPointer then yields null
    // and qobject_cast skips it. childClosed runs guarded, so its errors show over that window
    // instead of reaching the caller.
    if (auto *back = qobject_cast<Window *>(g_focusChain.last().data()))
        guarded(back, [back] { back->childClosed(); });
    return result;
}

// --- end of the program --------------------------------------------------------------------

void setEndSeam(EndSeam *seam)
{
    g_end = seam ? seam : &g_realEnd;
}

void endProgram()
{
    g_end->endProgram();
}

bool endRequested()
{
    return g_ending;
}

// --- report preview ------------------------------------------------------------------------

void registerReportPreview(ReportPreviewSeam *preview)
{
    g_registeredPreview = preview;
}

void setReportPreviewSeam(ReportPreviewSeam *seam)
{
    g_preview = seam;
}

void showReportPreview(QWidget *parent, const reports::PreparedReport &report)
{
    // A test's seam wins over the registered one; with neither, nothing happens.
    if (ReportPreviewSeam *seam = g_preview ? g_preview : g_registeredPreview)
        seam->preview(parent, report);
}

// --- clock ---------------------------------------------------------------------------------

void setFixedNow(const QDateTime &now)
{
    g_fixedNow = now;
}

QDateTime now()
{
    // today() derives from this, so a fixed time also fixes the date.
    return g_fixedNow.isValid() ? g_fixedNow : QDateTime::currentDateTime();
}

QDate today()
{
    return now().date();
}

// --- build stamp ---------------------------------------------------------------------------

namespace {

// Two characters of the compiler's texts as a number: a blank counts as 0; -1 when a
// character is neither (the "??" of a missing date).
int twoDigits(const QString &text, int from)
{
    int value = 0;
    for (int i = from; i < from + 2; ++i) {
        const QChar c = i < text.size() ? text.at(i) : QChar(u'?');
        if (c == u' ')
            value = value * 10;
        else if (c >= u'0' && c <= u'9')
            value = value * 10 + (c.unicode() - u'0');
        else
            return -1;
    }
    return value;
}

} // namespace

BuildStamp parseBuildStamp(const QString &dateText, const QString &timeText)
{
    static const char *const months[]
        = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // An unknown month text leaves January.
    int month = 1;
    const QString monthText = dateText.left(3);
    for (int i = 0; i < 12; ++i) {
        if (monthText == QLatin1String(months[i]))
            month = i + 1;
    }
    // In "Sep  7 2022" the day field at index 4 is " 7", which gives 7; a -1 becomes day 1.
    int day = twoDigits(dateText, 4);
    if (day < 0)
        day = 1;
    bool yearOk = false;
    int year = dateText.mid(7, 4).toInt(&yearOk);
    if (!yearOk)
        year = 1900;

    int seconds = 0;
    // The fields at 0, 3 and 6 fold as hours, minutes and seconds: "13:37:04" gives
    // (13*60+37)*60+4 = 49024. A bad field counts as 0.
    for (int from : {0, 3, 6}) {
        const int part = twoDigits(timeText, from);
        seconds = seconds * 60 + (part < 0 ? 0 : part);
    }
    // The date packs as yyyymmdd: Sep 27 2022 gives 2022*10000+9*100+27 = 20220927.
    return {year * 10000 + month * 100 + day, seconds};
}

BuildStamp buildStamp()
{
    if (g_stamp)
        return *g_stamp;
    return parseBuildStamp(QString::fromLatin1(compiledBuildDate()),
                           QString::fromLatin1(compiledBuildTime()));
}

void setBuildStamp(const BuildStamp *stamp)
{
    // The stamp is copied into the optional, so the caller's object need not outlive the call.
    if (stamp)
        g_stamp = *stamp;
    else
        g_stamp.reset();
}

// --- spreadsheet output --------------------------------------------------------------------

void setSpreadsheetSeam(SpreadsheetSeam *seam)
{
    g_spreadsheets = seam ? seam : &g_realSpreadsheets;
}

QString spreadsheetFolder()
{
    return g_spreadsheets->folder();
}

bool openSpreadsheet(const QString &path)
{
    return g_spreadsheets->open(path);
}

void openFolderOf(QWidget *parent, const QString &path)
{
    // absolutePath drops the file name, so the folder is opened rather than the file.
    const QString folder = QFileInfo(path).absolutePath();
    if (!g_spreadsheets->openFolder(folder))
        showError(parent,
                  QStringLiteral("Не удалось открыть папку «%1»: нет программы для "
                                 "просмотра папок.")
                      .arg(QDir::toNativeSeparators(folder)));
}

// --- file dialogs --------------------------------------------------------------------------

void setFileDialogSeam(FileDialogSeam *seam)
{
    g_fileDialogs = seam ? seam : &g_realFileDialogs;
}

QString getSaveFileName(QWidget *parent, const QString &caption, const QString &proposed,
                        const QString &filter, const QString &suffix)
{
    SaveFileDialog dialog(parent, caption, proposed, filter, suffix);
    // Anything but Accepted gives an empty path, including the end guard's Rejected.
    if (g_fileDialogs->exec(&dialog) != QDialog::Accepted)
        return QString();
    return dialog.chosenPath();
}

// --- errors in handlers --------------------------------------------------------------------

QWidget *widgetOf(QObject *receiver)
{
    // Null for a non-widget receiver, so its errors show in a box without a parent.
    return qobject_cast<QWidget *>(receiver);
}

void showCurrentException(QWidget *parent)
{
    // With no exception in flight nothing is shown or logged.
    if (!std::current_exception())
        return;
    const ErrorTexts texts = currentExceptionTexts();
    showError(parent, texts.shown, texts.logged);
}

bool guarded(QWidget *parent, const std::function<void()> &fn)
{
    // The box is shown after the catch block has ended, so the exception object is gone
    // before a nested event loop runs.
    const QPointer<QWidget> window(parent);
    ErrorTexts texts;
    try {
        fn();
        return true;
    } catch (...) {
        texts = currentExceptionTexts();
    }
    // The QPointer turns a parent that fn destroyed into null, so the box gets no parent instead
    // of a dangling one.
    showError(window.data(), texts.shown, texts.logged);
    return false;
}

BusyCursor::BusyCursor()
{
    // Qt stacks override cursors, so nested BusyCursor objects each push one cursor and pop it
    // again.
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyCursor::~BusyCursor()
{
    QApplication::restoreOverrideCursor();
}

} // namespace ui
