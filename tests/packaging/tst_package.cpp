// The Debian package: built with CPack from this build tree, then read back with dpkg-deb as
// an administrator's apt would see it.

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

namespace {

// Runs a tool; its standard output, or a test failure with what it said.
QString run(const QString &program, const QStringList &args, bool *ok)
{
    // The tool is waited on synchronously; ok is true only when it finishes within 300000 ms (five
    // minutes), exits normally and returns code 0, so a crash, a hang past that time or a nonzero
    // code all count as failure.
    QProcess p;
    p.start(program, args);
    *ok = p.waitForFinished(300000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    // On failure both streams go to the warning so the test log shows the tool's own words; the
    // caller still has to check *ok and fail the test itself.
    if (!*ok)
        qWarning().noquote() << program << args.join(u' ')
                             << "failed:" << QString::fromLocal8Bit(p.readAllStandardError())
                             << QString::fromLocal8Bit(p.readAllStandardOutput());
    // On failure the warning has already drained standard output, so the text returned then is
    // empty; callers use it only after checking ok.
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

// Builds the package once in initTestCase and keeps three views of it for the other slots: the
// .deb's path, its dpkg-deb -c listing and its unpacked tree; every other slot relies on these
// being filled first.
class TestPackage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void control();
    void depends_data();
    void depends();
    void contents_data();
    void contents();
    void desktopEntry();
    void icons();
    void schemaFiles_data();
    void schemaFiles();
    void upgradeFindsItsFiles();

private:
    // Reads one control field with dpkg-deb -f; the result is empty both when the field is absent
    // and when the tool fails, so callers cannot tell the two apart.
    QString field(const QString &name);
    // The listing's line of a path: its mode (1) and size (2).
    QRegularExpressionMatch listed(const QString &path) const;

    // Owns the output folder; the .deb, and the unpacked root under it, are removed with it when
    // the test object goes.
    QTemporaryDir m_out;
    QString m_deb;
    // The whole dpkg-deb -c output, one line per entry, matched by listed() and scanned line by
    // line in contents().
    QString m_listing;
    QString m_root; // the package unpacked
};

// Runs once before every other slot, and if it fails Qt Test skips them, since none of them has a
// package to read.
void TestPackage::initTestCase()
{
    QVERIFY(m_out.isValid());
    bool ok = false;
    run(QStringLiteral("cpack"),
        {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
         QStringLiteral(TABEL_BUILD_DIR "/CPackConfig.cmake"), QStringLiteral("-B"), m_out.path()},
        &ok);
    QVERIFY(ok);
    // The folder is new, so exactly one tabel_*.deb must come out of this cpack run; zero or two
    // fail here.
    const QStringList debs = QDir(m_out.path()).entryList({QStringLiteral("tabel_*.deb")});
    QCOMPARE(debs.size(), 1);
    m_deb = m_out.filePath(debs.constFirst());
    // The name must be tabel_<version>_<architecture>.deb, the version only digits and dots, for
    // example tabel_1.2.0_amd64.deb.
    QVERIFY2(QRegularExpression(QStringLiteral("^tabel_[0-9.]+_[a-z0-9]+\\.deb$"))
                 .match(debs.constFirst())
                 .hasMatch(),
             qPrintable(debs.constFirst()));
    m_listing = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-c"), m_deb}, &ok);
    QVERIFY(ok);
    // Unpacked into a root subfolder so desktopEntry, icons, schemaFiles and upgradeFindsItsFiles
    // read real files rather than only the listing.
    m_root = m_out.filePath(QStringLiteral("root"));
    run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), m_deb, m_root}, &ok);
    QVERIFY(ok);
}

QString TestPackage::field(const QString &name)
{
    bool ok = false;
    const QString value = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), m_deb, name}, &ok);
    return ok ? value.trimmed() : QString();
}

QRegularExpressionMatch TestPackage::listed(const QString &path) const
{
    // "-rwxr-xr-x root/root  123 2026-12-10 13:50 ./usr/bin/tabel"
    const QRegularExpression line(QStringLiteral("^(\\S+)\\s+root/root\\s+(\\d+)\\s.*\\s%1$")
                                      .arg(QRegularExpression::escape(path)),
                                  QRegularExpression::MultilineOption);
    return line.match(m_listing);
}

void TestPackage::control()
{
    QCOMPARE(field(QStringLiteral("Package")), QStringLiteral("tabel"));
    bool ok = false;
    const QString arch
        = run(QStringLiteral("dpkg"), {QStringLiteral("--print-architecture")}, &ok).trimmed();
    QVERIFY(ok);
    // The package's Architecture must equal the dpkg architecture of the machine running the test.
    QCOMPARE(field(QStringLiteral("Architecture")), arch);
    QVERIFY(!field(QStringLiteral("Version")).isEmpty());
    QVERIFY(!field(QStringLiteral("Maintainer")).isEmpty());
    QVERIFY(field(QStringLiteral("Description")).startsWith(QStringLiteral("Табель")));
}

