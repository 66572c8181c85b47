/*
 * Builds a small take-off database for an import to read, and supplies the plain inserts the
 * import is timed against. makeRcSource() creates the database through makeSource() and fills it;
 * once an import has written its rows under BENCH, writtenRows() reads them back renamed to BARE,
 * and insertRows() can write those with rcColumns() as the column list. dropSource() removes a
 * server database afterwards. The functions sit in an unnamed namespace, so each source file that
 * includes them gets its own copy.
 */
#pragma once
// Take-off sources for the import benchmarks, and the bare inserts they are
// measured against.
#include "platform/Db.h"
#include "platform/Utf8.h"

#include <QFile>
#include <QStringList>
#include <algorithm>
#include <memory>
#include <vector>

namespace {
const int Floors = 20;

// Rows into a table, a batch of rows to each statement prepared once.
void insertRows(Db &db, const QString &table, const QStringList &columns, const std::vector<QVariantList> &rows) {
    QStringList quoted;
    for (const QString &c : columns)
        quoted << Db::quoted(c);
    // At most 900 parameters and 100 rows a statement: 11 columns give 81 rows, 14 give 64.
    // columns must not be empty, as width divides here.
    const int width = int(columns.size()), per = std::max(1, std::min(100, 900 / width));
    QString one = QStringLiteral("(") + QStringLiteral("?,").repeated(width);
    one.back() = QLatin1Char(')');
    const QString head = QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(Db::quoted(table), quoted.join(QLatin1Char(',')));
    std::unique_ptr<Db::Prepared> full, rest;
    for (size_t done = 0; done < rows.size();) {
        const int n = int(std::min(rows.size() - done, size_t(per)));
        // full is prepared once and reused; only the last batch can be short and use rest. 250
        // rows of 11 columns go as three batches of 81 and one of 7.
        std::unique_ptr<Db::Prepared> &st = n == per ? full : rest;
        if (!st || n != per)
            st = db.prepare(head + (one + QLatin1Char(',')).repeated(n).chopped(1));
        QVariantList params;
        params.reserve(n * width);
        // Appending a list joins its elements, so params is flat, and each row must hold its
        // values in the order of columns.
        for (int i = 0; i < n; ++i)
            params.append(rows[done + size_t(i)]);
        st->exec(params);
        done += size_t(n);
    }
}

// The source database, made afresh.
std::shared_ptr<Db> makeSource(const QString &server, const QString &name) {
    if (Db::isLocalServer(server)) {
        QFile::remove(Db::localFolder() + QLatin1Char('/') + name + QStringLiteral(".db"));
    } else {
        // Works from the postgres database, since PostgreSQL cannot drop the database a session is
        // connected to. The raised message level silences the notice DROP gives when the name does
        // not exist.
        auto admin = Db::open(server, QStringLiteral("postgres"), qEnvironmentVariable("QRTYV_TEST_PG_PASSWORD"));
        admin->exec(QStringLiteral("SET client_min_messages = warning"));
        admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(Db::quoted(name)));
        admin->exec(QStringLiteral("CREATE DATABASE %1").arg(Db::quoted(name)));
    }
    return Db::open(server, name, qEnvironmentVariable("QRTYV_TEST_PG_PASSWORD"));
}

void dropSource(const QString &server, const QString &name) {
    // A local source stays on disk; the next makeSource() of that name removes it.
    if (Db::isLocalServer(server))
        return;
    auto admin = Db::open(server, QStringLiteral("postgres"), qEnvironmentVariable("QRTYV_TEST_PG_PASSWORD"));
    admin->exec(QStringLiteral("SET client_min_messages = warning"));
    admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(Db::quoted(name)));
}

