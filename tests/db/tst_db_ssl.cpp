// The encrypted road: the connection string asks the driver for libpq's sslmode and hands it
// the certificate authority's file, against a cluster of the test's own whose certificate is
// made on the spot (an authority, and a server certificate for 127.0.0.1 signed by it).

#include "support/scratch_cluster.h"
#include "support/test_db.h"

#include "db/db_error.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using testing::ScratchCluster;

namespace {

const QString kOddName = QStringLiteral("центр O'Neil; {1}.crt");

bool openssl(const QStringList &args, QString *error)
{
    QProcess p;
    p.start(QStringLiteral("openssl"), args);
    const bool ok
        = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!ok)
        *error = QString::fromUtf8(p.readAllStandardError());
    return ok;
}

// A self-signed authority: its key and certificate in `dir` as NAME.key and NAME.crt.
bool makeAuthority(const QString &dir, const QString &name, QString *error)
{
    return openssl({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                    QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                    QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                    QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                    QStringLiteral("/CN=") + name, QStringLiteral("-keyout"),
                    dir + u'/' + name + QStringLiteral(".key"), QStringLiteral("-out"),
                    dir + u'/' + name + QStringLiteral(".crt")},
                   error);
}

} // namespace

class TestDbSsl : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void road_data();
    void road();

private:
    // The server's encryption: off, on, or on and insisted on by pg_hba.conf (hostssl only).
    enum Server { Plain, Encrypted, EncryptedOnly };
    void serve(Server server);

    QTemporaryDir m_files;
    std::unique_ptr<ScratchCluster> m_cluster;
    int m_serving = -1;
    QByteArray m_hba;
};

