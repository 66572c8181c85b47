/*
 * Finds projects in 工事概要 by typed conditions or by a cell of the use-by-class count, and turns
 * them into list rows. Both searches collect SQL fragments and their parameters in a Where, which
 * starts out limited to データ区分 '0', and hand it to listRows, which joins the fragments with AND and
 * formats the result. Typed text travels as parameters; only column names and fixed SQL enter the
 * statement. The searches differ in how they show a total of 0, chosen through PerM2.
 */
#include "core/M_検索.h"
#include "core/M_A002.h"
#include "core/M_物件一覧.h"
#include "platform/Db.h"
#include "platform/Dialect.h"
#include "platform/NumberText.h"
#include "platform/Variant.h"


namespace {
// Parameters are bound by position, so the values in params must follow the order of the
// placeholders in parts. Adding both through add keeps them in step.
struct Where {
    QStringList parts{QStringLiteral(R"("データ区分" = '0')")};
    QVariantList params;
    void add(const QString &part, const QVariantList &values) {
        parts << part;
        params << values;
    }
};

// Contains: case as the old server compared, on both engines.
QString containsSql(Db &db, const QString &column) {
    return QStringLiteral(R"(%1 %2 ? ESCAPE '\')").arg(Db::quoted(column), db.dialect().likeCaseless());
}

// A text of digits as a number; anything else is no number (NULL).
QString digitsAsNumber(Db &db, const QString &column) {
    return db.dialect().digitsAsNumber(QStringLiteral("TRIM(%1)").arg(Db::quoted(column)));
}

// Accepts ASCII digits only; full-width digits, signs and an empty text are refused.
bool digitsOnly(const QString &s) {
    if (s.isEmpty())
        return false;
    for (const QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// Either end of a range; an end that is no number sets no limit.
void addRange(Where &w, const QString &expr, const QString &type, const QVariant &from, const QVariant &to) {
    // An invalid QVariant marks a missing end. From 100 with no upper end adds only the >= part;
    // with both ends missing the column is not restricted at all.
    if (from.isValid())
        w.add(QStringLiteral("%1 >= CAST(? AS %2)").arg(expr, type), {from});
    if (to.isValid())
        w.add(QStringLiteral("%1 <= CAST(? AS %2)").arg(expr, type), {to});
}

QVariant numberOf(const QString &text) {
    double d = 0;
    return NumberText::parse(text, &d) ? QVariant(d) : QVariant();
}

// Blanks at the ends do not matter, but a separator does: 20240401 becomes a limit, 2024/04/01
// sets none.
QVariant digitsOf(const QString &text) {
    const QString t = text.trimmed();
    return digitsOnly(t) ? QVariant(t.toLongLong()) : QVariant();
}

enum class PerM2 {
    Search,     // a total of 0 leaves the cell empty
    UseClass,   // any total is shown
};

std::vector<QStringList> listRows(Db &db, const Where &w, PerM2 rule) {
    // All totals are read at once and looked up by trimmed number below, instead of one query for
    // each project.
    const QHash<QString, double> totals = amountTotals(db);
    Db::Rows r = db.query(
        QStringLiteral(R"(SELECT "工事ＮＯ", "工事名称", "建設地", "発注", "区分", "用途名称", "構造名称", "階数Ｕ", "階数Ｏ", )"
                       R"("階数ＰＨ", "法廷延床面積", "見積日付" FROM "工事概要" WHERE %1 ORDER BY "工事ＮＯ")")
            .arg(w.parts.join(QStringLiteral(" AND "))),
        w.params);
    std::vector<QStringList> rows;
    while (r.next()) {
        QStringList row;
        const QString no = vText(r.value(0)).trimmed();
        row << no;
        for (int i = 1; i <= 6; ++i)
            row << vText(r.value(i)).trimmed();
        row << QStringLiteral("B") + Format_Zero(r.value(7), 1) + QStringLiteral("-") + Format_Zero(r.value(8), 2) +
                   QStringLiteral("-P") + Format_Zero(r.value(9), 1);
        const QVariant area = r.value(10);
        row << listNumberText(area);
        QString perM2;
        const auto it = totals.constFind(no);
        // A project without a total has an empty cell in both searches. An area of 0 or Null gives
        // "0" instead of a division: a total of 500000 shows 2000 for an area of 250 and 0 for an
        // area of 0.
        if (it != totals.constEnd() && (rule == PerM2::UseClass || *it != 0.0))
            perM2 = area.toDouble() != 0.0 ? listNumberText(*it / area.toDouble()) : QStringLiteral("0");
        row << perM2 << dateText(r.value(11));
        rows.push_back(std::move(row));
    }
    return rows;
}
}  // namespace

QString containsPattern(const QString &text) {
    // "%" and "_" typed stay wildcards; the backslash is the escape of
    // containsSql, so a typed one is doubled to stand for itself
    QString t = text;
    t.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return QLatin1Char('%') + t + QLatin1Char('%');
}

// Conditions left empty add nothing, so with none filled in the result is every project of データ区分
// '0'.
std::vector<QStringList> searchProjects(Db &db, const std::vector<SearchCondition> &conditions) {
    Where w;
    for (const SearchCondition &c : conditions) {
        switch (c.kind) {
        case SearchCondition::Kind::TextRange:
            // One missing end drops the whole condition, unlike the number and date ranges. The
            // comparison is by text, so 10 lies before 9.
            if (!c.from.isEmpty() && !c.to.isEmpty())
                w.add(QStringLiteral("TRIM(%1) BETWEEN ? AND ?").arg(Db::quoted(c.column)), {c.from.trimmed(), c.to.trimmed()});
            break;
        case SearchCondition::Kind::Contains:
            // An empty text must be skipped: its pattern would be %%, which does not match Null,
            // and projects with nothing in the column would drop out.
            if (!c.from.isEmpty())
                w.add(containsSql(db, c.column), {containsPattern(c.from)});
            break;
        case SearchCondition::Kind::NumberRange:
            addRange(w, Db::quoted(c.column), QStringLiteral("DOUBLE PRECISION"), numberOf(c.from), numberOf(c.to));
            break;
        case SearchCondition::Kind::DateRange:
            // A stored date that is not all digits becomes NULL and fails either comparison, so
            // such projects drop out once an end is set.
            addRange(w, digitsAsNumber(db, c.column), QStringLiteral("BIGINT"), digitsOf(c.from), digitsOf(c.to));
            break;
        }
    }
    return listRows(db, w, PerM2::Search);
}

std::vector<UseClassCount> useClassCounts(Db &db) {
    std::vector<UseClassCount> out;
    // COUNT on the number column passes over rows whose number is Null. GROUP BY keeps Null and an
    // empty text as separate groups.
    Db::Rows r = db.query(QStringLiteral(R"(SELECT "用途名称", "区分", COUNT("工事ＮＯ") FROM "工事概要" )"
                                         R"(WHERE "データ区分" = '0' GROUP BY "用途名称", "区分")"));
    while (r.next())
        out.push_back({vText(r.value(0)), vText(r.value(1)), r.value(2).toInt()});
    return out;
}

std::vector<QStringList> useClassProjects(Db &db, bool headingRow, bool classColumn, const QString &cellText,
                                          const QString &classText, const QString &useText) {
    if (cellText.isEmpty())
        return {};
    Where w;
    // a text condition, or "has none" for an empty heading
    auto containsOrNone = [&](const QString &column, const QString &text) {
        // COALESCE lets Null and an empty text both count as having none.
        if (text.isEmpty())
            w.add(QStringLiteral("COALESCE(%1, '') = ''").arg(Db::quoted(column)), {});
        else
            w.add(containsSql(db, column), {containsPattern(text)});
    };
    if (headingRow) {
        // An exact match, so a heading does not also bring classes that merely contain its text.
        w.add(QStringLiteral(R"("区分" = ?)"), {cellText});
    } else {
        // Outside a class column the use alone decides, whatever 区分 the projects have.
        if (classColumn)
            containsOrNone(QStringLiteral("区分"), classText);
        containsOrNone(QStringLiteral("用途名称"), useText);
    }
    return listRows(db, w, PerM2::UseClass);
}
