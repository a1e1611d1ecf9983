#pragma once
// A cluster of a test's own, made by scripts/pg.sh in a temporary folder on a free port below
// 32768, for tests that change a server's settings or need a second server; stopped and removed
// with the object. Its superuser is the shared cluster's (tabel_admin).

#include "db/connection.h"

#include <QString>
#include <QTemporaryDir>

namespace testing {

class ScratchCluster
{
public:
    // A new cluster, or a streaming standby of the shared test cluster (pg_basebackup -R:
    // every database it holds, replayed as the shared one writes).
    enum class Kind { New, StandbyOfShared };
    // Starts the cluster, taking the first free port from `fromPort` up; ok() says whether it
    // runs, error() why not.
    explicit ScratchCluster(int fromPort, Kind kind = Kind::New);
    ~ScratchCluster();
    ScratchCluster(const ScratchCluster &) = delete;
    ScratchCluster &operator=(const ScratchCluster &) = delete;

    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    QString dir() const { return m_data; } // the data folder, also the socket's
    int port() const { return m_port; }
    // The server stopped (fast shutdown) and started again on its port; true when done.
    bool stop();
    bool start();
    // A file of the data folder, owned by the server's user (PostgreSQL refuses a key file of
    // another owner).
    bool writeFile(const QString &name, const QByteArray &content) const;

    // psql as the superuser over the socket: standard output, trimmed; on failure ok is false
    // and the output is psql's error.
    QString psql(const QString &database, const QStringList &args, bool *ok = nullptr) const;
    // A database of the shared test cluster copied here under its own name (its logins must
    // exist here first: roles.sql); an error text, empty when done.
    QString copyDatabase(const QString &name) const;
    // SQL as the superuser, then the configuration reloaded (ALTER SYSTEM, pg_hba.conf).
    bool reload() const;
    // Connection parameters over TCP (127.0.0.1) as the superuser.
    db::ConnectionParams params(const QString &database) const;

private:
    bool makeStandby();

    QTemporaryDir m_tmp;
    QString m_script;
    QString m_data;
    int m_port = 0;
    QString m_error;
};

} // namespace testing
