/*
 * Carries quantity rows from a database table to sheet texts and back. Entry_Load reads the
 * project's rows whole, lets worker threads turn their codes and numbers into texts, and lays the
 * rows out by tab and row number. Entry_Save deletes the project's rows and inserts what the
 * sheets now hold. The EntryData of the load links the two: a cell whose text still equals the
 * loaded one keeps its stored value, so a save needs the very EntryData its rows came from. The
 * caller's EntryLists translate between names and codes in both directions.
 */
#include "quantities/M_部位階別データ.h"
#include "core/M_物件管理.h"
#include "platform/BlockWork.h"
#include "platform/Db.h"
#include "platform/NumberText.h"
#include "platform/Schema.h"
#include "platform/Variant.h"

#include <QHash>

#include <algorithm>
#include <optional>

namespace {
const QString KojiNo = QStringLiteral("工事ＮＯ");
const QString Material = QStringLiteral("部材コード");
const QString No = QStringLiteral("NO");

const CodeName *byName(const std::vector<CodeName> &list, const QString &name) {
    for (const CodeName &c : list)
        if (c.name == name)
            return &c;
    return nullptr;
}

// Fifteen significant digits hide binary noise: a stored 0.30000000000000004 reads "0.3", while
// 1234.5 stays "1234.5". Null gives an empty cell, and a value that does not convert to a number
// shows its own text.
QString numberText(const QVariant &v) {
    if (!v.isValid() || v.isNull())
        return QString();
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? QString::number(d, 'g', 15) : vText(v);
}

// A list's names by code, the first of a code winning, for the many rows
// of a load. A stored whole number is looked up without making its text.
class NameOf {
public:
    // A list of up to 16 codes is copied and scanned in order; a longer one is hashed by text. The
    // number index is filled in both cases.
    explicit NameOf(const std::vector<CodeName> &list) : m_inOrder(list.size() <= SmallList) {
        if (m_inOrder)
            m_list = list;
        for (auto it = list.rbegin(); it != list.rend(); ++it) {   // backwards: the first of a code wins
            if (!m_inOrder)
                m_byText.insert(it->code, it->name);
            bool ok = false;
            const qint64 n = it->code.toLongLong(&ok);
            // Without this test the code "01" would answer for a stored integer 1, whose text "1"
            // does not match it; the number path has to give what the text path would.
            if (ok && QString::number(n) == it->code)   // the number's own text ("1", not "01")
                m_byNumber.insert(n, it->name);
        }
    }
    // The name of the stored value's text (trimmed when asked).
    QString operator()(const QVariant &v, bool trim) const {
        const int type = v.typeId();
        // Null is excluded first because a null integer would convert to 0 and could find the name
        // of code 0. Strings, doubles and other types go on to the text comparison.
        if (!v.isNull() && (type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::UInt))
            return m_byNumber.value(v.toLongLong());
        const QString t = vText(v);
        const QString key = trim ? t.trimmed() : t;
        if (!m_inOrder)
            return m_byText.value(key);
        // a few codes: compared in order rather than hashed
        for (const CodeName &c : m_list)
            if (c.code == key)
                return c.name;
        return QString();
    }

private:
    static constexpr size_t SmallList = 16;
    bool m_inOrder;
    std::vector<CodeName> m_list;
    QHash<QString, QString> m_byText;
    QHash<qint64, QString> m_byNumber;
};

// Built once per load, then read by several worker threads; lookups are const and change nothing.
// codeLists keeps the order of EntryLists::codeLists, so EntryColumn::list indexes both.
struct Names {
    NameOf floors, parts;
    std::vector<NameOf> codeLists;
    explicit Names(const EntryLists &l) : floors(l.floors), parts(l.parts) {
        for (const std::vector<CodeName> &c : l.codeLists)
            codeLists.emplace_back(c);
    }
};

// A code without a name gives an empty text, which Entry_Save takes as unchanged while the cell
// stays empty. Floor codes are trimmed before the lookup; part and list codes are compared as
// stored.
QString cellText(const EntryColumn &c, const QVariant &v, const Names &names) {
    switch (c.kind) {
    case EntryColumn::Kind::Floor:
        return names.floors(v, true);
    case EntryColumn::Kind::Part:
        return names.parts(v, false);
    case EntryColumn::Kind::Code:
        return v.isNull() || !v.isValid() ? QString() : names.codeLists[size_t(c.list)](v, false);
    case EntryColumn::Kind::Text:
        return vText(v);
    case EntryColumn::Kind::Number:
        return numberText(v);
    case EntryColumn::Kind::Free:
        break;
    }
    return QString();
}

const QVariant &valueAt(const QVariantList &row, int i) {
    static const QVariant none;
    return i >= 0 && i < row.size() ? row.at(i) : none;
}

// A stored row, the sheet that shows it and its texts there.
struct Loaded {
    QVariantList row;
    std::optional<size_t> tab;   // none: no sheet shows it
    QStringList texts;
};

bool anyText(const QStringList &texts) {
    return std::any_of(texts.begin(), texts.end(), [](const QString &t) { return !t.isEmpty(); });
}

// A row in the order of the table's columns, set by column name.
class TableRow {
public:
    explicit TableRow(const QString &table) : m_table(table) {
        const Schema::Table &t = Schema::table(table);
        for (size_t i = 0; i < t.columns.size(); ++i)
            m_at.insert(t.columns[i].name, int(i));
    }
    int size() const { return int(m_at.size()); }
    int indexOf(const QString &column) const { return m_at.value(column, -1); }
    void set(QVariantList &row, const QString &column, const QVariant &v) const {
        const int i = indexOf(column);
        if (i < 0)
            Schema::column(m_table, column);   // throws for the unknown one
        row[i] = v;
    }
private:
    QString m_table;
    QHash<QString, int> m_at;
};

// The table values of one sheet column's text (floor also gives the class).
void writeColumn(QVariantList &row, const TableRow &out, const EntryColumn &c, const QString &text, const EntryLists &lists,
                 bool floorClass) {
    switch (c.kind) {
    case EntryColumn::Kind::Floor: {
        const CodeName *f = text.isEmpty() ? nullptr : byName(lists.floors, text);
        const int code = f ? f->code.toInt() : 0;
        out.set(row, c.column, code);
        // Floor code 1 gives class 1, 5 gives 2 and 11 gives 3; code 0, for an empty or unknown
        // floor, also gives 3.
        if (floorClass)
            out.set(row, QStringLiteral("階区分コード"), code == 1 ? 1 : (code >= 2 && code <= 10 ? 2 : 3));
        break;
    }
    case EntryColumn::Kind::Part: {
        const QString t = text.trimmed();
        const CodeName *p = t.isEmpty() ? nullptr : byName(lists.parts, t);
        out.set(row, c.column, p ? p->code.toInt() : 0);
        break;
    }
    case EntryColumn::Kind::Code: {
        const CodeName *p = byName(lists.codeLists[size_t(c.list)], text);
        out.set(row, c.column, p ? QVariant(p->code) : vNull());
        break;
    }
    case EntryColumn::Kind::Text:
        out.set(row, c.column, text.isEmpty() ? c.empty : text);
        break;
    case EntryColumn::Kind::Number: {
        double d = 0;
        if (!text.trimmed().isEmpty())
            NumberText::parse(text, &d);
        out.set(row, c.column, d);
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

// There is no ORDER BY: when a code or name occurs twice, the first one the database returns wins
// in the lookups.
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
    for (int i = 0; i < r.fieldCount(); ++i)
        d.fields << r.fieldName(i);
    const int n = int(d.fields.size());
    d.tabs.resize(def.tabs.size());
    const Names names(lists);
    // A missing column gives -1, for which row.value() returns an invalid value; without 部材コード or
    // NO, no row finds a sheet.
    const int materialAt = int(d.fields.indexOf(Material)), noAt = int(d.fields.indexOf(No));
    // the field of each sheet column (-1: none, an empty value)
    std::vector<std::vector<int>> fieldOf(def.tabs.size());
    for (size_t t = 0; t < def.tabs.size(); ++t)
        for (const EntryColumn &c : def.tabs[t].columns)
            fieldOf[t].push_back(c.column.isEmpty() ? -1 : int(d.fields.indexOf(c.column)));
    // the sheet a stored row goes to, or none
    const auto tabOf = [&def, materialAt, noAt](const QVariantList &row) -> std::optional<size_t> {
        const QVariant materialV = row.value(materialAt);
        const int material = materialV.toInt();
        const auto tab = std::find_if(def.tabs.begin(), def.tabs.end(), [material](const EntryTab &t) { return t.material == material; });
        // A null 部材コード converts to 0, so it is tested apart to keep it from matching a tab of
        // material 0. NO counts from 1, and lower values have no sheet row.
        if (tab == def.tabs.end() || materialV.isNull() || row.value(noAt).toInt() < 1)
            return std::nullopt;
        return size_t(tab - def.tabs.begin());
    };
    // Turning values into texts costs half of reading them: blocks of rows
    // get their texts on other threads while the connection reads on.
    BlockWork<QVariantList, Loaded> loaded(1024, [&](std::vector<QVariantList> rows) {
        std::vector<Loaded> out(rows.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            Loaded &l = out[i];
            l.row = std::move(rows[i]);
            l.tab = tabOf(l.row);
            if (!l.tab)
                continue;
            const EntryTab &tab = def.tabs[*l.tab];
            l.texts.reserve(qsizetype(tab.columns.size()));
            for (size_t c = 0; c < tab.columns.size(); ++c)
                l.texts << cellText(tab.columns[c], valueAt(l.row, fieldOf[*l.tab][c]), names);
        }
        return out;
    });
    // Reading from the connection stays on this thread; the conversion works on copied values.
    // names, def and fieldOf are captured by reference and must live until take() has returned.
    while (r.next()) {
        QVariantList row;
        row.reserve(n);
        for (int i = 0; i < n; ++i)
            row << r.value(i);
        loaded.push(std::move(row));
    }
    std::vector<Loaded> rows = loaded.take();
    d.stored.reserve(rows.size());
    d.storedTexts.reserve(rows.size());
    // The largest NO sets the length of a tab: with rows 1, 2 and 5 it gets five rows, of which 3
    // and 4 become gaps. Placing therefore waits until the whole result has been seen.
    std::vector<int> largest(def.tabs.size(), 0);
    struct Placed {
        size_t tab;
        int stored, no;
    };
    std::vector<Placed> placed;
    for (Loaded &l : rows) {
        // stored and storedTexts grow together, also for unshown rows, so one index serves both.
        // EntryRow::stored and the window's hidden column carry this index.
        const int i = int(d.stored.size());
        if (l.tab) {
            const int no = l.row.value(noAt).toInt();
            largest[*l.tab] = std::max(largest[*l.tab], no);
            placed.push_back({*l.tab, i, no});
        } else {
            d.unshown.push_back(i);
        }
        d.stored.push_back(std::move(l.row));
        d.storedTexts.push_back(std::move(l.texts));
    }
    for (size_t t = 0; t < def.tabs.size(); ++t)
        d.tabs[t].resize(size_t(largest[t]));
    for (const Placed &p : placed) {
        // The index is in range because tabOf refused numbers below 1 and the tab was sized to the
        // largest one.
        EntryRow &row = d.tabs[p.tab][size_t(p.no - 1)];
        row.texts = d.storedTexts[size_t(p.stored)];
        row.stored = p.stored;
    }
    // the rows the stored numbering skipped
    for (size_t t = 0; t < def.tabs.size(); ++t)
        for (EntryRow &row : d.tabs[t])
            if (row.stored < 0) {
                row.gap = true;
                row.texts = QStringList(qsizetype(def.tabs[t].columns.size()));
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
                // A blank number cell passes and is later stored as 0. The typed text is the last
                // argument filled in, so a "%1" in it is not mistaken for a placeholder.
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

// All rows of the project are replaced, so loaded has to come from Entry_Load for the same
// project, and the row.stored indexes must point into it; they are used unchecked.
void Entry_Save(Db &data, const EntryDef &def, const EntryLists &lists, const QString &kojiNo, const QString &kojiMeisyo,
                const EntryData &loaded, const std::vector<std::vector<EntryRow>> &tabs) {
    Transaction tx(data);
    // Checked inside the transaction and ahead of the DELETE, so that a number which now belongs
    // to another project costs no rows.
    requireProject(data, kojiNo, kojiMeisyo);
    const Schema::Condition same = Schema::sameKojiNo(def.table, kojiNo);
    data.exec(QStringLiteral("DELETE FROM %1 WHERE %2").arg(Db::quoted(def.table), same.sql), {same.value});
    const TableRow table(def.table);
    // where each field as read goes in a row of the table
    std::vector<int> fieldAt;
    // A field as read that the schema does not list gets -1 and is dropped by storedRow; a schema
    // column that was not read is written as Null.
    for (const QString &f : loaded.fields)
        fieldAt.push_back(table.indexOf(f));
    auto storedRow = [&](int i) {
        QVariantList row(table.size(), vNull());
        const QVariantList &was = loaded.stored[size_t(i)];
        for (size_t f = 0; f < fieldAt.size(); ++f)
            if (fieldAt[f] >= 0)
                row[fieldAt[f]] = was.value(qsizetype(f));
        return row;
    };
    std::vector<QVariantList> out;
    for (int i : loaded.unshown)
        out.push_back(storedRow(i));
    for (size_t t = 0; t < tabs.size() && t < def.tabs.size(); ++t) {
        const EntryTab &tab = def.tabs[t];
        const std::vector<EntryRow> &rows = tabs[t];
        // a stored row left as loaded counts as used even when it shows nothing
        auto unchanged = [&loaded](const EntryRow &row) {
            // Both lists need one text per tab column; a list of another length would make an
            // untouched row look changed.
            return row.stored >= 0 && row.texts == loaded.storedTexts[size_t(row.stored)];
        };
        size_t last = rows.size();
        // Trims the blank tail. If row 3 is the last with text but row 5 is a loaded row that
        // shows nothing and was left so, last is 5. Blank rows further up that are not gaps are
        // written too.
        while (last > 0 && !anyText(rows[last - 1].texts) && !unchanged(rows[last - 1]))
            --last;
        for (size_t r = 0; r < last; ++r) {
            const EntryRow &row = rows[r];
            // A gap left blank stays a hole in the numbering; once it has text it is written as a
            // new row, because its stored index is -1.
            if (row.gap && !anyText(row.texts))
                continue;
            const QStringList *was = row.stored >= 0 ? &loaded.storedTexts[size_t(row.stored)] : nullptr;
            QVariantList values = was ? storedRow(row.stored) : QVariantList(table.size(), vNull());
            if (!was)   // a stored row keeps its number as stored
                table.set(values, KojiNo, kojiNo);
            table.set(values, Material, tab.material);
            // NO follows the sheet position, so a stored row that moved from row 4 to row 6 is
            // written with 6.
            table.set(values, No, int(r + 1));
            for (size_t c = 0; c < tab.columns.size(); ++c) {
                const EntryColumn &col = tab.columns[c];
                const QString text = row.texts.value(qsizetype(c));
                // An equal text means untouched. A code without a name keeps its code while the
                // cell is blank, a number keeps digits beyond the fifteen shown, and an untouched
                // floor keeps its stored class. Clearing a shown number differs from the loaded
                // text and stores 0.
                if (col.kind == EntryColumn::Kind::Free || (was && was->value(qsizetype(c)) == text))
                    continue;
                writeColumn(values, table, col, text, lists, def.writesFloorClass);
            }
            out.push_back(std::move(values));
        }
    }
    Schema::insertRows(data, def.table, out);
    tx.commit();
}
