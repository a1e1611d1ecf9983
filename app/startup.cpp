#include "startup.h"

#include "app/login_window.h"
#include "app/version_check.h"
#include "core/config.h"
#include "core/data_module.h"
#include "core/forms.h"
#include "db/db_error.h"
#include "directories/department_editor.h"
#include "directories/departments_window.h"
#include "directories/item_editor.h"
#include "directories/items_window.h"
#include "directories/nomenclature_editor.h"
#include "directories/nomenclature_window.h"
#include "directories/operation_type_editor.h"
#include "directories/operation_types_window.h"
#include "directories/personnel_window.h"
#include "directories/position_editor.h"
#include "directories/positions_window.h"
#include "directories/roles_window.h"
#include "directories/worker_editor.h"
#include "journal/entry_editor.h"
#include "journal/history_window.h"
#include "journal/journal_window.h"
#include "journal/material_window.h"
#include "processes/norms_window.h"
#include "processes/operation_editor.h"
#include "processes/process_list_window.h"
#include "processes/process_operations_window.h"
#include "processes/unused_operation_window.h"
#include "reports/layouts/product_summary.h"
#include "reports/layouts/products_detail.h"
#include "reports/layouts/report_preview.h"
#include "reports/layouts/requisitions_report.h"
#include "reports/layouts/timesheet_print.h"
#include "reports/layouts/workers_detail.h"
#include "reports/layouts/workers_summary.h"
#include "reports/product_report_window.h"
#include "reports/summary_reports_window.h"
#include "reports/worker_report_window.h"
#include "timesheet/timesheet_window.h"
#include "ui/russian.h"
#include "ui/seams.h"
#include "ui/styles.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QScopeGuard>
#include <QTimer>
#include <atomic>
#include <functional>
#include <future>
#include <optional>
#include <utility>

namespace {

// The window is built the first time the program reaches it.
template<class T, class... Args>
void defineWindow(FormSlot<T> &slot, Args... args)
{
    slot.define([args...] { return new T(args...); }, [](T *w) { delete w; });
}

void defineWindows(Forms &f)
{
    defineWindow(f.journal);
    defineWindow(f.workerEditor);
    defineWindow(f.items);
    defineWindow(f.processes);
    defineWindow(f.personnel);
    defineWindow(f.itemEditor);
    defineWindow(f.operationTypes);
    defineWindow(f.operationTypeEditor);
    defineWindow(f.operationEditor);
    defineWindow(f.entryEditor);
    defineWindow(f.workerReport);
    defineWindow(f.productReport);
    defineWindow(f.summaryReports);
    defineWindow(f.timesheet);
    defineWindow(f.norms);
    defineWindow(f.processOperationUnused);
    defineWindow(f.material);
    defineWindow(f.positions);
    defineWindow(f.positionEditor);
    defineWindow(f.nomenclature);
    defineWindow(f.nomenclatureEditor);
    defineWindow(f.departments);
    defineWindow(f.departmentEditor);
    defineWindow(f.roles);
    defineWindow(f.processOperations);
    defineWindow(f.history);
    db::Connection *connection = &f.dataModule->ADO_DB;
    defineWindow(f.timesheetPrint, connection);
    defineWindow(f.workersSummary, connection);
    defineWindow(f.productSummary, connection);
    defineWindow(f.workersDetail, connection);
    defineWindow(f.productsDetail, connection);
    defineWindow(f.requisitionsReport, connection);
}

// The stored account's connection, made on a thread of its own once the login window is on
// screen.
struct PendingStart
{
    db::ConnectionParams params;
    std::future<void> connecting;
    QString problem; // a setting of tabel.conf the program cannot take: nothing connects
};

// The main thread waits in an event loop, so the login window paints, until the connecting
// thread is done. The flag is set before the loop is told to quit: a quit that some other event
// processing took before the wait began is not waited for.
struct ConnectWait
{
    QEventLoop loop;
    std::atomic<bool> done {false};

