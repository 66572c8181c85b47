/*
 * Reads and writes a project's row in 工事概要 through name-to-value maps. Both saves meet in
 * writeRow, which walks the table's schema, converts each value with stored() and then updates or
 * inserts. Gaiyo_Save first confirms the project, while Gaiyo_SaveNew first makes sure the number
 * is free and writes the code lists. The set from reserved() keeps columns out of both the writes
 * and gaiyoSheetColumns, so the two agree.
 */
#include "records/M_工事概要.h"
#include "core/M_物件管理.h"
#include "core/M_新規作成.h"
#include "platform/Db.h"
#include "platform/QrtError.h"
#include "platform/Schema.h"
#include "platform/Variant.h"

#include <QSet>
#include <cmath>

namespace {
const QString Table = QStringLiteral("工事概要");
const QString Key = QStringLiteral("工事ＮＯ");


// Written by the disk exchange and the structure summary only.
const QSet<QString> &reserved() {
    // Built once, on the first call: two fixed names and the 4 × 5 combinations such as 全コン床, 22
    // in all.
    static const QSet<QString> s = [] {
        QSet<QString> r{QStringLiteral("郵便番号"), QStringLiteral("N値")};
        for (const char *part : {"全", "基礎", "地下", "地上"})
            for (const char *ratio : {"コン床", "型枠床", "鉄筋床", "型枠コン", "鉄筋コン"})
                r.insert(QString::fromUtf8(part) + QString::fromUtf8(ratio));
        return r;
    }();
    return s;
}

bool isNumberType(Schema::Type t) { return t != Schema::Type::Text && t != Schema::Type::DateTime; }

// Converts one value to what its column takes. Number texts may carry grouping commas, so
// "1,234.5" becomes 1234.5; a blank becomes 0, and a text that is no number throws, which stops
// the save before its commit.
QVariant stored(const Schema::Column &c, const QVariant &v) {
    if (isNumberType(c.type)) {
        double d = 0;
        const QString t = vText(v).remove(QLatin1Char(',')).trimmed();
        if (v.typeId() != QMetaType::QString && !t.isEmpty()) {
            d = v.toDouble();
        } else if (!t.isEmpty()) {
            bool ok = false;
            d = t.toDouble(&ok);
            if (!ok)
                throw QrtError(QrtError::TypeMismatch, QStringLiteral("型が一致しません。(%1)").arg(c.name));
        }
        // Integer columns round half away from zero: 2.5 is stored as 3 and -2.5 as -3.
        if (c.type == Schema::Type::Integer)
            return QVariant(qlonglong(std::llround(d)));
        return d;
    }
    return Schema::fit(c, QVariant(vText(v)));
}

bool rowExists(Db &db, const QString &kojiNo) {
    const Schema::Condition same = Schema::sameKojiNo(Table, kojiNo);
    return db.scalar(QStringLiteral(R"(SELECT count(*) FROM "工事概要" WHERE %1)").arg(same.sql), {same.value}).toInt() > 0;
}

// Update-or-add of the sheet's columns, inside the caller's transaction.
void writeRow(Db &db, const QString &kojiNo, const QVariantMap &values) {
    const Schema::Table &t = Schema::table(Table);
    QVariantMap row;
    // The schema drives the loop, so a key in values that names no column is ignored, while a
    // sheet column missing from values is still overwritten. Callers must pass every figure they
    // want kept.
    for (const Schema::Column &c : t.columns) {
        if (reserved().contains(c.name))
            continue;
        if (c.name == Key)
            row.insert(c.name, kojiNo);
        else if (c.name == QStringLiteral("データ区分"))
            row.insert(c.name, QStringLiteral("0"));
        else
            row.insert(c.name, stored(c, values.value(c.name)));
    }
    if (!rowExists(db, kojiNo)) {
        Schema::insert(db, Table, row);
        return;
    }
    QStringList sets;
    QVariantList params;
    for (const Schema::Column &c : t.columns) {
        // Reserved columns were never put into row, so an UPDATE leaves their stored content
        // alone.
        if (c.name == Key || !row.contains(c.name))
            continue;
        sets << Db::quoted(c.name) + QStringLiteral(" = ?");
        params << row.value(c.name);
    }
    // the stored number stays as it is, blanks and all
    const Schema::Condition same = Schema::sameKojiNo(Table, kojiNo);
    // Placeholders are filled in order, so the key's value has to follow all the SET values.
    params << same.value;
    db.exec(QStringLiteral(R"(UPDATE "工事概要" SET %1 WHERE %2)").arg(sets.join(QStringLiteral(", ")), same.sql), params);
}
}  // namespace

