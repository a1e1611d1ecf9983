/*
 * Gives each test a PostgreSQL database of its own on a throwaway cluster and drives that
 * cluster's server. TestServer::get reads the cluster's coordinates from the environment once, and
 * every connection, psql run and control-script call here is built from it. A TestDatabase clones
 * the template or demo database when constructed. When destroyed, it hands the name to a
 * background dropper thread, which removes the database while the next test runs and tries again
 * at application exit for any drop that failed. The server helpers stop, start or restart the
 * cluster through the script named by TABEL_TEST_PGCTL and wait until connections are accepted
 * again.
 */
#include "test_db.h"

#include "db/connection.h"
#include "db/dataset.h"
#include "db/db_error.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <clocale>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace testing {

// An empty value counts as unset, so a required variable that is empty aborts the whole test
// process instead of letting tests connect with default values; optional ones come back as an
// empty string.
static QString env(const char *name, bool required = true)
{
    const QString v = qEnvironmentVariable(name);
    if (v.isEmpty() && required)
        qFatal("Переменная окружения %s не задана: тесты запускает ./test.sh", name);
    return v;
}

const TestServer &TestServer::get()
{
    // The initializer of a function-local static runs only once, even when several threads call
    // get() at the same time, so the environment is read and the locale checked on the first call;
    // any qFatal happens there, and later calls return the same object.
    static const TestServer server = [] {
        TestServer s;
        // A test that stops and starts its server does so on a cluster of its own, which the
        // tests running beside it do not use.
        const bool restarts = !qEnvironmentVariableIsEmpty("TABEL_TEST_RESTARTS");
        s.host = env("TABEL_TEST_HOST");
        // A value that is not a number becomes port 0 through toInt().
        s.port = env(restarts ? "TABEL_TEST_RESTART_PORT" : "TABEL_TEST_PORT").toInt();
        s.admin = env("TABEL_TEST_ADMIN");
        s.adminPassword = env("TABEL_TEST_ADMIN_PASSWORD");
        s.templateDb = env("TABEL_TEST_TEMPLATE");
        s.demoDb = env("TABEL_TEST_DEMO", false);
        s.pgctl = env("TABEL_TEST_PGCTL");
        s.dataDir = env(restarts ? "TABEL_TEST_RESTART_SOCKET" : "TABEL_TEST_SOCKET");
        // A run under the office's locale that silently fell back to "C" (the locale not
        // generated) would prove nothing.
        const QByteArray wanted = qgetenv("LC_ALL").isEmpty() ? qgetenv("LANG") : qgetenv("LC_ALL");
        // setlocale with a null pointer only queries the current locale. The check applies only
        // when LC_ALL (or LANG when LC_ALL is empty) asks for ru_RU: with LANG=ru_RU.UTF-8 and a
        // CTYPE of "C", the process aborts.
        const char *ctype = std::setlocale(LC_CTYPE, nullptr);
        if (wanted.startsWith("ru_RU") && !(ctype && QByteArray(ctype).startsWith("ru_RU")))
            qFatal("Локаль %s не установлена в системе: тесты запускает ./test.sh",
                   wanted.constData());
        return s;
    }();
    return server;
}

// An empty login means the cluster's admin with the admin password, and the password argument is
// then ignored; a non-empty login is paired with the given password as it is, even when that is
// empty.
static db::ConnectionParams paramsFor(const QString &database, const QString &login,
                                      const QString &password)
{
    const TestServer &s = TestServer::get();
    db::ConnectionParams p;
    p.database = database;
    p.server = s.host;
    p.port = s.port;
    p.login = login.isEmpty() ? s.admin : login;
    p.password = login.isEmpty() ? s.adminPassword : password;
    return p;
}

// Opens a connection of its own for each call and runs one statement as the admin; any DbError
// from opening or executing goes to the caller, which is how Dropper learns that a drop failed.
static void adminExec(const QString &database, const QString &sql)
{
    db::Connection c;
    c.open(db::buildConnectionString(paramsFor(database, QString(), QString())));
    db::Command cmd(&c);
    cmd.setText(sql);
    cmd.execute();
}