void TestPackage::depends_data()
{
    QTest::addColumn<QString>("package");
    // What the program loads: Qt's windows and printing, the platform plugin, Qt's Russian
    // texts, the ODBC manager and the PostgreSQL driver, the spreadsheet library, the font.
    for (const char *p :
         {"libqt6widgets6", "libqt6printsupport6", "qt6-qpa-plugins", "qt6-translations-l10n",
          "unixodbc", "odbc-postgresql", "libxlsxwriter4", "fonts-liberation"})
        QTest::newRow(p) << QString::fromLatin1(p);
}

void TestPackage::depends()
{
    QFETCH(QString, package);
    QStringList names;
    // Splitting on both ',' and '|' makes each alternative of an "a | b" group count on its own; a
    // trailing version in parentheses and a ":arch" qualifier are cut off, leaving the bare name.
    const QStringList alternatives
        = field(QStringLiteral("Depends")).split(QRegularExpression(QStringLiteral("[,|]")));
    for (const QString &dep : alternatives)
        names << dep.trimmed().section(u' ', 0, 0).section(u':', 0, 0);
    QVERIFY2(names.contains(package), qPrintable(names.join(QStringLiteral(", "))));
    // Each exists under that name in this Debian release: apt knows it, or it is installed.
    bool known = false;
    // apt-cache show fails for a name apt does not know; dpkg-query -W is tried second, so an
    // installed package absent from apt's lists still passes.
    run(QStringLiteral("apt-cache"),
        {QStringLiteral("show"), QStringLiteral("--no-all-versions"), package}, &known);
    if (!known)
        run(QStringLiteral("dpkg-query"), {QStringLiteral("-W"), package}, &known);
    QVERIFY2(known, qPrintable(package));
}

void TestPackage::contents_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("mode");
    QTest::newRow("program") << "./usr/bin/tabel"
                             << "-rwxr-xr-x";
    QTest::newRow("desktop entry") << "./usr/share/applications/tabel.desktop"
                                   << "-rw-r--r--";
    QTest::newRow("scalable icon") << "./usr/share/icons/hicolor/scalable/apps/tabel.svg"
                                   << "-rw-r--r--";
    QTest::newRow("48 px icon") << "./usr/share/icons/hicolor/48x48/apps/tabel.png"
                                << "-rw-r--r--";
    QTest::newRow("128 px icon") << "./usr/share/icons/hicolor/128x128/apps/tabel.png"
                                 << "-rw-r--r--";
}

void TestPackage::contents()
{
    QFETCH(QString, path);
    QFETCH(QString, mode);
    const auto m = listed(path);
    QVERIFY2(m.hasMatch(), qPrintable(m_listing));
    QCOMPARE(m.captured(1), mode);
    QVERIFY(m.captured(2).toLongLong() > 0);
    // Nothing but the program's own files: no build tree, tests or headers.
    for (const QString &entry : m_listing.split(u'\n', Qt::SkipEmptyParts)) {
        const QString name = entry.section(u' ', -1);
        QVERIFY2(name == QLatin1String("./") || name.startsWith(QLatin1String("./usr/bin/"))
                     || name.startsWith(QLatin1String("./usr/share/"))
                     || name == QLatin1String("./usr/"),
                 qPrintable(entry));
        QVERIFY2(!name.contains(QLatin1String("tst_")) && !name.endsWith(QLatin1String(".h"))
                     && !name.endsWith(QLatin1String(".a")),
                 qPrintable(entry));
    }
}

