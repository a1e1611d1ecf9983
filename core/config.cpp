#include "config.h"

#include "ui/styles.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

QString AppConfig::filePath()
{
    return ui::userConfigDir() + QStringLiteral("/tabel.conf");
}

namespace {

// "1", "true", "yes", "on" (any case) turn a switch on; anything else turns it off.
bool switchedOn(const QString &text)
{
    static const QStringList on {QStringLiteral("1"), QStringLiteral("true"), QStringLiteral("yes"),
                                 QStringLiteral("on")};
    return on.contains(text.trimmed().toLower());
}

// Owner-only, also for a file an older build wrote for everyone. A new file is made empty and
// owner-only first, so the password is never in a file others may read; the settings writer
// keeps the permissions of the file it replaces.
void keepPrivate(const QString &path)
{
    const QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (QFile::exists(path)) {
        QFile::setPermissions(path, owner);
        return;
    }
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly, owner))
        file.close();
}

// The access code stays on only while the line is missing, empty or says so; any other word
// an administrator wrote ("false", "off", "нет") is taken as switching it off.
bool accessCodeOn(const QVariant &value, bool byDefault)
{
    const QString text = value.toString().trimmed();
    return text.isEmpty() ? byDefault : switchedOn(text);
}

// Checks and takes the encryption and report server keys; what is wrong goes to c.problem.
void readConnectionKeys(QSettings &s, AppConfig &c);

} // namespace

AppConfig AppConfig::load()
{
    AppConfig c;
    const QString path = filePath();
    keepPrivate(path);
    {
        QSettings s(path, QSettings::IniFormat);
        if (!s.contains(QStringLiteral("server"))) {
            s.setValue(QStringLiteral("server"), c.server);
            s.setValue(QStringLiteral("port"), c.port);
            s.setValue(QStringLiteral("database"), c.database);
            s.setValue(QStringLiteral("login"), c.login);
            s.setValue(QStringLiteral("password"), c.password);
            s.setValue(QStringLiteral("show_hidden_commands"), c.showHiddenCommands);
            s.setValue(QStringLiteral("access_code"), c.accessCode);
            s.setValue(QStringLiteral("keep_journal_date"), c.keepJournalDate);
        } else {
            // A list written without quotes reads as several values.
            c.server = s.value(QStringLiteral("server"), c.server).toStringList().join(u',');
            c.port = s.value(QStringLiteral("port"), c.port).toInt();
            c.database = s.value(QStringLiteral("database"), c.database).toString();
            c.login = s.value(QStringLiteral("login"), c.login).toString();
            c.password = s.value(QStringLiteral("password"), c.password).toString();
            c.showHiddenCommands
                = switchedOn(s.value(QStringLiteral("show_hidden_commands")).toString());
            c.accessCode = accessCodeOn(s.value(QStringLiteral("access_code")), c.accessCode);
            c.keepJournalDate = switchedOn(s.value(QStringLiteral("keep_journal_date")).toString());
            readConnectionKeys(s, c);
        }
        s.sync();
    }
    keepPrivate(path);
    if (qEnvironmentVariableIsSet("TABEL_SHOW_HIDDEN_COMMANDS"))
        c.showHiddenCommands = switchedOn(qEnvironmentVariable("TABEL_SHOW_HIDDEN_COMMANDS"));
    return c;
}

CommandLine CommandLine::fromArguments(const QStringList &args)
{
    CommandLine cl;
    if (args.size() > 1)
        cl.arg1 = args.at(1);
    if (args.size() > 2)
        cl.arg2 = args.at(2);
    return cl;
}

// "host:port" names a server on another port than the default one.
static const QRegularExpression hostPort(QStringLiteral("^(.+):(\\d{1,5})$"));

QString CommandLine::server(const AppConfig &c) const
{
    if (!useArguments())
        return c.server;
    const auto m = hostPort.match(arg1);
    return m.hasMatch() ? m.captured(1) : arg1;
}

int CommandLine::port(const AppConfig &c) const
{
    if (!useArguments())
        return c.port;
    const auto m = hostPort.match(arg1);
    return m.hasMatch() ? m.captured(2).toInt() : 5432;
}

QString CommandLine::database(const AppConfig &c) const
{
    return useArguments() ? arg2 : c.database;
}