// A QRT/RC take-off project: 20 floors, short code lists, `rows` quantity
// rows spread over the floors and the four materials.
void makeRcSource(const QString &server, const QString &name, int rows) {
    auto db = makeSource(server, name);
    db->exec(u("CREATE TABLE \"物件概要１\" (\"用途名称\" TEXT, \"構造名称\" TEXT, \"階構成地下\" INTEGER, \"階構成一般\" INTEGER, "
               "\"階構成ペント\" INTEGER, \"建築面積\" REAL, \"延容積\" REAL, \"延床面積\" REAL)"));
    // The floors 1 + 18 + 1 have to agree with Floors.
    db->exec(u("INSERT INTO \"物件概要１\" VALUES ('事務所', 'RC造', 1, 18, 1, 800, 60000, 16000)"));
    for (const char *t : {"物件概要３ｺﾝｸﾘｰﾄ|ｺﾝｸﾘｰﾄ強度", "物件概要３型枠|型枠種別", "物件概要３鉄筋|材種コード"}) {
        const QStringList p = u(t).split(u("|"));
        db->exec(u("CREATE TABLE \"%1\" (\"%2\" TEXT, \"変更名称\" TEXT)").arg(p[0], p[1]));
        for (int i = 1; i <= 5; ++i)
            db->exec(u("INSERT INTO \"%1\" VALUES (?, ?)").arg(p[0]), {u("C%1").arg(i), u("名称%1").arg(i)});
    }
    db->exec(u("CREATE TABLE \"階基準\" (\"キー\" INTEGER, \"階垂直\" TEXT, \"階高\" REAL, \"面積\" REAL)"));
    // Keys run to 21, one past the floors that the quantity rows use: 1 is B1, 2 is "1", 21 is
    // "20".
    for (int k = 1; k <= Floors + 1; ++k)
        db->exec(u("INSERT INTO \"階基準\" VALUES (?, ?, 3.5, 800)"), {k, k == 1 ? u("B1") : QString::number(k - 1)});
    const QStringList cols{u("部材コード"), u("階コード"), u("部位コード"), u("ｺﾝｸﾘｰﾄ強度"), u("型枠種別"), u("鉄筋ﾀｲﾌﾟ"),
                           u("材種コード"), u("鉄筋径"), u("ガス圧径１"), u("ガス圧径２"), u("数量")};
    db->exec(u("CREATE TABLE \"部位階別集計\" (\"部材コード\" INTEGER, \"階コード\" INTEGER, \"部位コード\" INTEGER, "
               "\"ｺﾝｸﾘｰﾄ強度\" TEXT, \"型枠種別\" TEXT, \"鉄筋ﾀｲﾌﾟ\" TEXT, \"材種コード\" TEXT, \"鉄筋径\" TEXT, "
               "\"ガス圧径１\" TEXT, \"ガス圧径２\" TEXT, \"数量\" REAL)"));
    std::vector<QVariantList> q;
    q.reserve(size_t(rows));
    // The codes repeat every 60 rows, and as 4 divides 20 a floor holds one 部材コード: i = 0, 20 and
    // 40 all give 1 on floor 1. Values follow the order of cols.
    for (int i = 0; i < rows; ++i)
        q.push_back({i % 4 + 1, i % Floors + 1, i % 12 + 1, u("C1"), u("C2"), u("1"), u("C3"), u("13"), u("13"), u("16"),
                     0.125 * i});
    Transaction tx(*db);
    insertRows(*db, u("部位階別集計"), cols, q);
    tx.commit();
}

// What the import wrote under BENCH, as rows for the bare inserts under BARE.
std::vector<QVariantList> writtenRows(Db &data, const QString &table, const QStringList &columns) {
    QStringList quoted;
    for (const QString &c : columns)
        quoted << Db::quoted(c);
    std::vector<QVariantList> out;
    Db::Rows r = data.query(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = 'BENCH'")
                                .arg(quoted.join(QLatin1Char(',')), Db::quoted(table), quoted.first()));
    while (r.next()) {
        QVariantList row;
        for (int i = 0; i < columns.size(); ++i)
            row << r.value(i);
        // columns must start with the project number: the WHERE clause tests it, and here it is
        // replaced so that the copies can stand beside the import's rows.
        row[0] = u("BARE");
        out.push_back(row);
    }
    return out;
}

// The columns of RC階部位材料別 an RC import writes, the number first.
QStringList rcColumns() {
    return {u("工事ＮＯ"), u("部材コード"), u("NO"), u("階コード"), u("階区分コード"), u("部位コード"), u("コンクリート強度"),
            u("型枠種別"), u("鉄筋タイプ"), u("材種コード"), u("鉄筋径"), u("ガス圧接１"), u("ガス圧接２"), u("数量")};
}
}  // namespace
