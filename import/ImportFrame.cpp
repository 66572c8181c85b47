#include "import/ImportFrame.h"
#include "core/AppState.h"
#include "core/M_A002.h"
#include "platform/Db.h"
#include "platform/QrtError.h"
#include "platform/Schema.h"
#include "platform/Utf8.h"
#include "platform/Variant.h"

#include <cmath>

namespace Import {

namespace {
const QString Gaiyo = QStringLiteral("工事概要");

// The schema's column that `name` names, matched without regard to width.
const Schema::Column &targetColumn(const QString &table, const QString &name) {
    const Schema::Table &t = Schema::table(table);
    for (const Schema::Column &c : t.columns)
        if (c.name == name)
            return c;
    const QString key = SourceDb::nameKey(name);
    for (const Schema::Column &c : t.columns)
        if (SourceDb::nameKey(c.name) == key)
            return c;
    throw QrtError(3265, u("取込先 %1 に列 %2 がありません。").arg(table, name));
}

QString where(const QString &table, const QString &column, const At &at) {
    QString s = u("取込先 %1 の列 %2").arg(table, column);
    if (!at.table.isEmpty())
        s = u("取込元 %1 の %2 行目、").arg(at.table).arg(at.row) + s;
    return s;
}

// The same for a row the database refused.
QString rowWhere(const QString &table, const At &at) {
    QString s = u("取込先 %1").arg(table);
    if (!at.table.isEmpty())
        s = u("取込元 %1 の %2 行目、").arg(at.table).arg(at.row) + s;
    return s;
}

// Runs a statement; a refusal names the table and the source row.
void execAt(Db &db, const QString &sql, const QVariantList &params, const QString &table, const At &at) {
    try {
        db.exec(sql, params);
    } catch (const QrtError &e) {
        throw QrtError(e.number(), rowWhere(table, at) + u(": ") + e.description(), e.source());
    }
}

QString notChanged(const Target &t) {
    return u("取り込みを中止しました。工事NO [%1] のデータは取り込み前のままです。").arg(t.storedNo());
}

constexpr double MoneyLimit = 922337203685477.0;
}  // namespace

QString kindText(Kind k) {
    switch (k) {
    case Kind::RC: return QString();
    case Kind::RC2: return QStringLiteral("RC2");
    case Kind::ST: return QStringLiteral("ST");
    case Kind::FN: return QStringLiteral("FN");
    case Kind::UN: return QStringLiteral("UN");
    }
    return QString();
}

QString Target::storedNo() const { return Schema::sameKojiNo(Gaiyo, kojiNo).value.toString(); }

Writer::Writer(Db &db, const Target &t) : m_db(db), m_t(t) {}

void Writer::replace(const QString &table) {
    const Schema::Condition same = Schema::sameKojiNo(table, m_t.kojiNo);
    m_db.exec(QStringLiteral("DELETE FROM %1 WHERE %2").arg(Db::quoted(table), same.sql), {same.value});
    m_counts.insert(table, m_counts.value(table));
}

QVariant Writer::checked(const QString &table, const QString &column, const QVariant &value, const At &at) const {
    const Schema::Column &c = targetColumn(table, column);
    auto fail = [&](const QString &why) -> QrtError {
        return QrtError(QrtError::TypeMismatch, where(table, c.name, at) + u(": ") + why);
    };
    if (isNull(value)) {
        if (c.notNull)
            throw fail(u("値がありません。"));
        return vNull();
    }
    double d = 0;
    switch (c.type) {
    case Schema::Type::Text: {
        QString s = value.toString();
        if (s.isNull())
            s = QLatin1String("");   // an empty text, not Null
        if (c.width > 0 && s.size() > c.width)
            throw fail(u("「%1」は %2 文字を超えています。").arg(s).arg(c.width));
        return s;
    }
    case Schema::Type::Integer:
        if (!isVNumeric(value, &d) || d != std::floor(d) || std::fabs(d) > 2147483647.0)
            throw fail(u("「%1」は整数ではありません。").arg(value.toString()));
        return qlonglong(d);
    case Schema::Type::Double:
    case Schema::Type::Money:
        if (!isVNumeric(value, &d) || !std::isfinite(d))
            throw fail(u("「%1」は数値ではありません。").arg(value.toString()));
        if (c.type == Schema::Type::Money && std::fabs(d) > MoneyLimit)
            throw fail(u("「%1」は大きすぎます。").arg(value.toString()));
        return d;
    case Schema::Type::DateTime:
        return value;
    }
    return value;
}

void Writer::insert(const QString &table, const QVariantMap &values, const At &at) {
    const QString noColumn = Schema::kojiNoColumn(table);
    QStringList names, marks;
    QVariantList params;
    names << Db::quoted(noColumn);
    marks << QStringLiteral("?");
    params << checked(table, noColumn, m_t.storedNo(), at);
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const Schema::Column &c = targetColumn(table, it.key());
        if (c.name == noColumn)
            continue;
        names << Db::quoted(c.name);
        marks << QStringLiteral("?");
        params << checked(table, c.name, *it, at);
    }
    execAt(m_db, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                     .arg(Db::quoted(table), names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
           params, table, at);
    m_counts[table] += 1;
    ++m_inserted;
    if (table == Gaiyo)
        m_overviewMade = true;
}

bool Writer::hasGaiyo() {
    const Schema::Condition same = Schema::sameKojiNo(Gaiyo, m_t.kojiNo);
    return !isVEmpty(m_db.scalar(QStringLiteral(R"(SELECT 1 FROM "工事概要" WHERE %1)").arg(same.sql), {same.value}));
}

void Writer::writeGaiyo(const QVariantMap &values, Overview kind, const At &at) {
    if (!hasGaiyo()) {
        // a new overview is a project's, named as the dialog says unless given
        QVariantMap row = values;
        if (!row.contains(u("データ区分")))
            row.insert(u("データ区分"), u("0"));
        if (!row.contains(u("工事名称")))
            row.insert(u("工事名称"), m_t.kojiMeisyo);
        insert(Gaiyo, row, at);
        return;
    }
    if (values.isEmpty())
        return;
    QStringList sets;
    QVariantList params;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const Schema::Column &c = targetColumn(Gaiyo, it.key());
        sets << Db::quoted(c.name) + QStringLiteral(" = ?");
        params << checked(Gaiyo, c.name, *it, at);
    }
    const Schema::Condition same = Schema::sameKojiNo(Gaiyo, m_t.kojiNo);
    params << same.value;
    execAt(m_db, QStringLiteral(R"(UPDATE "工事概要" SET %1 WHERE %2)").arg(sets.join(QLatin1Char(',')), same.sql), params,
           Gaiyo, at);
    m_counts[Gaiyo] += 1;
    if (kind == Rewrite)
        m_overviewMade = true;
}

