#pragma once
// The demo logins on a test database, each on a connection of its own: what became of a
// statement sent as one of them, and two of them writing at the same moment, with whether one
// waits for the other told by the server, not by a clock.

#include "support/test_db.h"

#include "db/connection.h"
#include "db/dataset.h"
#include "db/db_error.h"

#include <QDeadlineTimer>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>

namespace testing {

// What became of one statement: run, or refused with the server's words.
struct Outcome
{
    bool ran = false;
    QString text;
    QString state;
};

inline Outcome attempt(db::Connection &c, const QString &sql)
{
    try {
        db::Command cmd(&c);
        cmd.setText(sql);
        cmd.execute();
        return {true, {}, {}};
    } catch (const db::DbError &e) {
        return {false, e.text(), e.sqlState()};
    }
}

// The server's process of a connection, to see from the server whether it waits.
inline QString backendOf(db::Connection &c)
{
    db::Command pid(&c);
    pid.setText(QStringLiteral("select pg_backend_pid()"));
    return pid.executeScalar().toString();
}

// Runs a statement on a thread of its own (a second user at the same moment) and tells, from the
// server, whether it waits for a lock before it ends. The caller then ends what it waits for
// and joins.
class OtherSession
{
public:
    OtherSession(const TestDatabase &db, db::Connection &c, const QString &sql)
        : m_pid(backendOf(c))
    {
        m_thread = std::thread([this, &c, sql] {
            m_outcome = attempt(c, sql);
            m_done = true;
        });
        // Until the statement ends or the server shows its process waiting for a lock.
        QDeadlineTimer patience(60000);
        while (!patience.hasExpired()) {
            if (m_done)
                break;
            if (db.scalar(QStringLiteral("select wait_event_type from pg_stat_activity where pid "
                                         "= %1")
                              .arg(m_pid))
                == QLatin1String("Lock")) {
                m_waited = true;
                break;
            }
            QThread::msleep(5);
        }
    }
    ~OtherSession() { join(); }
    bool waited() const { return m_waited; }
    Outcome join()
    {
        if (m_thread.joinable())
            m_thread.join();
        return m_outcome;
    }

private:
    QString m_pid;
    std::thread m_thread;
    std::atomic<bool> m_done {false};
    bool m_waited = false;
    Outcome m_outcome;
};

// The first statement runs in a transaction that stays open while the second connection's
// statement starts; then the first commits. What became of the second statement, or nothing when
// it did not wait for the first.
inline std::optional<Outcome> secondWaitsForFirst(const TestDatabase &db, db::Connection &first,
                                           const QString &firstSql, db::Connection &second,
                                           const QString &secondSql)
{
    first.beginTransaction();
    const Outcome began = attempt(first, firstSql);
    if (!began.ran) {
        first.rollback();
        QTest::qFail(qPrintable(began.text), __FILE__, __LINE__);
        return std::nullopt;
    }
    OtherSession other(db, second, secondSql);
    const bool waited = other.waited();
    first.commit();
    const Outcome later = other.join();
    if (!waited)
        return std::nullopt;
    return later;
}

// A connection whose transactions run at the given isolation level.
inline std::unique_ptr<db::Connection> connectAt(const TestDatabase &db, const QString &login,
                                          const QString &level)
{
    auto c = db.connectAs(login);
    const Outcome set = attempt(
        *c, QStringLiteral("set session characteristics as transaction isolation level %1")
                .arg(level));
    if (!set.ran)
        throw db::DbError(set.text, set.state);
    return c;
}

// Begins a transaction and takes its snapshot, as a client does with its first read.
inline void beginWithSnapshot(db::Connection &c)
{
    c.beginTransaction();
    db::Command read(&c);
    read.setText(QStringLiteral("select count(*) from accounts_dep.smena"));
    read.executeScalar();
}

} // namespace testing
