#pragma once
// The one database connection of the program: ODBC through unixODBC to psqlODBC.

#include <QList>
#include <QString>
#include <memory>

namespace db {

// Options every connection string ends with (after a ";").
extern const char *const kDriverOptions;
// libpq's options of a list of servers, after the list in pqopt.
extern const char *const kListOptions;
// libpq's options of every session, last in pqopt.
extern const char *const kSessionOptions;

// One server of a list: its host and port.
struct ServerAddress
{
    QString host;
    int port = 5432;
    bool operator==(const ServerAddress &) const = default;
};

struct ConnectionParams
{
    QString driver = QStringLiteral("PostgreSQL UNICODE");
    QString database;
    // The one server, or the first of a list.
    QString server;
    int port = 5432;
    QString login;
    QString password;
    QString options = QString::fromLatin1(kDriverOptions);
    // libpq's sslmode, given to the driver's SSLmode in place of the options' own; empty keeps
    // the options'. sslrootcert travels in "pqopt" (the driver has no attribute of its own).
    QString sslMode;
    QString sslRootCert;
    // A list of two servers or more (a primary and its standbys), tried in order: the
    // connection goes to the one that takes writes. Empty for one server.
    QList<ServerAddress> servers;

    // One server, or the list (two or more): `server` and `port` name the first.
    void setServers(const QList<ServerAddress> &list);
};

// Builds "DRIVER={..};DATABASE=..;SERVER=..;PORT=..;UID=..;PWD=..;<options>".
// A value holding ';', '{', '}', '=' or leading/trailing blanks can never add options of its own:
// PWD is put in braces with '}' doubled (also when it holds '%', which the driver would decode);
// the driver keeps braces of UID, DATABASE and SERVER as part of the value, so such a value is
// left out there and passed as "pqopt={user='..'}" (libpq quoting) before the options.
// A list of servers leaves SERVER and PORT empty (the driver would clip a list of ports) and goes
// in pqopt as libpq's lists "host='h1,h2' port='p1,p2'" with target_session_attrs='read-write',
// and with time limits that find a dead server in seconds (see kListOptions). pqopt ends with
// kSessionOptions.
QString buildConnectionString(const ConnectionParams &p);
// Quotes one value of a connection string by the ODBC rules above (unchanged when safe).
QString quoteOdbcValue(const QString &value);

class Statement;

class Connection
{
public:
    Connection();
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // Throws DbError with the driver's text when the server refuses or cannot be reached.
    void open(const QString &connectionString);
    void close();
    bool isOpen() const;
    QString connectionString() const { return m_connectionString; }

    // Transactions (autocommit otherwise); db::Transaction is the way to run one.
    void beginTransaction();
    void commit();
    void rollback() noexcept;
    bool inTransaction() const { return m_inTransaction; }

    // Used by Dataset and Command: the live ODBC connection handle. When an earlier statement
    // found the connection lost, this reconnects first (outside a transaction); a statement that
    // failed is never repeated by the layer.
    void *handle();
    // Called by statements when an error says the connection is gone.
    void markLost();
    bool lost() const { return m_lost; }

private:
    void connectNow();
    void disconnectNow();

    void *m_env = nullptr;
    void *m_dbc = nullptr;
    QString m_connectionString;
    bool m_open = false;
    bool m_lost = false;
    bool m_inTransaction = false;
};

} // namespace db