void TestPackage::desktopEntry()
{
    QFile file(m_root + QStringLiteral("/usr/share/applications/tabel.desktop"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QHash<QString, QString> keys;
    // Empty lines are dropped; each later line splits at its first '=', so a value containing '='
    // stays whole, and a repeated key keeps its last value.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.constFirst(), QStringLiteral("[Desktop Entry]"));
    for (const QString &l : lines.mid(1))
        keys.insert(l.section(u'=', 0, 0), l.section(u'=', 1));
    QCOMPARE(keys.value(QStringLiteral("Type")), QStringLiteral("Application"));
    QCOMPARE(keys.value(QStringLiteral("Name")), QStringLiteral("Табель"));
    QVERIFY(keys.value(QStringLiteral("Comment")).contains(QStringLiteral("табель")));
    // The command and the icon name what the package installs.
    QCOMPARE(keys.value(QStringLiteral("Exec")), QStringLiteral("tabel"));
    // Exec is resolved against the unpacked /usr/bin, so the entry must name the program the
    // package installs.
    QVERIFY(QFileInfo(m_root + QStringLiteral("/usr/bin/") + keys.value(QStringLiteral("Exec")))
                .isExecutable());
    QCOMPARE(keys.value(QStringLiteral("Icon")), QStringLiteral("tabel"));
    QCOMPARE(keys.value(QStringLiteral("Terminal")), QStringLiteral("false"));
    // Categories is split on ';' so Office must be a whole entry, not part of another word.
    QVERIFY(
        keys.value(QStringLiteral("Categories")).split(u';').contains(QStringLiteral("Office")));
}

void TestPackage::icons()
{
    const QString icons = m_root + QStringLiteral("/usr/share/icons/hicolor/");
    // The scalable icon is a whole SVG document.
    QFile svg(icons + QStringLiteral("scalable/apps/tabel.svg"));
    QVERIFY(svg.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&svg);
    QVERIFY(xml.readNextStartElement());
    QCOMPARE(xml.name().toString(), QStringLiteral("svg"));
    QCOMPARE(xml.attributes().value(QStringLiteral("viewBox")).toString(),
             QStringLiteral("0 0 128 128"));
    // Reading to the end makes the parser check the whole document, not only its root element; a
    // truncated or malformed file then sets hasError.
    while (!xml.atEnd())
        xml.readNext();
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    // Each PNG is as large as the folder it sits in says.
    for (int size : {48, 128}) {
        // A missing or unreadable PNG gives a null QImage of size 0x0, so the comparison also
        // catches an absent file.
        const QImage png(icons + QStringLiteral("%1x%1/apps/tabel.png").arg(size));
        QCOMPARE(png.size(), QSize(size, size));
    }
}

void TestPackage::schemaFiles_data()
{
    QTest::addColumn<QString>("name");
    // Every SQL file of the source's schema folder: what creates the database and its logins,
    // its rules, rights and history, the upgrade, and the demo plant.
    const QStringList names = QDir(QStringLiteral(TABEL_SOURCE_DIR "/schema"))
                                  .entryList({QStringLiteral("*.sql")}, QDir::Files);
    QVERIFY(names.contains(QStringLiteral("install.sql")));
    QVERIFY(names.contains(QStringLiteral("upgrade.sql")));
    for (const QString &name : names)
        QTest::newRow(qPrintable(name)) << name;
    // README.md is added by hand because the *.sql filter above does not list it.
    QTest::newRow("README.md") << QStringLiteral("README.md");
}

void TestPackage::schemaFiles()
{
    QFETCH(QString, name);
    const QString path = QStringLiteral("./usr/share/tabel/schema/") + name;
    const auto m = listed(path);
    QVERIFY2(m.hasMatch(), qPrintable(m_listing));
    QCOMPARE(m.captured(1), QStringLiteral("-rw-r--r--"));
    QVERIFY(m.captured(2).toLongLong() > 0);
    // The file as the source holds it.
    QFile source(QStringLiteral(TABEL_SOURCE_DIR "/schema/") + name);
    // mid(1) drops the listing's leading '.', so "./usr/share/..." becomes "/usr/share/..." joined
    // to the unpacked root.
    QFile packed(m_root + path.mid(1));
    QVERIFY(source.open(QIODevice::ReadOnly));
    QVERIFY(packed.open(QIODevice::ReadOnly));
    // Compared byte for byte, so any change of line ends or encoding during packaging fails.
    QVERIFY(source.readAll() == packed.readAll());
}

void TestPackage::upgradeFindsItsFiles()
{
    // upgrade.sql includes its parts relative to itself ("\ir roles.sql"): each is beside it.
    const QString folder = m_root + QStringLiteral("/usr/share/tabel/schema/");
    QFile upgrade(folder + QStringLiteral("upgrade.sql"));
    QVERIFY(upgrade.open(QIODevice::ReadOnly));
    // In the regex the C++ literal becomes "\\ir", one literal backslash then "ir", at the start
    // of any line; group 1 is the file name up to the first whitespace.
    const QRegularExpression include(QStringLiteral("^\\\\ir\\s+(\\S+)"),
                                     QRegularExpression::MultilineOption);
    QStringList parts;
    for (auto it = include.globalMatch(QString::fromUtf8(upgrade.readAll())); it.hasNext();)
        parts << it.next().captured(1);
    // At least five includes are required, so an upgrade.sql that lost its includes fails here
    // instead of passing with nothing to check.
    QVERIFY2(parts.size() >= 5, qPrintable(parts.join(u' ')));
    // Each part is looked up in the installed schema folder, the same folder \ir resolves it
    // against.
    for (const QString &part : parts)
        QVERIFY2(QFile::exists(folder + part), qPrintable(part));
}

QTEST_MAIN(TestPackage)
#include "tst_package.moc"
