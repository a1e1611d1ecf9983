#pragma once
// The demo logins on a test database, each on a connection of its own: what became of a
// statement sent as one of them, and two of them writing at the same moment.

#include "support/test_db.h"

#include "db/connection.h"
#include "db/dataset.h"
#include "db/db_error.h"

#include <QTest>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>

namespace testing {

inline QString passwordOf(const QString &login)
{
    return login == QLatin1String("wvk") ? QStringLiteral("wuvbzad") : login;
}

inline std::unique_ptr<db::Connection> connectAs(const TestDatabase &db, const QString &login)
{
    auto c = std::make_unique<db::Connection>();
    c->open(login.isEmpty() ? db.connectionString()
                            : db.connectionString(login, passwordOf(login)));
    return c;
}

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

// The first statement runs in a transaction that stays open while the second connection's
// statement starts on a thread of its own (a second user at the same moment); then the first
// commits. What became of the second statement, or nothing when it did not wait for the first.
inline std::optional<Outcome> secondWaitsForFirst(db::Connection &first, const QString &firstSql,
                                                  db::Connection &second,
                                                  const QString &secondSql)
{
    first.beginTransaction();
    const Outcome began = attempt(first, firstSql);
    if (!began.ran) {
        first.rollback();
        QTest::qFail(qPrintable(began.text), __FILE__, __LINE__);
        return std::nullopt;
    }
    Outcome later;
    std::atomic<bool> done {false};
    std::thread other([&] {
        later = attempt(second, secondSql);
        done = true;
    });
    // Long enough for a statement that no lock holds to have run.
    QTest::qWait(400);
    const bool waited = !done;
    first.commit();
    other.join();
    if (!waited)
        return std::nullopt;
    return later;
}

} // namespace testing
