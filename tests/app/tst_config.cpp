// tabel.conf: written with its defaults at first start for its owner alone (it holds a
// password), an older file readable by others made private, and the switch that shows the
// hidden commands read from the file or from the environment.

#include "core/config.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

// Every permission bit outside the owner's; a file counts as private when its permissions masked
// with this give no bits.
constexpr QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup
    | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther
    | QFileDevice::ExeOther;

// The environment variable set for one test and taken away afterwards.
struct Environment
{
    // A null value unsets the variable, while an empty but non-null one sets it to empty, which
    // the data rows expect to turn the switch off.
    explicit Environment(const QString &value)
    {
        if (value.isNull())
            qunsetenv(kName);
        else
            qputenv(kName, value.toUtf8());
    }
    // Removing the variable here keeps one data row's value from reaching the next; init unsets it
    // as well before each test.
    ~Environment() { qunsetenv(kName); }
    static constexpr const char *kName = "TABEL_SHOW_HIDDEN_COMMANDS";
};

} // namespace

class TestConfig : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void firstStartWritesPrivateDefaults();
    void olderFileMadePrivate();
    void showHiddenCommands_data();
    void showHiddenCommands();
    void connectionKeys_data();
    void connectionKeys();
    void servers_data();
    void servers();

private:
    // A fresh temporary folder for each test function, replaced in init; the old one is removed
    // when the unique_ptr lets it go, so no test sees another's tabel.conf.
    std::unique_ptr<QTemporaryDir> m_home;
};

void TestConfig::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    // The tests rely on AppConfig::filePath() lying under this folder:
    // firstStartWritesPrivateDefaults checks that the file does not exist yet.
    qputenv("XDG_CONFIG_HOME", m_home->path().toUtf8());
    // The switch is read from the environment too, so a value left in the shell that runs the
    // tests would change what load() returns.
    qunsetenv(Environment::kName);
}

// The first load must create the file with no group or other bits, still readable by its owner,
// and with the default keys written as plain INI text.
void TestConfig::firstStartWritesPrivateDefaults()
{
    const QString path = AppConfig::filePath();
    QVERIFY(!QFile::exists(path));
    const AppConfig c = AppConfig::load();
    QVERIFY(QFile::exists(path));
    QCOMPARE(QFile::permissions(path) & kOthers, QFileDevice::Permissions());
    QVERIFY(QFile::permissions(path) & QFileDevice::ReadOwner);
    QVERIFY(!c.showHiddenCommands);
    QVERIFY(!c.keepJournalDate);

    QSettings s(path, QSettings::IniFormat);
    QCOMPARE(s.value(QStringLiteral("login")).toString(), QStringLiteral("wvk"));
    QCOMPARE(s.value(QStringLiteral("password")).toString(), QStringLiteral("wuvbzad"));
    QCOMPARE(s.value(QStringLiteral("show_hidden_commands")).toString(), QStringLiteral("false"));
    QCOMPARE(s.value(QStringLiteral("keep_journal_date")).toString(), QStringLiteral("false"));
}

