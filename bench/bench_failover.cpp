// A primary and its synchronous standby (made by bench/run_failover.sh): what a list of servers
// costs the start-up's connection against one server, and how long after the standby's
// promotion the program's first action succeeds.
//
// The connection legs alternate round by round (one server; the list with the primary first;
// the list with the standby first, which libpq tries and leaves), so a passing load weighs on
// all alike. Each failover round: the program has the journal open on the list; the primary's
// processes are killed at once (pg.sh crash); the clerk's next action meets the dead connection;
// then the standby is promoted (pg.sh promote, which returns once it takes writes) and the action
// (the journal read again) is pressed every 10 ms until it succeeds. The old primary is then made
// the new one's synchronous standby, for the next round.

#include "bench/measure.h"
#include "core/data_module.h"
#include "db/connection.h"
#include "db/dataset.h"
#include "db/db_error.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTextStream>
#include <QThread>
#include <stdexcept>

namespace {

QTextStream out(stdout);

struct Pair
{
    QString pgsh;
    QString database;
    QString dir[2];
    int port[2] = {0, 0};
    int primary = 0; // which of the two takes writes
};

void pg(const Pair &pair, const QStringList &args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(pair.pgsh, args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error(qPrintable(
            QStringLiteral("pg.sh %1: %2").arg(args.join(u' '), QString::fromUtf8(p.readAll()))));
}

// The stored account of the demo on the servers given by their number in the pair, in order.
QString connectionTo(const Pair &pair, const QList<int> &order)
{
    db::ConnectionParams p;
    p.database = pair.database;
    p.login = QStringLiteral("wvk");
    p.password = QStringLiteral("wuvbzad");
    QList<db::ServerAddress> servers;
    for (int i : order)
        servers.append({QStringLiteral("127.0.0.1"), pair.port[i]});
    p.setServers(servers);
    return db::buildConnectionString(p);
}

QString ms(double v)
{
    return QString::number(v, 'f', 1);
}

void line(const QString &what, const bench::Timing &t, const QString &aim = QString())
{
    out << QStringLiteral("%1 | %2 | %3 | %4\n")
               .arg(what, -46)
               .arg(ms(t.median), 8)
               .arg(ms(t.min), 8)
               .arg(aim);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser cl;
    cl.addHelpOption();
    const QCommandLineOption pgsh(QStringLiteral("pgsh"), QStringLiteral("scripts/pg.sh"),
                                  QStringLiteral("path"));
    const QCommandLineOption dirs(QStringLiteral("dirs"),
                                  QStringLiteral("папки основного и резервного, через запятую"),
                                  QStringLiteral("list"));
    const QCommandLineOption ports(
        QStringLiteral("ports"), QStringLiteral("их порты, через запятую"), QStringLiteral("list"));
    const QCommandLineOption database(QStringLiteral("database"), QStringLiteral("база"),
                                      QStringLiteral("name"));
    const QCommandLineOption connects(QStringLiteral("connects"),
                                      QStringLiteral("кругов подключений"), QStringLiteral("n"),
                                      QStringLiteral("30"));
    const QCommandLineOption rounds(QStringLiteral("rounds"),
                                    QStringLiteral("переключений на резервный"),
                                    QStringLiteral("n"), QStringLiteral("5"));
    cl.addOptions({pgsh, dirs, ports, database, connects, rounds});
    cl.process(app);
    const QStringList dirList = cl.value(dirs).split(u',');
    const QStringList portList = cl.value(ports).split(u',');
    if (dirList.size() != 2 || portList.size() != 2 || !cl.isSet(pgsh) || !cl.isSet(database)) {
        out << cl.helpText();
        return 2;
    }
    Pair pair;
    pair.pgsh = cl.value(pgsh);
    pair.database = cl.value(database);
    for (int i = 0; i < 2; ++i) {
        pair.dir[i] = dirList.at(i);
        pair.port[i] = portList.at(i).toInt();
    }

    bool met = true;
    try {
        // --- the start-up's connection: one server against a list of two -------------------
        struct Leg
        {
            QString name;
            QString connection;
            std::vector<double> ms;
        };
        QList<Leg> legs {{QStringLiteral("Подключение: один сервер"), connectionTo(pair, {0}), {}},
                         {QStringLiteral("Подключение: список, основной первым"),
                          connectionTo(pair, {0, 1}),
                          {}},
                         {QStringLiteral("Подключение: список, резервный первым"),
                          connectionTo(pair, {1, 0}),
                          {}}};
        const int n = cl.value(connects).toInt();
        for (int round = 0; round < n; ++round) {
            for (int k = 0; k < legs.size(); ++k) {
                Leg &leg = legs[(round + k) % legs.size()];
                db::Connection c;
                QElapsedTimer t;
                t.start();
                c.open(leg.connection);
                leg.ms.push_back(double(t.nsecsElapsed()) / 1e6);
            }
        }
        out << QStringLiteral("Кругов подключений: %1 (ноги по очереди, начиная каждый круг со "
                              "следующей)\n\n")
                   .arg(n);
        out << QStringLiteral("%1 | %2 | %3 | %4\n")
                   .arg(QStringLiteral("замер, мс"), -46)
                   .arg(QStringLiteral("медиана"), 8)
                   .arg(QStringLiteral("минимум"), 8)
                   .arg(QStringLiteral("цель"));
        const bench::Timing one = bench::summarize(legs[0].ms);
        const bench::Timing list = bench::summarize(legs[1].ms);
        line(legs[0].name, one);
        // Within the noise of the start-up: its own spread of one server, median to maximum.
        const double noise = one.max - one.median;
        const bool listMet = list.median - one.median <= std::max(noise, 1.0);
        met = met && listMet;
        line(legs[1].name, list,
             QStringLiteral("≤ один + %1 (разброс одного) %2")
                 .arg(ms(std::max(noise, 1.0)),
                      listMet ? QStringLiteral("да") : QStringLiteral("НЕТ")));
        line(legs[2].name, bench::summarize(legs[2].ms));
        bench::figure(QStringLiteral("connect_one"), one.median);
        bench::figure(QStringLiteral("connect_list"), list.median);

        // --- failover: from the promotion to the first action that succeeds -------------------
        TDataModule6 dm;
        dm.openConnection(connectionTo(pair, {0, 1}));
        dm.Smena1.params().setDate(QStringLiteral("data"), QDate(2026, 12, 10));
        dm.Smena1.params().setText(QStringLiteral("OK"), QStringLiteral("ta"));
        dm.Smena1.open();
        const auto action = [&dm] {
            dm.Smena1.close();
            dm.Smena1.open();
        };
        std::vector<double> total, afterPromote;
        int attempts = 0;
        for (int round = 0; round < cl.value(rounds).toInt(); ++round) {
            const int old = pair.primary, next = 1 - pair.primary;
            pg(pair, {QStringLiteral("crash"), pair.dir[old]});
            bool caught = false;
            try {
                action();
            } catch (const db::DbError &) {
                caught = true;
            }
            if (!caught)
                throw std::runtime_error("an action after the primary's death succeeded");
            QElapsedTimer t;
            t.start();
            pg(pair, {QStringLiteral("promote"), pair.dir[next]});
            const qint64 promoted = t.nsecsElapsed();
            for (;;) {
                ++attempts;
                try {
                    action();
                    break;
                } catch (const db::DbError &) {
                    QThread::msleep(10);
                }
                if (t.elapsed() > 60000)
                    throw std::runtime_error(
                        "no action succeeded for a minute after the promotion");
            }
            total.push_back(double(t.nsecsElapsed()) / 1e6);
            afterPromote.push_back(double(t.nsecsElapsed() - promoted) / 1e6);
            pair.primary = next;
            // The old primary comes back as the new one's synchronous standby.
            QDir(pair.dir[old]).removeRecursively();
            pg(pair,
               {QStringLiteral("standby"), pair.dir[next], pair.dir[old],
                QString::number(pair.port[old]), QStringLiteral("sync")});
        }
        out << QStringLiteral("\nПереключений на резервный: %1, попыток действия после "
                              "повышения: %2\n")
                   .arg(total.size())
                   .arg(attempts);
        const bench::Timing failover = bench::summarize(total);
        const bool failoverMet = failover.median <= 5000;
        met = met && failoverMet;
        line(QStringLiteral("От повышения до первого удачного действия"), failover,
             QStringLiteral("≤ 5000 %1")
                 .arg(failoverMet ? QStringLiteral("да") : QStringLiteral("НЕТ")));
        line(QStringLiteral("  из них после повышения"), bench::summarize(afterPromote));
        bench::figure(QStringLiteral("failover"), failover.median);
    } catch (const std::exception &e) {
        out << QStringLiteral("Сбой: %1\n").arg(QString::fromUtf8(e.what()));
        return 1;
    }
    return met ? 0 : 1;
}