Counts run(Db &db, const Target &t, const Body &body) {
    if (t.storedNo().isEmpty())
        throw QrtError(QrtError::TypeMismatch, u("工事NOがありません。"));
    Writer w(db, t);
    try {
        Transaction tx(db);
        body(w);
        // rows under a number without an overview would never show in the list
        if (w.inserted() > 0 && !w.hasGaiyo())
            w.writeGaiyo({}, Writer::Rewrite);
        tx.commit();
    } catch (const QrtError &e) {
        throw QrtError(e.number(), e.description() + QLatin1Char('\n') + notChanged(t), e.source());
    }
    if (w.overviewMade()) {
        G().GaiyoMente_Flag = 1;
        G().GaiyoMente_KojiNO = t.storedNo();
    }
    return w.counts();
}

QList<SourceRow> rowsOf(SourceDb &src, const QString &table, const QStringList &columns) {
    if (!src.hasTable(table))
        throw QrtError(QrtError::NoTable, u("取込元にテーブル %1 がありません。").arg(table));
    for (const QString &c : columns)
        if (!src.hasColumn(table, c))
            throw QrtError(3265, u("取込元のテーブル %1 に列 %2 がありません。").arg(table, c));
    return src.rows(table);
}

bool isNull(const QVariant &v) { return !v.isValid() || v.isNull(); }

QString text(const QVariant &v) { return isNull(v) ? QString() : v.toString(); }

QString trimmed(const QVariant &v) { return trimBlanks(text(v)); }

QVariant number(const QVariant &v) {
    if (isNull(v) || trimmed(v).isEmpty())
        return 0;
    if (v.typeId() == QMetaType::QString)
        return trimmed(v);
    return v;
}

}  // namespace Import