    void signal()
    {
        done = true;
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    }
    // The user's keys and clicks wait for the end of the start-up.
    void wait()
    {
        if (!done)
            loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
};

// Everything before the stored connection is needed: the style, the data module, the windows'
// definitions and the login window. When a setting of tabel.conf cannot be taken, `wake` (if
// given) is signalled at once: nothing will connect.
PendingStart beginStart(const QStringList &arguments, ConnectWait *wake)
{
    // Before any window exists, so each one takes the Russian locale and Qt's Russian texts.
    ui::installRussian();
    ui::applyStyle(ui::readStyleFile());
    layouts::registerPreview();

    const CommandLine cl = CommandLine::fromArguments(arguments);
    const AppConfig config = AppConfig::load();
    Forms &f = forms();
    f.dataModule = new TDataModule6;
    f.dataModule->showHiddenCommands = config.showHiddenCommands;
    f.dataModule->keepJournalDate = config.keepJournalDate;
    defineWindows(f);
    defineWindow(f.login, cl, config);
    f.login.get();
    f.versionCheck = [] { runVersionCheck(); };
    // The stored account connects before anyone logs in, for the version check; it goes to
    // the database the program was started on.
    PendingStart pending;
    pending.params = cl.connectionParams(config, config.login, config.password);
    if (!config.problem.isEmpty()) {
        pending.problem = config.problem;
        if (wake)
            wake->signal();
    }
    return pending;
}

// Starts the stored connection on a thread of its own (unless a setting forbade it); when it
// ends, well or not, `wake` (if given) is signalled from that thread.
void startConnecting(PendingStart &pending, ConnectWait *wake)
{
    if (!pending.problem.isEmpty())
        return;
    auto open = [&connection = forms().dataModule->ADO_DB,
                 text = db::buildConnectionString(pending.params), wake] {
        const auto wakeUp = qScopeGuard([wake] {
            if (wake)
                wake->signal();
        });
        connection.open(text);
    };
    pending.connecting = std::async(std::launch::async, std::move(open));
}

// Runs `action` once, from the event loop, after the window's first painting: loading the
// driver and its libraries beside the painting slowed the painting more than it saved. A window
// that is not painted (not exposed on the screen) runs it after kLatest all the same.
class AfterFirstPaint : public QObject
{
public:
    AfterFirstPaint(QWidget *window, std::function<void()> action)
        : m_window(window)
        , m_action(std::move(action))
    {
        window->installEventFilter(this);
        m_latest.setSingleShot(true);
        connect(&m_latest, &QTimer::timeout, this, [this] { run(); });
        m_latest.start(kLatest);
    }

    bool eventFilter(QObject *o, QEvent *e) override
    {
        // Queued: it runs once the painting in hand is done and on the screen.
        if (o == m_window && e->type() == QEvent::Paint && !m_queued) {
            m_queued = true;
            QMetaObject::invokeMethod(
                this, [this] { run(); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    static constexpr int kLatest = 100; // ms
    void run()
    {
        if (!m_action)
            return;
        m_latest.stop();
        m_window->removeEventFilter(this);
        std::exchange(m_action, {})();
    }

    QWidget *m_window;
    std::function<void()> m_action;
    QTimer m_latest;
    bool m_queued = false;
};

// The server the start-up meant, for its error box: "host", "host:port" off the default port,
// or the list of them.
QString serverText(const db::ConnectionParams &p)
{
    const auto one = [](const QString &host, int port) {
        return port == 5432 ? host : host + u':' + QString::number(port);
    };
    if (p.servers.isEmpty())
        return one(p.server, p.port);
    QStringList items;
    for (const db::ServerAddress &a : p.servers)
        items << one(a.host, a.port);
    return items.join(u',');
}

// Waits for the stored connection and opens what is stored open with it. A refusal of the server
// is told in the program's words over `window`, its reason kept in the log; a fault after
// connecting is shown as it stands. False when the program is ending.
bool finishStart(PendingStart &pending, QWidget *window)
{
    if (!pending.problem.isEmpty()) {
        ui::showError(window, pending.problem);
        ui::endProgram();
        return false;
    }
    std::optional<db::DbError> refused;
    const bool opened = ui::guarded(window, [&] {
        try {
            pending.connecting.get();
        } catch (const db::DbError &e) {
            refused = e;
            return;
        }
        forms().dataModule->connected();
    });
    // The box comes after the catch block.
    const db::ConnectionParams &p = pending.params;
    if (refused)
        explainConnectFailure(window, *refused, serverText(p), p.database);
    if (!opened || refused) {
        ui::endProgram();
        return false;
    }
    return true;
}

} // namespace

bool startProgram(const QStringList &arguments)
{
    PendingStart pending = beginStart(arguments, nullptr);
    startConnecting(pending, nullptr);
    return finishStart(pending, nullptr);
}

bool startAndShowLogin(const QStringList &arguments)
{
    QCoreApplication::setApplicationName(QStringLiteral("tabel"));
    QCoreApplication::setOrganizationName(QStringLiteral("tabel"));
    ConnectWait connecting;
    PendingStart pending = beginStart(arguments, &connecting);
    // The window is on screen while the server is still answering. Its activation (the version
    // check) waits for the connection, and so do the keys pressed meanwhile: nobody logs in
    // before the check.
    TForm23 *login = forms().login;
    {
        const AfterFirstPaint connectAfterPaint(login,
                                                [&] { startConnecting(pending, &connecting); });
        login->showBeforeActivation();
        connecting.wait();
    }
    // The window may have been closed meanwhile; the connection is waited for all the same.
    if (!finishStart(pending, login) || ui::endRequested())
        return false;
    login->activate();
    return !ui::endRequested();
}

void buildEveryWindow()
{
    eachWindow(forms(), [](auto &slot) { slot.get(); });
}

void stopProgram()
{
    Forms &f = forms();
    eachWindow(f, [](auto &slot) { slot.clear(); });
    delete f.dataModule;
    f = Forms {};
}
