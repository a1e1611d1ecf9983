#pragma once
// Test databases: each writing test gets its own database cloned from the template that
// ./test.sh loaded (schema only) or from the demo database, on the throwaway cluster.

#include "db/connection.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <utility>

namespace testing {

struct TestServer
{
    QString host; // TABEL_TEST_HOST
    int port = 0; // TABEL_TEST_PORT (TABEL_TEST_RESTART_PORT for a test that restarts it)
    QString admin; // TABEL_TEST_ADMIN
    QString adminPassword;
    QString templateDb; // TABEL_TEST_TEMPLATE: the schema with no rows
    QString demoDb; // TABEL_TEST_DEMO: the schema with the demo plant
    QString pgctl; // TABEL_TEST_PGCTL: scripts/pg.sh
    QString dataDir; // TABEL_TEST_SOCKET (TABEL_TEST_RESTART_SOCKET): the cluster's folder
    static const TestServer &get(); // QFAIL-style abort with a clear text when unset
};

// A fresh database cloned from a template; dropped when the object goes away.
class TestDatabase
{
public:
    enum class From { Schema, Demo };
    explicit TestDatabase(From from = From::Schema);
    ~TestDatabase();
    QString name() const { return m_name; }
    // Connection string for a login of the cluster (default: the admin).
    QString connectionString(const QString &login = QString(),
                             const QString &password = QString()) const;
    db::ConnectionParams params(const QString &login = QString(),
                                const QString &password = QString()) const;
    // Runs SQL as the admin on this database (setup of fixtures), throws DbError.
    void exec(const QString &sql) const;
    // First column of the first row as text ("" when no row), as the admin, on a session kept
    // for the database's life (opened again when the server dropped it).
    QString scalar(const QString &sql) const;
    // An open connection as a demo login with its demo password (the admin when empty); throws
    // DbError.
    std::unique_ptr<db::Connection> connectAs(const QString &login) const;
    // psql on this database as a login (the admin when empty, a demo login with its demo
    // password), with `args` after the connection's, `input` on its standard input and
    // `environment` ("PGTZ=...") added to its own: its exit code and its error text.
    std::pair<int, QString> psql(const QString &login, const QStringList &args,
                                 const QByteArray &input = QByteArray(),
                                 const QStringList &environment = QStringList()) const;

private:
    QString m_name;
    mutable std::unique_ptr<db::Connection> m_admin;
    mutable std::mutex m_adminMutex;
};

// The demo's password of a login: its name, the stored account's own for wvk.
QString demoPassword(const QString &login);
// First column of the first row as text ("" when no row), on a connection; throws DbError.
QString scalarOn(db::Connection &c, const QString &sql);

// Lets the postgres user, who runs a cluster when the tests run as root, reach a folder of the
// test's where it makes one.
void openToServer(const QString &folder);

// Restarts the cluster's server (fast shutdown), waiting until it accepts connections again.
void restartServer();
// Stops the cluster's server (fast shutdown) until startServer(), which waits until it accepts
// connections again: a server that stays away for a while.
void stopServer();
void startServer();

} // namespace testing
