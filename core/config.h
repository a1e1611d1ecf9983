#pragma once
// Where the program connects before login: the server, port, database and stored account.
// Kept in tabel.conf in the per-user config folder, written with the defaults on first start.

#include "db/connection.h"

#include <QString>
#include <QStringList>

struct AppConfig
{
    // One server's host, or a list "host1:port1,host2:port2" (a primary and its standbys) whose
    // servers without a port take `port`.
    QString server = QStringLiteral("erp-db.plant.local");
    int port = 5432;
    QString database = QStringLiteral("norvik_erp_dev");
    QString login = QStringLiteral("wvk");
    QString password = QStringLiteral("wuvbzad");
    // Shows the journal's commands that the delivered layout hides (key show_hidden_commands);
    // the environment variable TABEL_SHOW_HIDDEN_COMMANDS, when set, overrides the file.
    bool showHiddenCommands = false;
    // The password field's initial text logs in as the stored account; `access_code=false`
    // makes it an ordinary password.
    bool accessCode = true;
    // Every return to the journal from another window puts it back on today's date; on, the
    // journal keeps the date (and shift) the clerk chose (key keep_journal_date).
    bool keepJournalDate = false;
    // Encryption of the road to the server (keys sslmode, sslrootcert): one of libpq's modes
    // (disable, allow, prefer, require, verify-ca, verify-full); empty keeps the driver's
    // "allow" of every earlier version. sslrootcert is the file of the authority that signed
    // the server's certificate, for verify-ca and verify-full.
    QString sslMode;
    QString sslRootCert;
    // The summaries, the timesheet print and the report windows read from this server when it
    // is set (key report_server, "host" or "host:port"; without a port, the main one's).
    QString reportServer;
    int reportPort = 0; // 0: the main connection's port
    // A setting the program cannot take, said in Russian; empty when all are right. The program
    // shows it and does not connect: a wrong sslmode must not quietly travel unencrypted.
    QString problem;

    static QString filePath();
    // Writes the defaults when the file is missing. The file holds a password, so it is kept
    // readable and writable by its owner alone.
    static AppConfig load();
};

// The command line: argument 1 the server (optionally "host:port") or a list of them,
// "host1:port1,host2:port2", argument 2 the database.
struct CommandLine
{
    QString arg1; // as passed, "" when absent
    QString arg2;
    bool useArguments() const { return !arg1.isEmpty() && !arg2.isEmpty(); }
    static CommandLine fromArguments(const QStringList &args); // args[0] is the program

    // Server, port and database for a connection: the arguments when both are given,
    // otherwise the configured defaults.
    QString server(const AppConfig &c) const;
    int port(const AppConfig &c) const;
    QString database(const AppConfig &c) const;
    // The servers in the order they are tried: one, or the list; never empty.
    QList<db::ServerAddress> servers(const AppConfig &c) const;
    // Where and how a login connects: the database, the servers and the encryption.
    db::ConnectionParams connectionParams(const AppConfig &c, const QString &login,
                                          const QString &password) const;
};

// The servers of a list "host1:port1,host2:port2" (blanks around items ignored; an item
// without a port takes `defaultPort`; "[address]:port" for an IPv6 address).
QList<db::ServerAddress> serverList(const QString &text, int defaultPort);

// A server (or a list of them) and a database as the windows name them: "Сервер: a, БД: b", a
// list "Серверы: a, c; БД: b"; lower case first in the middle of a sentence.
QString serverAndDatabase(const QString &server, const QString &database, bool capital = true);
