#include "quantities/M_部位階別データ.h"
#include "platform/Db.h"
#include "platform/NumberText.h"
#include "platform/Schema.h"
#include "platform/Variant.h"

#include <algorithm>

namespace {
const QString KojiNo = QStringLiteral("工事ＮＯ");
const QString Material = QStringLiteral("部材コード");
const QString No = QStringLiteral("NO");

QString nameOf(const std::vector<CodeName> &list, const QString &code) {
    for (const CodeName &c : list)
        if (c.code == code)
            return c.name;
    return QString();
}
const CodeName *byName(const std::vector<CodeName> &list, const QString &name) {
    for (const CodeName &c : list)
        if (c.name == name)
            return &c;
    return nullptr;
}

QString numberText(const QVariant &v) {
    if (!v.isValid() || v.isNull())
        return QString();
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? QString::number(d, 'g', 15) : vText(v);
}

QString cellText(const EntryColumn &c, const QVariantMap &row, const EntryLists &lists) {
    const QVariant v = row.value(c.column);
    switch (c.kind) {
    case EntryColumn::Kind::Floor:
        return nameOf(lists.floors, vText(v).trimmed());
    case EntryColumn::Kind::Part:
        return nameOf(lists.parts, vText(v));
    case EntryColumn::Kind::Code:
        return v.isNull() || !v.isValid() ? QString() : nameOf(lists.codeLists[size_t(c.list)], vText(v));
    case EntryColumn::Kind::Text:
        return vText(v);
    case EntryColumn::Kind::Number:
        return numberText(v);
    case EntryColumn::Kind::Free:
        break;
    }
    return QString();
}

bool anyText(const QStringList &texts) {
    return std::any_of(texts.begin(), texts.end(), [](const QString &t) { return !t.isEmpty(); });
}

// The table values of one sheet column's text (floor also gives the class).
void writeColumn(QVariantMap &out, const EntryColumn &c, const QString &text, const EntryLists &lists, bool floorClass) {
    switch (c.kind) {
    case EntryColumn::Kind::Floor: {
        const CodeName *f = text.isEmpty() ? nullptr : byName(lists.floors, text);
        const int code = f ? f->code.toInt() : 0;
        out.insert(c.column, code);
        if (floorClass)
            out.insert(QStringLiteral("階区分コード"), code == 1 ? 1 : (code >= 2 && code <= 10 ? 2 : 3));
        break;
    }
    case EntryColumn::Kind::Part: {
        const QString t = text.trimmed();
        const CodeName *p = t.isEmpty() ? nullptr : byName(lists.parts, t);
        out.insert(c.column, p ? p->code.toInt() : 0);
        break;
    }
    case EntryColumn::Kind::Code: {
        const CodeName *p = byName(lists.codeLists[size_t(c.list)], text);
        out.insert(c.column, p ? QVariant(p->code) : vNull());
        break;
    }
    case EntryColumn::Kind::Text:
        out.insert(c.column, text.isEmpty() ? c.empty : text);
        break;
    case EntryColumn::Kind::Number: {
        double d = 0;
        if (!text.trimmed().isEmpty())
            NumberText::parse(text, &d);
        out.insert(c.column, d);
        break;
    }
    case EntryColumn::Kind::Free:
        break;
    }
}
}  // namespace

std::vector<CodeName> readCodeNames(Db &db, const QString &sql, const QVariantList &params) {
    std::vector<CodeName> out;
    Db::Rows r = db.query(sql, params);
    while (r.next())
        out.push_back({vText(r.value(0)), vText(r.value(1))});
    return out;
}

std::vector<CodeName> projectCodeList(Db &data, const QString &table, const QString &kojiNo) {
    const Schema::Condition c = Schema::sameKojiNo(table, kojiNo);
    return readCodeNames(data, QStringLiteral(R"(SELECT "コード", "名称" FROM %1 WHERE %2)").arg(Db::quoted(table), c.sql), {c.value});
}

std::vector<CodeName> projectFloors(Db &data, const QString &kojiNo, bool byCode) {
    const Schema::Condition c = Schema::sameKojiNo(QStringLiteral("物件用階"), kojiNo);
    return readCodeNames(data,
                         QStringLiteral(R"(SELECT "階コード", "階名称" FROM "物件用階" WHERE %1%2)")
                             .arg(c.sql, byCode ? QStringLiteral(R"( ORDER BY "階コード")") : QString()),
                         {c.value});
}

QStringList namesOf(const std::vector<CodeName> &list, bool trimmed) {
    QStringList out;
    for (const CodeName &c : list)
        out << (trimmed ? c.name.trimmed() : c.name);
    return out;
}

