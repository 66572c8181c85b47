/*
 * Fills the database tables with made-up rows through Inserter, which gathers values and writes
 * them in large multi-row statements. Both generators work alike: open a transaction, add rows,
 * flush the Inserters, commit. Inserter has no destructor that writes, so rows not flushed are
 * lost. The random values of a call come from one seeded generator, so the order of the draws is
 * part of the result: adding a column or moving an add() can change the values that follow.
 */
#include "Generator.h"
#include "platform/Db.h"
#include "platform/Schema.h"

#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <random>

namespace {
// Rows of one table gathered and written many to a statement (bulk
// inserts): one prepared statement for a full batch, reused, and one for
// the rest when flushed.
class Inserter {
public:
    // A table of 14 columns gives 30000 / 14 = 2142, cut to 500 rows; one of 100 columns gives
    // 300.
    Inserter(Db &db, const QString &table)
        : m_db(db), m_t(Schema::table(table)), m_batch(std::clamp(MaxParameters / int(m_t.columns.size()), 1, 500)) {}
    // Values by column name; the rest get plausible fillers.
    void add(const QVariantMap &v, std::mt19937 &rng) {
        // Walks the schema's columns, not the map, so the values lie in the order of the
        // statement's names. A key in v that matches no column is passed over.
        for (const Schema::Column &c : m_t.columns) {
            auto it = v.constFind(c.name);
            QVariant val;
            // Text of width 10 gets one of 40 kana four times over, width 2 twice; a width of 0 or
            // less gets a fixed word without a draw. Reals run from 0.00 to 999.99.
            if (it != v.constEnd())
                val = *it;
            else if (c.type == Schema::Type::Text)
                val = c.width > 0 ? QString(std::min(c.width, 4), QChar(0x3042 + int(rng() % 40))) : QStringLiteral("備考");
            else if (c.type == Schema::Type::Integer)
                val = int(rng() % 10);
            else
                val = double(rng() % 100000) / 100.0;
            m_values << Schema::fit(c, val);
        }
        if (++m_rows == m_batch)
            write(m_full);
    }
    // Writes the rows still gathered.
    void flush() {
        if (m_rows == 0)
            return;
        // A query of its own: m_full, once prepared, has placeholders for exactly m_batch rows.
        QSqlQuery rest(m_db.raw());
        write(rest);
    }

private:
    // SQLite takes 32,766 parameters a statement, PostgreSQL 65,535
    static constexpr int MaxParameters = 30000;

    void write(QSqlQuery &q) {
        // lastQuery() is empty until the first prepare, so m_full is prepared once, when m_rows
        // equals m_batch, and later calls only bind anew.
        if (q.lastQuery().isEmpty()) {
            QStringList names, marks;
            for (const Schema::Column &c : m_t.columns) {
                names << QLatin1Char('"') + c.name + QLatin1Char('"');
                marks << QStringLiteral("?");
            }
            const QString row = QLatin1Char('(') + marks.join(',') + QLatin1Char(')');
            QStringList rows;
            for (int i = 0; i < m_rows; ++i)
                rows << row;
            if (!q.prepare(QStringLiteral("INSERT INTO \"%1\" (%2) VALUES %3").arg(m_t.name, names.join(','), rows.join(','))))
                qFatal("insert into %s cannot be prepared", qPrintable(m_t.name));
        }
        for (int i = 0; i < m_values.size(); ++i)
            q.bindValue(i, m_values[i]);
        if (!q.exec())
            qFatal("insert into %s failed: %s", qPrintable(m_t.name), qPrintable(q.lastError().text()));
        m_values.clear();
        m_rows = 0;
    }

    // The order of these members matters: they are initialised as declared, and m_batch reads m_t
    // while m_full reads m_db.
    Db &m_db;
    const Schema::Table &m_t;
    const int m_batch;
    QSqlQuery m_full{m_db.raw()};
    QVariantList m_values;
    int m_rows = 0;
};
}  // namespace

void generateAmountItems(Db &master) {
    std::mt19937 rng(1);
    Transaction tx(master);
    Inserter items(master, QStringLiteral("工事金額名称ﾏｽﾀ"));
    // Items 1 to 6 are the top level with parent 0. The rest take those six in turn as parents: 7
    // gets 1, 12 gets 6, 13 gets 1 again, 35 gets 5.
    for (int id = 1; id <= 35; ++id)
        items.add({{QStringLiteral("番号"), id}, {QStringLiteral("合計区分"), id <= 6 ? 1 : 2}, {QStringLiteral("親ID"), id <= 6 ? 0 : 1 + (id - 7) % 6},
                   {QStringLiteral("名称"), QStringLiteral("費目%1").arg(id)}, {QStringLiteral("ID"), id}},
                  rng);
    items.flush();
    tx.commit();
}