// The name joins the process id, a per-process counter and the clock modulo 10^8. For example, pid
// 4321, the first database of the process and a clock ending in 12345678 give
// tabel_t_4321_0_12345678. The counter separates databases of one process, and the pid separates
// test processes running at the same time.
TestDatabase::TestDatabase(From from)
{
    static QAtomicInt counter;
    const TestServer &s = TestServer::get();
    const QString source = from == From::Demo ? s.demoDb : s.templateDb;
    // Only the demo source can be empty here, because the template variable is required by
    // TestServer::get.
    if (source.isEmpty())
        qFatal("Переменная окружения TABEL_TEST_DEMO не задана");
    m_name = QStringLiteral("tabel_t_%1_%2_%3")
                 .arg(QCoreApplication::applicationPid())
                 .arg(counter.fetchAndAddRelaxed(1))
                 .arg(QDateTime::currentMSecsSinceEpoch() % 100000000);
    // A plain copy of the template's files: quicker for a database this small than the
    // block-by-block copy written to the log.
    adminExec(QStringLiteral("postgres"),
              QStringLiteral("create database %1 template %2 strategy file_copy").arg(m_name, source));
}

namespace {

// Drops the test databases behind the test's back: the next row starts while the server removes
// the last one. Whatever is left is dropped when the application ends; a drop the server was
// not there for (a test that stopped it) is tried again then.
class Dropper
{
public:
    // The object is created with new and has no delete, so its thread and queues outlive the
    // destruction of statics. qAddPostRoutine makes finish() run when the application object is
    // destroyed.
    static Dropper &get()
    {
        static Dropper *d = [] {
            auto *dropper = new Dropper;
            // The routine is a plain function pointer and cannot capture, so it reaches the object
            // through instance(); it runs only after d has been set, so get() returns the existing
            // object.
            qAddPostRoutine([] { instance()->finish(); });
            return dropper;
        }();
        return *d;
    }

    // Returns at once, so the database may still exist while the next test starts. The notify
    // comes after the lock is released, so the woken thread does not block straight away on the
    // mutex held here.
    void drop(const QString &name)
    {
        {
            std::lock_guard lock(m_mutex);
            m_queue.append(name);
        }
        m_wake.notify_one();
    }

private:
    // m_thread is declared last, so it starts only after the mutex, condition variable, queues and
    // m_ending it uses have been constructed; moving it earlier would let run() touch
    // unconstructed members.
    Dropper() : m_thread([this] { run(); }) { }
    static Dropper *instance() { return &get(); }

    // Once m_ending is set, the thread still drains the queue and returns only when it is empty.
    // The lock is released around each DROP so that drop() callers never wait on the server. Names
    // that failed go to m_failed, which finish() reads after the join.
    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_ending || !m_queue.isEmpty(); });
            if (m_queue.isEmpty())
                return;
            const QString name = m_queue.takeFirst();
            lock.unlock();
            const bool dropped = dropNow(name);
            lock.lock();
            if (!dropped)
                m_failed.append(name);
        }
    }

    // "if exists" makes a repeated drop of a name already gone succeed. "with (force)" ends
    // sessions still connected to the database. Only DbError is caught, and the warning is printed
    // only on the retry at exit, so failures during the run, such as a server a test has stopped,
    // stay silent.
    static bool dropNow(const QString &name, bool warn = false)
    {
        try {
            adminExec(QStringLiteral("postgres"),
                      QStringLiteral("drop database if exists %1 with (force)").arg(name));
            return true;
        } catch (const db::DbError &e) {
            if (warn)
                qWarning("Не удалось удалить базу %s: %s", qPrintable(name), qPrintable(e.text()));
            return false;
        }
    }

    // Joining first guarantees that everything queued has been attempted once and that m_failed is
    // no longer written, so it is read here without the lock; the retries then run on the exiting
    // thread and warn.
    void finish()
    {
        {
            std::lock_guard lock(m_mutex);
            m_ending = true;
        }
        m_wake.notify_one();
        m_thread.join();
        for (const QString &name : std::as_const(m_failed))
            dropNow(name, true);
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    QStringList m_queue;
    QStringList m_failed;
    bool m_ending = false;
    std::thread m_thread;
};

} // namespace

// The kept admin session is closed before the name is queued, so this object holds no session on
// the database when the dropper reaches it.
TestDatabase::~TestDatabase()
{
    m_admin.reset();
    Dropper::get().drop(m_name);
}

db::ConnectionParams TestDatabase::params(const QString &login, const QString &password) const
{
    return paramsFor(m_name, login, password);
}

QString TestDatabase::connectionString(const QString &login, const QString &password) const
{
    return db::buildConnectionString(params(login, password));
}

void TestDatabase::exec(const QString &sql) const
{
    adminExec(m_name, sql);
}