EntryData Entry_Load(Db &data, const EntryDef &def, const EntryLists &lists, const QString &kojiNo) {
    EntryData d;
    const Schema::Condition same = Schema::sameKojiNo(def.table, kojiNo);
    Db::Rows r = data.query(QStringLiteral("SELECT * FROM %1 WHERE %2").arg(Db::quoted(def.table), same.sql), {same.value});
    while (r.next()) {
        QVariantMap row;
        for (int i = 0; i < r.fieldCount(); ++i)
            row.insert(r.fieldName(i), r.value(i));
        d.stored.push_back(row);
    }
    d.storedTexts.resize(d.stored.size());
    d.tabs.resize(def.tabs.size());
    std::vector<int> largest(def.tabs.size(), 0);
    std::vector<std::pair<size_t, int>> placed;   // (tab, stored index)
    for (size_t i = 0; i < d.stored.size(); ++i) {
        const QVariantMap &row = d.stored[i];
        const int material = row.value(Material).toInt(), no = row.value(No).toInt();
        const auto tab = std::find_if(def.tabs.begin(), def.tabs.end(), [material](const EntryTab &t) { return t.material == material; });
        if (tab == def.tabs.end() || row.value(Material).isNull() || no < 1) {
            d.unshown.push_back(int(i));
            continue;
        }
        const size_t t = size_t(tab - def.tabs.begin());
        for (const EntryColumn &c : tab->columns)
            d.storedTexts[i] << cellText(c, row, lists);
        largest[t] = std::max(largest[t], no);
        placed.push_back({t, int(i)});
    }
    for (size_t t = 0; t < def.tabs.size(); ++t) {
        d.tabs[t].resize(size_t(largest[t]));
        for (EntryRow &row : d.tabs[t]) {
            row.gap = true;
            for (size_t c = 0; c < def.tabs[t].columns.size(); ++c)
                row.texts << QString();
        }
    }
    for (const auto &[t, i] : placed) {
        EntryRow &row = d.tabs[t][size_t(d.stored[size_t(i)].value(No).toInt() - 1)];
        row.texts = d.storedTexts[size_t(i)];
        row.stored = i;
        row.gap = false;
    }
    return d;
}

QString Entry_CheckNumbers(const EntryDef &def, const std::vector<std::vector<EntryRow>> &tabs, const QStringList &tabCaptions) {
    for (size_t t = 0; t < tabs.size() && t < def.tabs.size(); ++t) {
        const std::vector<EntryColumn> &cols = def.tabs[t].columns;
        for (size_t r = 0; r < tabs[t].size(); ++r)
            for (size_t c = 0; c < cols.size(); ++c) {
                if (cols[c].kind != EntryColumn::Kind::Number)
                    continue;
                const QString text = tabs[t][r].texts.value(qsizetype(c)).trimmed();
                double d = 0;
                if (!text.isEmpty() && !NumberText::parse(text, &d))
                    return QStringLiteral("%1 %2行 %3列: 「%4」は数値ではありません。")
                        .arg(tabCaptions.value(qsizetype(t)))
                        .arg(r + 1)
                        .arg(c + 1)
                        .arg(text);
            }
    }
    return QString();
}

void Entry_Save(Db &data, const EntryDef &def, const EntryLists &lists, const QString &kojiNo, const EntryData &loaded,
                const std::vector<std::vector<EntryRow>> &tabs) {
    Transaction tx(data);
    const Schema::Condition same = Schema::sameKojiNo(def.table, kojiNo);
    data.exec(QStringLiteral("DELETE FROM %1 WHERE %2").arg(Db::quoted(def.table), same.sql), {same.value});
    for (int i : loaded.unshown)
        Schema::insert(data, def.table, loaded.stored[size_t(i)]);
    for (size_t t = 0; t < tabs.size() && t < def.tabs.size(); ++t) {
        const EntryTab &tab = def.tabs[t];
        const std::vector<EntryRow> &rows = tabs[t];
        // a stored row left as loaded counts as used even when it shows nothing
        auto unchanged = [&loaded](const EntryRow &row) {
            return row.stored >= 0 && row.texts == loaded.storedTexts[size_t(row.stored)];
        };
        size_t last = rows.size();
        while (last > 0 && !anyText(rows[last - 1].texts) && !unchanged(rows[last - 1]))
            --last;
        for (size_t r = 0; r < last; ++r) {
            const EntryRow &row = rows[r];
            if (row.gap && !anyText(row.texts))
                continue;
            const QStringList *was = row.stored >= 0 ? &loaded.storedTexts[size_t(row.stored)] : nullptr;
            QVariantMap values = was ? loaded.stored[size_t(row.stored)] : QVariantMap();
            if (!was)   // a stored row keeps its number as stored
                values.insert(KojiNo, kojiNo);
            values.insert(Material, tab.material);
            values.insert(No, int(r + 1));
            for (size_t c = 0; c < tab.columns.size(); ++c) {
                const EntryColumn &col = tab.columns[c];
                const QString text = row.texts.value(qsizetype(c));
                if (col.kind == EntryColumn::Kind::Free || (was && was->value(qsizetype(c)) == text))
                    continue;
                writeColumn(values, col, text, lists, def.writesFloorClass);
            }
            Schema::insert(data, def.table, values);
        }
    }
    tx.commit();
}