void TestDbSsl::initTestCase()
{
    QVERIFY(m_files.isValid());
    const QString dir = m_files.path();
    QString error;
    QVERIFY2(makeAuthority(dir, QStringLiteral("authority"), &error), qPrintable(error));
    QVERIFY2(makeAuthority(dir, QStringLiteral("stranger"), &error), qPrintable(error));
    // The server's certificate names 127.0.0.1 (not "localhost"), as verify-full checks.
    QFile ext(dir + QStringLiteral("/server.ext"));
    QVERIFY(ext.open(QIODevice::WriteOnly));
    ext.write("subjectAltName = IP:127.0.0.1\n");
    ext.close();
    QVERIFY2(
        openssl({QStringLiteral("req"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                 QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"),
                 QStringLiteral("-nodes"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                 QStringLiteral("-keyout"), dir + QStringLiteral("/server.key"),
                 QStringLiteral("-out"), dir + QStringLiteral("/server.csr")},
                &error),
        qPrintable(error));
    QVERIFY2(openssl({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                      dir + QStringLiteral("/server.csr"), QStringLiteral("-CA"),
                      dir + QStringLiteral("/authority.crt"), QStringLiteral("-CAkey"),
                      dir + QStringLiteral("/authority.key"), QStringLiteral("-CAcreateserial"),
                      QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-extfile"),
                      dir + QStringLiteral("/server.ext"), QStringLiteral("-out"),
                      dir + QStringLiteral("/server.crt")},
                     &error),
             qPrintable(error));

    // The authority again under a name that needs quoting on its way through the driver.
    QVERIFY(QFile::copy(dir + QStringLiteral("/authority.crt"), dir + u'/' + kOddName));

    m_cluster = std::make_unique<ScratchCluster>(27500);
    QVERIFY2(m_cluster->ok(), qPrintable(m_cluster->error()));
    for (const char *name : {"server.crt", "server.key"}) {
        QFile f(dir + u'/' + QLatin1String(name));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(m_cluster->writeFile(QLatin1String(name), f.readAll()));
    }
    QFile hba(m_cluster->dir() + QStringLiteral("/pg_hba.conf"));
    QVERIFY(hba.open(QIODevice::ReadOnly));
    m_hba = hba.readAll();
    QVERIFY(m_hba.contains("\nhost    all             all             127.0.0.1/32"));
    bool ok = false;
    const QString out = m_cluster->psql(
        QStringLiteral("postgres"),
        {QStringLiteral("-c"), QStringLiteral("alter system set ssl_cert_file = 'server.crt'"),
         QStringLiteral("-c"), QStringLiteral("alter system set ssl_key_file = 'server.key'")},
        &ok);
    QVERIFY2(ok, qPrintable(out));
}

// Sets the server's encryption and waits until a new session has it.
void TestDbSsl::serve(Server server)
{
    if (m_serving == server)
        return;
    QByteArray hba = m_hba;
    if (server == EncryptedOnly)
        hba.replace("\nhost    all             all             127.0.0.1/32",
                    "\nhostssl all             all             127.0.0.1/32");
    QVERIFY(m_cluster->writeFile(QStringLiteral("pg_hba.conf"), hba));
    // A setting that tells the states apart, shown by a session once the reload reached the
    // server (pg_hba.conf is read anew at the same moment).
    const QString state = QStringLiteral("%1s").arg(30 + server);
    bool ok = false;
    const QString out = m_cluster->psql(
        QStringLiteral("postgres"),
        {QStringLiteral("-c"),
         QStringLiteral("alter system set ssl = %1").arg(server == Plain ? "off" : "on"),
         QStringLiteral("-c"),
         QStringLiteral("alter system set authentication_timeout = '%1'").arg(state)},
        &ok);
    QVERIFY2(ok, qPrintable(out));
    QVERIFY(m_cluster->reload());
    QTRY_COMPARE_WITH_TIMEOUT(
        m_cluster->psql(QStringLiteral("postgres"),
                        {QStringLiteral("-c"), QStringLiteral("show authentication_timeout")}),
        state, 10000);
    m_serving = server;
}

void TestDbSsl::road_data()
{
    QTest::addColumn<int>("server");
    QTest::addColumn<QString>("mode"); // empty: as the program connects without the setting
    QTest::addColumn<QString>("authority"); // its file's name, empty for none
    QTest::addColumn<QString>("host");
    // A pattern of the driver's text (libpq's own is Russian under the office's locale), empty
    // when it connects.
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<bool>("encrypted");
    const QString ip = QStringLiteral("127.0.0.1");
    const QString none;
    // Rows grouped by the server's state, which changes between groups only.
    QTest::newRow("no setting, server without encryption")
        << int(Plain) << none << none << ip << none << false;
    QTest::newRow("require, server without encryption")
        << int(Plain) << "require" << none << ip
        << "server does not support SSL|сервер не поддерживает SSL" << false;
    QTest::newRow("require, server encrypted")
        << int(Encrypted) << "require" << none << ip << none << true;
    QTest::newRow("verify-full, the server's authority") << int(Encrypted) << "verify-full"
                                                         << "authority.crt" << ip << none << true;
    QTest::newRow("verify-full, the authority's file named with quote, braces and semicolon")
        << int(Encrypted) << "verify-full" << kOddName << ip << none << true;
    QTest::newRow("verify-full, another authority")
        << int(Encrypted) << "verify-full"
        << "stranger.crt" << ip << "certificate verify failed" << false;
    QTest::newRow("verify-full, a name the certificate lacks")
        << int(Encrypted) << "verify-full"
        << "authority.crt"
        << "localhost"
        << "does not match host name" << false;
    QTest::newRow("verify-ca, a name the certificate lacks") << int(Encrypted) << "verify-ca"
                                                             << "authority.crt"
                                                             << "localhost" << none << true;
    QTest::newRow("no setting, server insists on encryption")
        << int(EncryptedOnly) << none << none << ip << none << true;
    QTest::newRow("disable, server insists on encryption")
        << int(EncryptedOnly) << "disable" << none << ip << "no encryption" << false;
}

void TestDbSsl::road()
{
    QFETCH(int, server);
    QFETCH(QString, mode);
    QFETCH(QString, authority);
    QFETCH(QString, host);
    QFETCH(QString, refusal);
    QFETCH(bool, encrypted);
    serve(Server(server));
    if (QTest::currentTestFailed())
        return;

    db::ConnectionParams p = m_cluster->params(QStringLiteral("postgres"));
    p.server = host;
    p.sslMode = mode;
    if (!authority.isEmpty())
        p.sslRootCert = m_files.filePath(authority);
    const QString cs = db::buildConnectionString(p);
    // One SSLmode, the one asked for: the options' own gives way.
    QCOMPARE(cs.count(QLatin1String("SSLmode=")), 1);
    QVERIFY(cs.contains(QStringLiteral(";SSLmode=%1;").arg(mode.isEmpty() ? "allow" : mode)));
    db::Connection c;
    try {
        c.open(cs);
    } catch (const db::DbError &e) {
        QVERIFY2(!refusal.isEmpty(), qPrintable(e.logText()));
        QVERIFY2(e.logText().contains(QRegularExpression(refusal)), qPrintable(e.logText()));
        QVERIFY(!c.isOpen());
        return;
    }
    QVERIFY2(refusal.isEmpty(), "connected where the road should be refused");
    QCOMPARE(testing::scalarOn(c,
                               QStringLiteral("select ssl::int from pg_stat_ssl where pid = "
                                              "pg_backend_pid()")),
             encrypted ? QStringLiteral("1") : QStringLiteral("0"));
}

QTEST_GUILESS_MAIN(TestDbSsl)
#include "tst_db_ssl.moc"