// A null QVariant becomes an empty string, so SQL NULL and an empty text value read the same to
// callers.
QString scalarOn(db::Connection &c, const QString &sql)
{
    db::Command cmd(&c);
    cmd.setText(sql);
    const QVariant v = cmd.executeScalar();
    return v.isNull() ? QString() : v.toString();
}

QString TestDatabase::scalar(const QString &sql) const
{
    // Tests read the database after nearly every step: a session of their own for each read
    // cost more than the step. A session the server ended (a restart, a terminated backend) is
    // replaced once; a statement the server refused is refused again and thrown.
    std::lock_guard lock(m_adminMutex);
    // Any DbError on the kept session, including a statement the server refuses, discards the
    // session and runs the statement once more on a new one. If that second attempt throws,
    // m_admin stays empty and the error reaches the caller.
    if (m_admin) {
        try {
            return scalarOn(*m_admin, sql);
        } catch (const db::DbError &) {
            m_admin.reset();
        }
    }
    auto c = std::make_unique<db::Connection>();
    c->open(connectionString());
    const QString value = scalarOn(*c, sql);
    // The new session is kept only after a successful read.
    m_admin = std::move(c);
    return value;
}

QString demoPassword(const QString &login)
{
    return login == QLatin1String("wvk") ? QStringLiteral("wuvbzad") : login;
}

// An empty login connects as the admin. Any other login connects with demoPassword's password for
// it, and an error from open() leaves the unique_ptr to free the connection.
std::unique_ptr<db::Connection> TestDatabase::connectAs(const QString &login) const
{
    auto c = std::make_unique<db::Connection>();
    c->open(login.isEmpty() ? connectionString() : connectionString(login, demoPassword(login)));
    return c;
}

// Each environment entry is split at its first '=': "A=b=c" sets A to "b=c", and an entry without
// '=' sets an empty value. -X skips the startup file, and ON_ERROR_STOP=1 makes psql stop at the
// first failing statement and exit nonzero. Only standard error is returned, and the extra
// arguments follow -d.
std::pair<int, QString> TestDatabase::psql(const QString &login, const QStringList &args,
                                           const QByteArray &input,
                                           const QStringList &environment) const
{
    const TestServer &s = TestServer::get();
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGPASSWORD"),
               login.isEmpty() ? s.adminPassword : demoPassword(login));
    for (const QString &variable : environment)
        env.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("psql"),
            QStringList {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"),
                         QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-h"), s.host,
                         QStringLiteral("-p"), QString::number(s.port), QStringLiteral("-U"),
                         login.isEmpty() ? s.admin : login, QStringLiteral("-d"), m_name}
                + args);
    // Closing the write channel gives psql end of input, so it finishes after the given script
    // instead of waiting for more.
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(120000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardError())};
}

// Owner gets read, write and search; group and others get read and search, which is what lets
// another account enter and list the folder.
void openToServer(const QString &folder)
{
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                              | QFileDevice::ReadOther | QFileDevice::ExeOther
                              | QFileDevice::ReadGroup | QFileDevice::ExeGroup);
}

// A run that does not finish within 120 s, or that exits nonzero, aborts the whole test process
// with the script's error output.
static void pgctl(const QStringList &args)
{
    QProcess p;
    p.start(TestServer::get().pgctl, args);
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        qFatal("pg.sh %s: %s", qPrintable(args.join(u' ')),
               qPrintable(QString::fromLocal8Bit(p.readAllStandardError())));
}

// Tries up to 300 times with 100 ms pauses, about 30 s plus the time of the connection attempts,
// before giving up; only DbError counts as not ready yet.
static void waitForServer()
{
    const QString cs = db::buildConnectionString(paramsFor(QStringLiteral("postgres"), {}, {}));
    for (int attempt = 0; attempt < 300; ++attempt) {
        try {
            db::Connection c;
            c.open(cs);
            return;
        } catch (const db::DbError &) {
            QThread::msleep(100);
        }
    }
    qFatal("Сервер не принимает подключения после перезапуска");
}

// The restart is followed by a wait, so callers may connect as soon as this returns.
void restartServer()
{
    pgctl({QStringLiteral("restart"), TestServer::get().dataDir});
    waitForServer();
}

// Does not wait for anything; connections fail until startServer().
void stopServer()
{
    pgctl({QStringLiteral("stop"), TestServer::get().dataDir});
}

// Passes the port as well as the folder.
void startServer()
{
    const TestServer &s = TestServer::get();
    pgctl({QStringLiteral("start"), s.dataDir, QString::number(s.port)});
    waitForServer();
}

} // namespace testing
