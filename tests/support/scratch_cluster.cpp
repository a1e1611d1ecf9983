/*
 * Runs a PostgreSQL cluster of a test's own through the helper script that TestServer names
 * (pgctl), plus psql, pg_basebackup, chown and runuser. The constructor asks the script for a free
 * port, builds a standby by base backup when asked, then starts the server. No step throws; each
 * failure leaves a text in m_error, so ok() and error() report the first one. The destructor stops
 * the server, and the temporary folder holding the data goes with the object.
 */
#include "scratch_cluster.h"

#include "test_db.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <unistd.h>

namespace testing {

namespace {

// A tool's standard output, or its error text with ok false.
QString run(const QString &program, const QStringList &args, bool *ok)
{
    // Gives a tool two minutes (120000 ms). On failure the result joins standard error and
    // standard output, since tools differ in where they write their errors.
    QProcess p;
    p.start(program, args);
    const bool finished = p.waitForFinished(120000);
    *ok = finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!*ok)
        return QString::fromUtf8(p.readAllStandardError() + p.readAllStandardOutput()).trimmed();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

} // namespace

// The result of start() is not checked here because start() itself leaves its error in m_error,
// which ok() reads.
ScratchCluster::ScratchCluster(int fromPort, Kind kind)
{
    m_script = TestServer::get().pgctl;
    if (!m_tmp.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    // The postgres user runs the cluster when the tests run as root: it must reach the folder.
    QFile::setPermissions(m_tmp.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                              | QFileDevice::ReadOther | QFileDevice::ExeOther
                              | QFileDevice::ReadGroup | QFileDevice::ExeGroup);
    m_data = m_tmp.filePath(QStringLiteral("data"));
    bool ok = false;
    const QString port
        = run(m_script, {QStringLiteral("free-port"), QString::number(fromPort)}, &ok);
    if (!ok) {
        m_error = port;
        return;
    }
    m_port = port.toInt();
    if (kind == Kind::StandbyOfShared && !makeStandby())
        return;
    start();
}

// When the tests run as root, chown hands the data folder to postgres, and pg_basebackup runs as
// postgres through "runuser -u postgres --" so that the files it writes belong to the server's
// user.
bool ScratchCluster::makeStandby()
{
    // The server's user must own the folder (as pg.sh makes it for a new cluster).
    const bool root = geteuid() == 0;
    bool ok = false;
    QDir().mkpath(m_data);
    QFile::setPermissions(m_data,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (root)
        run(QStringLiteral("chown"), {QStringLiteral("postgres:postgres"), m_data}, &ok);
    const TestServer &s = TestServer::get();
    // -h takes the shared cluster's socket folder. -R writes the standby settings, "-X stream"
    // streams the WAL during the copy, and "-c fast" asks for an immediate checkpoint.
    QStringList backup {QStringLiteral("-D"),     m_data,
                        QStringLiteral("-h"),     s.dataDir,
                        QStringLiteral("-p"),     QString::number(s.port),
                        QStringLiteral("-U"),     s.admin,
                        QStringLiteral("-R"),     QStringLiteral("-X"),
                        QStringLiteral("stream"), QStringLiteral("-c"),
                        QStringLiteral("fast")};
    QString program = QStringLiteral("pg_basebackup");
    if (root) {
        backup = QStringList {QStringLiteral("-u"), QStringLiteral("postgres"),
                              QStringLiteral("--"), program}
            + backup;
        program = QStringLiteral("runuser");
    }
    const QString out = run(program, backup, &ok);
    if (!ok) {
        m_error = QStringLiteral("pg_basebackup: ") + out;
        return false;
    }
    // Its socket in its own folder, not the shared cluster's.
    QFile conf(m_data + QStringLiteral("/postgresql.conf"));
    if (!conf.open(QIODevice::Append)) {
        m_error = QStringLiteral("postgresql.conf");
        return false;
    }
    // This line is appended at the end of the file, so it overrides the socket folder copied from
    // the shared cluster's configuration: PostgreSQL takes the last setting of a name.
    conf.write(QStringLiteral("unix_socket_directories = '%1'\n").arg(m_data).toUtf8());
    return true;
}

bool ScratchCluster::start()
{
    bool ok = false;
    const QString out
        = run(m_script, {QStringLiteral("start"), m_data, QString::number(m_port)}, &ok);
    // The script's output alone rarely says why the server failed to start, so the last 2000 bytes
    // of server.log are added to it.
    if (!ok) {
        // The server's own log says why it did not start.
        QFile log(m_data + QStringLiteral("/server.log"));
        m_error = out + u'\n'
            + (log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll().right(2000))
                                             : QString());
    }
    return ok;
}

bool ScratchCluster::stop()
{
    bool ok = false;
    run(m_script, {QStringLiteral("stop"), m_data}, &ok);
    return ok;
}

ScratchCluster::~ScratchCluster()
{
    // m_data is empty only when the temporary folder could not be made; in that case there is no
    // cluster to stop.
    if (!m_data.isEmpty())
        stop();
}

bool ScratchCluster::writeFile(const QString &name, const QByteArray &content) const
{
    const QString path = m_data + u'/' + name;
    QFile f(path);
    // Truncate makes a second write replace the file's content rather than extend it. A short
    // write counts as a failure.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(content) != content.size())
        return false;
    f.close();
    // Owner-only rights (0600), which PostgreSQL requires of a key file. When running as root,
    // chown's success becomes the result.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (geteuid() == 0) {
        bool ok = false;
        run(QStringLiteral("chown"), {QStringLiteral("postgres:postgres"), path}, &ok);
        return ok;
    }
    return true;
}

QString ScratchCluster::psql(const QString &database, const QStringList &args, bool *ok) const
{
    bool done = false;
    // -X skips any psqlrc, and -tA prints bare unaligned rows. With ON_ERROR_STOP=1, a failing
    // statement gives a nonzero exit, so done becomes false.
    const QString out = run(
        QStringLiteral("psql"),
        QStringList {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-tA"),
                     QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-h"),
                     m_data, QStringLiteral("-p"), QString::number(m_port), QStringLiteral("-U"),
                     TestServer::get().admin, QStringLiteral("-d"), database}
            + args,
        &done);
    if (ok)
        *ok = done;
    return out;
}

// The empty database made from template0 receives the pg_dump of the shared cluster's database of
// the same name, piped straight into psql here. The load's own output is discarded, so only error
// text can come back.
QString ScratchCluster::copyDatabase(const QString &name) const
{
    bool ok = false;
    const QString out
        = psql(QStringLiteral("postgres"),
               {QStringLiteral("-c"),
                QStringLiteral("create database \"%1\" template template0").arg(name)},
               &ok);
    if (!ok)
        return out;
    const TestServer &s = TestServer::get();
    QProcess dump;
    QProcess load;
    dump.setStandardOutputProcess(&load);
    dump.start(QStringLiteral("pg_dump"),
               {QStringLiteral("-h"), s.dataDir, QStringLiteral("-p"), QString::number(s.port),
                QStringLiteral("-U"), s.admin, QStringLiteral("-d"), name});
    load.start(QStringLiteral("psql"),
               {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"),
                QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-o"),
                QStringLiteral("/dev/null"), QStringLiteral("-h"), m_data, QStringLiteral("-p"),
                QString::number(m_port), QStringLiteral("-U"), s.admin, QStringLiteral("-d"),
                name});
    // The dump is waited for first. The load finishes after the pipe closes.
    const bool dumped = dump.waitForFinished(120000) && dump.exitCode() == 0;
    const bool loaded = load.waitForFinished(120000) && load.exitCode() == 0;
    if (dumped && loaded)
        return {};
    return QString::fromUtf8(dump.readAllStandardError() + load.readAllStandardError());
}

bool ScratchCluster::reload() const
{
    bool ok = false;
    psql(QStringLiteral("postgres"),
         {QStringLiteral("-c"), QStringLiteral("select pg_reload_conf()")}, &ok);
    return ok;
}

// Unlike psql(), these parameters go over TCP, so they log in with the admin password.
db::ConnectionParams ScratchCluster::params(const QString &database) const
{
    const TestServer &s = TestServer::get();
    db::ConnectionParams p;
    p.database = database;
    p.server = QStringLiteral("127.0.0.1");
    p.port = m_port;
    p.login = s.admin;
    p.password = s.adminPassword;
    return p;
}

} // namespace testing