// A hand-written file readable by group and others must still be parsed, and loading must then
// strip those bits.
void TestConfig::olderFileMadePrivate()
{
    const QString path = AppConfig::filePath();
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Bare key=value lines with no section, read as top-level keys.
        f.write("server=db.example\nport=5544\ndatabase=plant\nlogin=wvk\npassword=secret\n");
    }
    QVERIFY(QFile::setPermissions(path,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                      | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    const AppConfig c = AppConfig::load();
    QCOMPARE(c.server, QStringLiteral("db.example"));
    QCOMPARE(c.port, 5544);
    QCOMPARE(c.password, QStringLiteral("secret"));
    QCOMPARE(QFile::permissions(path) & kOthers, QFileDevice::Permissions());
}

// A null QString stands for an absent key or an unset variable, an empty one for a variable that
// is set but empty. In every row where the variable is set it decides over the file: file "false"
// with "1" gives true, file "true" with "" gives false.
void TestConfig::showHiddenCommands_data()
{
    QTest::addColumn<QString>("inFile"); // null: the key absent
    QTest::addColumn<QString>("environment"); // null: not set
    QTest::addColumn<bool>("shown");
    const QString none;
    QTest::newRow("absent") << none << none << false;
    QTest::newRow("false") << "false" << none << false;
    QTest::newRow("true") << "true" << none << true;
    QTest::newRow("1") << "1" << none << true;
    QTest::newRow("0") << "0" << none << false;
    // Blanks and case are ignored, so " Yes " counts as on, while a word outside the accepted ones
    // counts as off.
    QTest::newRow("Yes, blanks") << " Yes " << none << true;
    QTest::newRow("something else") << "да" << none << false;
    QTest::newRow("environment on over the file") << "false"
                                                  << "1" << true;
    QTest::newRow("environment on, key absent") << none << "true" << true;
    QTest::newRow("environment off over the file") << "true"
                                                   << "0" << false;
    QTest::newRow("environment empty turns it off") << "true"
                                                    << "" << false;
}

void TestConfig::showHiddenCommands()
{
    QFETCH(QString, inFile);
    QFETCH(QString, environment);
    QFETCH(bool, shown);
    {
        // The QSettings object is scoped so that it writes the file when destroyed, before load()
        // reads it.
        QSettings s(AppConfig::filePath(), QSettings::IniFormat);
        // A server line is always written, so the file has content even in the row without the
        // switch.
        s.setValue(QStringLiteral("server"), QStringLiteral("db.example"));
        if (!inFile.isNull())
            s.setValue(QStringLiteral("show_hidden_commands"), inFile);
    }
    // Set after the file is written and kept until the row ends, so load() sees it.
    const Environment env(environment);
    QCOMPARE(AppConfig::load().showHiddenCommands, shown);
}

void TestConfig::connectionKeys_data()
{
    // The mode is trimmed and lower-cased, so " Verify-Full " becomes verify-full; an unknown mode
    // is kept as written but gives a problem that names the allowed values.
    QTest::addColumn<QString>("sslmode"); // null: the key absent
    QTest::addColumn<QString>("sslrootcert"); // "CA": a file that exists
    QTest::addColumn<QString>("reportServer");
    QTest::addColumn<QString>("mode"); // as taken
    QTest::addColumn<QString>("server"); // report server as taken
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("problem"); // part of the text; empty: none
    const QString none;
    QTest::newRow("absent") << none << none << none << ""
                            << "" << 0 << "";
    QTest::newRow("require") << "require" << none << none << "require"
                             << "" << 0 << "";
    QTest::newRow("verify-full, upper case, blanks, authority") << " Verify-Full "
                                                                << "CA" << none << "verify-full"
                                                                << "" << 0 << "";
    QTest::newRow("unknown mode")
        << "required" << none << none << "required"
        << "" << 0
        << "sslmode = «required»: допустимы значения disable, allow, prefer, require, "
           "verify-ca, verify-full.";
    QTest::newRow("authority missing")
        << "verify-full"
        << "/nonexistent/root.crt" << none << "verify-full"
        << "" << 0 << "sslrootcert = «/nonexistent/root.crt»: такого файла нет или он не читается.";
    QTest::newRow("report server") << none << none << "standby.plant.local"
                                   << ""
                                   << "standby.plant.local" << 0 << "";
    QTest::newRow("report server and port") << none << none << "10.0.0.7:5433"
                                            << ""
                                            << "10.0.0.7" << 5433 << "";
    QTest::newRow("report server, port out of range")
        << none << none << "10.0.0.7:70000"
        << ""
        << "" << 0 << "report_server = «10.0.0.7:70000»: нужен адрес сервера";
    QTest::newRow("report server, port not a number")
        << none << none << "10.0.0.7:x"
        << ""
        << "" << 0 << "report_server = «10.0.0.7:x»: нужен адрес сервера";
}

void TestConfig::connectionKeys()
{
    QFETCH(QString, sslmode);
    QFETCH(QString, sslrootcert);
    QFETCH(QString, reportServer);
    QFETCH(QString, mode);
    QFETCH(QString, server);
    QFETCH(int, port);
    QFETCH(QString, problem);
    // The file only has to exist and be readable; its single header line is not a valid
    // certificate, and the rows do not need one.
    const QString authority = m_home->filePath(QStringLiteral("root.crt"));
    {
        QFile f(authority);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("-----BEGIN CERTIFICATE-----\n");
    }
    {
        QSettings s(AppConfig::filePath(), QSettings::IniFormat);
        s.setValue(QStringLiteral("server"), QStringLiteral("db.example"));
        if (!sslmode.isNull())
            s.setValue(QStringLiteral("sslmode"), sslmode);
        if (!sslrootcert.isNull())
            s.setValue(QStringLiteral("sslrootcert"),
                       sslrootcert == QLatin1String("CA") ? authority : sslrootcert);
        if (!reportServer.isNull())
            s.setValue(QStringLiteral("report_server"), reportServer);
    }
    const AppConfig c = AppConfig::load();
    QCOMPARE(c.sslMode, mode);
    // The path is compared only in the CA row; the missing-file row checks just the problem text.
    if (sslrootcert == QLatin1String("CA"))
        QCOMPARE(c.sslRootCert, authority);
    QCOMPARE(c.reportServer, server);
    QCOMPARE(c.reportPort, port);
    // With no expected problem, load() must leave problem empty; otherwise the text must name the
    // file and the setting and say that the program will not connect.
    if (problem.isEmpty()) {
        QCOMPARE(c.problem, QString());
    } else {
        // Which file, which setting and why, and that the program will not connect.
        QVERIFY2(c.problem.contains(AppConfig::filePath()), qPrintable(c.problem));
        QVERIFY2(c.problem.contains(problem), qPrintable(c.problem));
        QVERIFY2(c.problem.contains(QStringLiteral("не подключается")), qPrintable(c.problem));
    }
}

using Servers = QList<db::ServerAddress>;

void TestConfig::servers_data()
{
    // The file's port is the default for list entries without their own, so db-b takes 5544. An
    // argument replaces the file's list entirely; its entries without a port take 5432, not the
    // file's port, and a trailing comma adds no entry.
    QTest::addColumn<QString>("fileLines"); // server and port lines of tabel.conf
    QTest::addColumn<QString>("argument"); // the first argument; none: no arguments
    QTest::addColumn<Servers>("servers");
    const QString none;
    QTest::newRow("file, one server") << "server=db.example\nport=5544\n"
                                      << none << Servers {{"db.example", 5544}};
    QTest::newRow("file, list") << "server=db-a:5433,db-b\nport=5544\n"
                                << none << Servers {{"db-a", 5433}, {"db-b", 5544}};
    // Quoted and unquoted lists are both accepted; blanks around entries are dropped, and a
    // bracketed IPv6 address loses its brackets and keeps its port.
    QTest::newRow("file, quoted list, blanks")
        << "server=\"db-a:5433 , [fe80::1]:5434\"\n"
        << none << Servers {{"db-a", 5433}, {"fe80::1", 5434}};
    QTest::newRow("argument, one server") << "server=db.example\nport=5544\n"
                                          << "10.0.0.7:6000" << Servers {{"10.0.0.7", 6000}};
    QTest::newRow("argument, host alone") << "server=db.example\nport=5544\n"
                                          << "10.0.0.7" << Servers {{"10.0.0.7", 5432}};
    QTest::newRow("argument, list")
        << "server=db.example\nport=5544\n"
        << "10.0.0.7:6000,10.0.0.8," << Servers {{"10.0.0.7", 6000}, {"10.0.0.8", 5432}};
}

void TestConfig::servers()
{
    QFETCH(QString, fileLines);
    QFETCH(QString, argument);
    QFETCH(Servers, servers);
    {
        QFile f(AppConfig::filePath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(fileLines.toUtf8());
    }
    const AppConfig c = AppConfig::load();
    // The database name follows the server argument, as on a SERVER DB command line.
    QStringList args {QStringLiteral("tabel")};
    if (!argument.isNull())
        args << argument << QStringLiteral("plant");
    // servers() takes the loaded configuration so that it can fall back to the file's list when
    // the arguments name no server.
    QCOMPARE(CommandLine::fromArguments(args).servers(c), servers);
}

// A main without a GUI application, since these tests need no widgets.
QTEST_GUILESS_MAIN(TestConfig)
#include "tst_config.moc"