const QStringList &gaiyoSheetColumns() {
    static const QStringList cols = [] {
        QStringList l;
        for (const Schema::Column &c : Schema::table(Table).columns)
            if (!reserved().contains(c.name))
                l << c.name;
        return l;
    }();
    return cols;
}

bool isGaiyoNumberColumn(const QString &column) {
    return isNumberType(Schema::column(Table, column).type);
}

QVariantMap Gaiyo_Read(Db &db, const QString &kojiNo) {
    QVariantMap out;
    const Schema::Condition same = Schema::sameKojiNo(Table, kojiNo);
    Db::Rows r = db.query(QStringLiteral(R"(SELECT * FROM "工事概要" WHERE %1)").arg(same.sql), {same.value});
    if (r.next())
        for (int i = 0; i < r.fieldCount(); ++i)
            out.insert(r.fieldName(i), r.value(i));
    return out;
}

void Gaiyo_Save(Db &db, const QString &kojiNo, const QString &kojiMeisyo, const QVariantMap &values) {
    Transaction tx(db);
    // The check shares the transaction with the write and comes first, so that a refusal leaves
    // the row untouched.
    requireProject(db, kojiNo, kojiMeisyo);
    writeRow(db, kojiNo, values);
    tx.commit();
}

// Uses the same conversion as the write, so the result is the name as the column holds it, not a
// longer typed text.
QString Gaiyo_StoredName(const QVariantMap &values) {
    const QString column = QStringLiteral("工事名称");
    return vText(stored(Schema::column(Table, column), values.value(column))).trimmed();
}

bool Gaiyo_SaveNew(Db &db, const QString &kojiNo, const QVariantMap &values) {
    Transaction tx(db);
    if (rowExists(db, kojiNo))
        return false;
    Write_CodeLists(db, kojiNo);
    writeRow(db, kojiNo, values);
    tx.commit();
    return true;
}

FloorCounts Gaiyo_FloorCounts(Db &db, const QString &kojiNo) {
    FloorCounts f;
    const Schema::Condition same = Schema::sameKojiNo(Table, kojiNo);
    Db::Rows r = db.query(QStringLiteral(R"(SELECT "階数Ｕ", "階数Ｏ", "階数ＰＨ" FROM "工事概要" WHERE %1)").arg(same.sql),
                          {same.value});
    if (r.next()) {
        f.u = r.value(0);
        f.o = r.value(1);
        f.ph = r.value(2);
    }
    return f;
}

QVariantMap Get_GaiyoMente(Db &master) {
    QVariantMap out;
    Db::Rows r = master.query(QStringLiteral(R"(SELECT * FROM "工事概要ﾒﾝﾃﾏｽﾀ")"));
    if (!r.next())
        return out;
    static const char *const headings[][2] = {
        {"地業工事", "地業"}, {"外部仕上", "外部"}, {"内部仕上", "内部"}, {"設備", "設備"}, {"その他", "その他"}};
    static const char *const digits[] = {"１", "２", "３", "４", "５"};
    for (const auto &h : headings) {
        out.insert(QString::fromUtf8(h[1]), vText(r.value(QString::fromUtf8(h[0]))));
        // For 地業 and １ this copies 地業１ and 地業１内容; with the heading that makes 11 entries for each
        // of the five groups.
        for (const char *d : digits) {
            const QString item = QString::fromUtf8(h[1]) + QString::fromUtf8(d);
            out.insert(item, vText(r.value(item)));
            out.insert(item + QStringLiteral("内容"), vText(r.value(item + QStringLiteral("内容"))));
        }
    }
    return out;
}

// mid() past the end yields an empty string: 20240315 gives 2024年03月15日 after the leading space,
// while 2024 gives 2024年月日.
QString dateCaption(const QString &s) {
    return QStringLiteral("　") + s.mid(0, 4) + QStringLiteral("年") + s.mid(4, 2) + QStringLiteral("月") + s.mid(6, 2) +
           QStringLiteral("日");
}