void generateProjects(Db &data, int count, unsigned seed, int rcRows, int first, Tables tables) {
    const bool all = tables == Tables::All;
    std::mt19937 rng(seed);
    const QStringList uses{QStringLiteral("事務所"), QStringLiteral("共同住宅"), QStringLiteral("店舗"), QStringLiteral("工場"),
                           QStringLiteral("倉庫"), QStringLiteral("病院"), QStringLiteral("学校")};
    const QStringList structs{QStringLiteral("RC造"), QStringLiteral("SRC造"), QStringLiteral("S造")};
    Transaction tx(data);
    Inserter gaiyo(data, QStringLiteral("工事概要")), kai(data, QStringLiteral("物件用階")),
        amount(data, QStringLiteral("見積金額")), boring(data, QStringLiteral("ﾎﾞｰﾘﾝｸﾞ柱状図")),
        rc(data, QStringLiteral("RC階部位材料別")), steel(data, QStringLiteral("鉄骨階別部位別")),
        fin(data, QStringLiteral("仕上部位別資料")), conc(data, QStringLiteral("物件用ｺﾝｸﾘｰﾄ強度")),
        form(data, QStringLiteral("物件用型枠種別")), bar(data, QStringLiteral("物件用鉄筋材種")),
        sbui(data, QStringLiteral("物件用鉄骨部位")), veridan(data, QStringLiteral("VERIDAN内訳"));
    for (int p = 0; p < count; ++p) {
        const QString no = QStringLiteral("G%1").arg(first + p, 7, 10, QLatin1Char('0'));
        // above is 3 to 27, below 0 to 2 and ph 0 or 1, so floors further down comes to 5 to 32.
        const int above = 3 + int(rng() % 25), below = int(rng() % 3), ph = int(rng() % 2);
        const double area = 500.0 + double(rng() % 2000000) / 100.0;
        gaiyo.add({{QStringLiteral("工事ＮＯ"), no}, {QStringLiteral("データ区分"), QStringLiteral("0")},
                   {QStringLiteral("工事名称"), QStringLiteral("（仮称）第%1ビル新築工事").arg(p)},
                   {QStringLiteral("用途名称"), uses[int(rng() % uses.size())]},
                   {QStringLiteral("構造名称"), structs[int(rng() % structs.size())]},
                   {QStringLiteral("階数Ｕ"), below}, {QStringLiteral("階数Ｏ"), above}, {QStringLiteral("階数ＰＨ"), ph},
                   {QStringLiteral("法廷延床面積"), area},
                   {QStringLiteral("見積日付"), QStringLiteral("20%1%2%3").arg(10 + int(rng() % 16)).arg(1 + int(rng() % 12), 2, 10, QLatin1Char('0')).arg(1 + int(rng() % 28), 2, 10, QLatin1Char('0'))}},
                  rng);
        const int floors = all ? 2 + below + above + ph : 0;
        for (int f = 0; f < floors; ++f)
            kai.add({{QStringLiteral("工事NO"), no}, {QStringLiteral("階コード"), f + 1}}, rng);
        // The level in ＮＯ２ follows the same split at id 6 as generateAmountItems(); change both
        // together.
        for (int id = 1; id <= 35; ++id)
            amount.add({{QStringLiteral("工事ＮＯ"), no}, {QStringLiteral("データ区分"), QStringLiteral("0")},
                        {QStringLiteral("ID"), id}, {QStringLiteral("ＮＯ２"), id <= 6 ? QStringLiteral("1") : QStringLiteral("2")},
                        {QStringLiteral("見積金額"), double(rng() % 500000000)}},
                       rng);
        // 部材コード cuts the rows into four blocks: with 200 rows, 1 to 50 get 1, 51 gets 1 + 200 /
        // 200 = 2, and 200 gets 4. With rcRows 0 the body, and so the division, does not run.
        for (int r = 1; r <= rcRows; ++r)
            rc.add({{QStringLiteral("工事ＮＯ"), no}, {QStringLiteral("部材コード"), 1 + 4 * (r - 1) / rcRows}, {QStringLiteral("NO"), r},
                    {QStringLiteral("階区分コード"), 1 + r % 3}},
                   rng);
        // Fillers in the tables below draw from the same generator, so one seed need not give the
        // same projects for All and for Compared.
        if (!all)
            continue;
        for (int b = 1; b <= 2; ++b)
            boring.add({{QStringLiteral("工事ＮＯ"), no}, {QStringLiteral("ＮＯ"), b}}, rng);
        // Five codes of twelve rows each: s = 12 gives 1, 13 gives 2, 60 gives 5.
        for (int s = 1; s <= 60; ++s)
            steel.add({{QStringLiteral("工事ＮＯ"), no}, {QStringLiteral("部材コード"), 1 + (s - 1) / 12}, {QStringLiteral("NO"), s}}, rng);
        for (int k = 0; k < 18; ++k)
            fin.add({{QStringLiteral("工事NO"), no}, {QStringLiteral("キー"), k == 0 ? 0 : 1}, {QStringLiteral("内外区分"), k > 11 ? 1 : 0},
                     {QStringLiteral("部位ｺｰﾄﾞ"), QString::number(100 + k)}},
                    rng);
        for (int c = 0; c < 14; ++c)
            conc.add({{QStringLiteral("工事NO"), no}, {QStringLiteral("コード"), QString(QChar('A' + c))}}, rng);
        for (int c = 1; c <= 9; ++c) {
            form.add({{QStringLiteral("工事NO"), no}, {QStringLiteral("コード"), QString::number(c)}}, rng);
            bar.add({{QStringLiteral("工事NO"), no}, {QStringLiteral("コード"), QString::number(c)}}, rng);
        }
        for (int c = 1; c <= 10; ++c)
            sbui.add({{QStringLiteral("工事NO"), no}, {QStringLiteral("コード"), c}}, rng);
        for (int s = 1; s <= 30; ++s)
            veridan.add({{QStringLiteral("工事ＮＯ"), no}, {QStringLiteral("SEQ"), s}, {QStringLiteral("階層"), 1 + s % 3}}, rng);
    }
    // Part-filled batches must go out before the commit to belong to this transaction. Under
    // Tables::Compared nine of the Inserters hold no rows, and flush() returns at once.
    for (Inserter *i : {&gaiyo, &kai, &amount, &boring, &rc, &steel, &fin, &conc, &form, &bar, &sbui, &veridan})
        i->flush();
    tx.commit();
}