namespace {

void readConnectionKeys(QSettings &s, AppConfig &c)
{
    const auto text
        = [&s](const char *key) { return s.value(QLatin1String(key)).toString().trimmed(); };
    static const QStringList modes {QStringLiteral("disable"),   QStringLiteral("allow"),
                                    QStringLiteral("prefer"),    QStringLiteral("require"),
                                    QStringLiteral("verify-ca"), QStringLiteral("verify-full")};
    QStringList problems;
    c.sslMode = text("sslmode").toLower();
    if (!c.sslMode.isEmpty() && !modes.contains(c.sslMode))
        problems << QStringLiteral("sslmode = «%1»: допустимы значения %2.")
                        .arg(text("sslmode"), modes.join(QStringLiteral(", ")));
    c.sslRootCert = text("sslrootcert");
    if (!c.sslRootCert.isEmpty() && !QFileInfo(c.sslRootCert).isReadable())
        problems << QStringLiteral("sslrootcert = «%1»: такого файла нет или он не читается.")
                        .arg(c.sslRootCert);
    const QString report = text("report_server");
    const auto m = hostPort.match(report);
    const int port = m.hasMatch() ? m.captured(2).toInt() : 0;
    if (report.isEmpty()) {
        c.reportServer.clear();
    } else if (m.hasMatch() ? port < 1 || port > 65535 : report.contains(u':')) {
        problems << QStringLiteral("report_server = «%1»: нужен адрес сервера или "
                                   "«адрес:порт» с портом от 1 до 65535.")
                        .arg(report);
    } else {
        c.reportServer = m.hasMatch() ? m.captured(1) : report;
        c.reportPort = port;
    }
    if (!problems.isEmpty())
        c.problem = QStringLiteral("Неверная настройка в файле %1:\n%2\nПрограмма не "
                                   "подключается к базе данных, пока настройка не исправлена.")
                        .arg(AppConfig::filePath(), problems.join(u'\n'));
}

} // namespace

QList<db::ServerAddress> serverList(const QString &text, int defaultPort)
{
    static const QRegularExpression item(
        QStringLiteral("^(?:\\[([^\\]]+)\\]|([^:\\[\\]]+))(?::(\\d{1,5}))?$"));
    QList<db::ServerAddress> list;
    for (const QString &part : text.split(u',', Qt::SkipEmptyParts)) {
        const QString trimmed = part.trimmed();
        if (trimmed.isEmpty())
            continue;
        const auto m = item.match(trimmed);
        if (!m.hasMatch()) {
            // Not ours to judge (an IPv6 address without brackets): libpq says what it makes of it.
            list.append({trimmed, defaultPort});
            continue;
        }
        const QString host = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
        list.append({host, m.captured(3).isEmpty() ? defaultPort : m.captured(3).toInt()});
    }
    return list;
}

QList<db::ServerAddress> CommandLine::servers(const AppConfig &c) const
{
    // One server is taken as it always was; only a list is split.
    const QString text = useArguments() ? arg1 : c.server;
    if (text.contains(u',')) {
        const QList<db::ServerAddress> list = serverList(text, useArguments() ? 5432 : c.port);
        if (!list.isEmpty())
            return list;
    }
    return {{server(c), port(c)}};
}

db::ConnectionParams CommandLine::connectionParams(const AppConfig &c, const QString &login,
                                                   const QString &password) const
{
    db::ConnectionParams p;
    p.database = database(c);
    p.setServers(servers(c));
    p.login = login;
    p.password = password;
    p.sslMode = c.sslMode;
    p.sslRootCert = c.sslRootCert;
    return p;
}

QString serverAndDatabase(const QString &server, const QString &database, bool capital)
{
    if (!server.contains(u',')) {
        return (capital ? QStringLiteral("Сервер: %1, БД: %2")
                        : QStringLiteral("сервер: %1, БД: %2"))
            .arg(server, database);
    }
    QStringList items;
    for (const QString &part : server.split(u',', Qt::SkipEmptyParts))
        items << part.trimmed();
    return (capital ? QStringLiteral("Серверы: %1; БД: %2") : QStringLiteral("серверы: %1; БД: %2"))
        .arg(items.join(QStringLiteral(", ")), database);
}
