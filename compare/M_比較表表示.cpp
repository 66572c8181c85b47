/*
 * Turns the compared project numbers into a Comparison, a model of text cells. Hikaku_Display
 * trims the numbers, reads the matching rows and hands them to one of three fill functions by
 * kind, each of which also records the shown projects in kojiNos, in sheet order. Hikaku_Heikin
 * may then add an average row or column, computed from the cell texts the fill left behind, so it
 * has to run after it. Hikaku_ActiveKojiNo maps the active cell back to a project number. Row and
 * column positions are the contract between these steps: a fill, its average and the active-cell
 * lookup must agree on them.
 */
#include "compare/M_比較表表示.h"
#include "core/M_A002.h"
#include "platform/Currency.h"
#include "platform/Db.h"
#include "platform/NumberText.h"
#include "platform/Schema.h"
#include "platform/Utf8.h"
#include "platform/Variant.h"
#include "quantities/M_数量集計.h"
#include "records/M_見積金額.h"
#include "records/StructureSums.h"

#include <QHash>
#include <charconv>
#include <cmath>

void CmpSheet::resize(int rows, int cols) {
    // Rows and columns count from 1 while the vector is flat and row by row, hence the -1 on both
    // in the index. Cells outside the old size start as default cells, and cells outside the new
    // size are dropped.
    std::vector<CmpCell> cells(size_t(rows) * size_t(cols));
    for (int r = 1; r <= std::min(rows, m_rows); ++r)
        for (int c = 1; c <= std::min(cols, m_cols); ++c)
            cells[size_t((r - 1) * cols + (c - 1))] = at(r, c);
    // The new vector replaces the old one, so a CmpCell reference taken before a resize or an
    // insertCols must not be used after it.
    m_cells = std::move(cells);
    m_rows = rows;
    m_cols = cols;
}

// Opens `count` blank columns in front of column `col`. The active column is not moved here; the
// average functions that call this shift it themselves.
void CmpSheet::insertCols(int col, int count) {
    const int oldCols = m_cols, cols = m_cols + count;
    std::vector<CmpCell> cells(size_t(m_rows) * size_t(cols));
    for (int r = 1; r <= m_rows; ++r)
        for (int c = 1; c <= cols; ++c) {
            // The old column for each new one, 0 for a blank. Inserting one column at 2 gives 1
            // from 1, 2 blank, 3 from 2. Each old column is the source of a single new one, which
            // is why its cells can be moved instead of copied.
            const int from = c < col ? c : (c < col + count ? 0 : c - count);
            if (from)
                cells[size_t((r - 1) * cols + (c - 1))] = std::move(m_cells[size_t((r - 1) * oldCols + (from - 1))]);
        }
    m_cells = std::move(cells);
    m_cols = cols;
}

QString CmpSheet::display(int row, int col) const {
    // The stored text can hold more digits than are shown. Negative decimals mark a cell whose
    // text is shown as it stands, and a text that is no number is also returned unchanged.
    const CmpCell &cell = at(row, col);
    if (cell.decimals < 0 || cell.text.isEmpty())
        return cell.text;
    bool ok = false;
    const double v = cell.text.toDouble(&ok);
    if (!ok)
        return cell.text;
    // half away from zero, as the figures are rounded elsewhere
    return NumberText::format(Round_Var(v, cell.decimals, 0).toDouble(), cell.decimals, cell.thousands);
}

namespace {
// Writes a number without exponent or trailing zeros: 0.25 at twelve places becomes
// "0.250000000000", then "0.25". An infinite or undefined value becomes an empty text, which the
// sheets treat as no value. The 1e15 limit keeps the cast to qint64 within range.
QString plainDecimals(double v, int decimals) {
    if (!std::isfinite(v))
        return QString();
    // whole figures (most amounts) need no rounding to places
    if (v == std::trunc(v) && std::fabs(v) < 1e15)
        return QString::number(qint64(v));
    QString s = QString::number(v, 'f', decimals);
    // Zeros are cut only behind a decimal point; without this test a "100" written at 0 places
    // would shrink to "1".
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    // A tiny negative figure rounds to "-0.000000000000" and is cut down to "-0", so the sign is
    // dropped here.
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    return s;
}
}  // namespace

// Keeps up to twelve places, for figures that are rounded only when displayed.
QString cmpNumber(double v) { return plainDecimals(v, 12); }

QString cmpRounded(double v, int decimals) {
    // written at the digits it was rounded to: twelve places would show the
    // binary rest of a figure above 8,192 (65333.059999999998)
    return plainDecimals(Round_Var(v, decimals, 0).toDouble(), decimals);
}

namespace {

using StructureRows::num;

// A number cell's value back from its text, as QString::toDouble reads it
// (0 when empty). The sheets' own texts are short ASCII decimals: read
// those without QString's detour.
double cellValue(const QString &t) {
    char buf[40];
    const qsizetype n = t.size();
    if (n < qsizetype(sizeof buf)) {
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t c = t[i].unicode();
            if (c > 0x7f)
                return t.toDouble();
            buf[i] = char(c);
        }
        double d = 0;
        const auto [end, ec] = std::from_chars(buf, buf + n, d);
        if (ec == std::errc() && end == buf + n)
            return d;
    }
    return t.toDouble();
}

// A number into a cell: empty stays empty.
void put(CmpCell &cell, const Num &v, int decimals) {
    // Only the display is rounded: 12.3456 with 2 decimals is shown as 12.35, but later sums read
    // 12.3456 back from the text.
    cell.decimals = decimals;
    cell.text = v ? cmpNumber(*v) : QString();
}
// A ratio, rounded half away from zero to the cell's decimals.
void ratio(CmpCell &cell, const Num &v, int decimals) {
    // Unlike put, this rounds the text itself, so an average over such cells is an average of
    // rounded ratios. The decimals are set even when the value is empty.
    cell.decimals = decimals;
    cell.text = v ? cmpRounded(*v, decimals) : QString();
}
void text(CmpCell &cell, const QString &t) { cell.text = t; }

// A project row of 工事概要.
struct Project {
    QString no, name, site, use, structure, floors;
    Num kenchiku, hotei, yoseki, kiso, chika, chijo;
};

// The compared numbers, trimmed, each once.
QStringList keysOf(const QStringList &compared) {
    // The first appearance fixes the order, and that order becomes the order of the projects on
    // the sheets. " 12", "12" and "" give the single key "12".
    QStringList out;
    QSet<QString> seen;
    for (const QString &no : compared) {
        const QString key = no.trimmed();
        if (!key.isEmpty() && !seen.contains(key)) {
            seen.insert(key);
            out << key;
        }
    }
    return out;
}

// The rows of the compared projects only: a search among many projects
// reads what it shows.
Schema::Condition comparedOnly(Db &data, const char *table, const QStringList &keys) {
    // Returns an SQL condition with one value to bind; the callers append its sql to their WHERE
    // clause and pass the value as the query parameter.
    return Schema::anyKojiNo(data.dialect(), u(table), keys);
}

// Reads the project rows into a hash by trimmed number. The hash has no order, so comparedProjects
// puts them back into key order afterwards. If two rows share a trimmed number, the one read later
// replaces the other.
QHash<QString, Project> readProjects(Db &data, const QStringList &keys) {
    QHash<QString, Project> out;
    const Schema::Condition in = comparedOnly(data, "工事概要", keys);
    Db::Rows r = data.query(u(R"(SELECT TRIM("工事ＮＯ"), "工事名称", "建設地", "用途名称", "構造名称", "階数Ｕ", "階数Ｏ", )"
                              R"("階数ＰＨ", "建築面積", "法廷延床面積", "延容積", "基礎延床面積", "地下延床面積", "地上延床面積" )"
                              R"(FROM "工事概要" WHERE "データ区分" = '0' AND )") + in.sql,
                            {in.value});
    while (r.next()) {
        // Values are fetched by position, so the SELECT list and these indexes must be changed
        // together.
        Project p;
        p.no = vText(r.value(0)).trimmed();
        p.name = vText(r.value(1)).trimmed();
        p.site = vText(r.value(2)).trimmed();
        p.use = vText(r.value(3)).trimmed();
        p.structure = vText(r.value(4)).trimmed();
        // Floors 1, 5 and 1 in 階数Ｕ, 階数Ｏ and 階数ＰＨ give "B1-5-P1".
        p.floors = u("B") + vText(r.value(5)) + u("-") + vText(r.value(6)) + u("-P") + vText(r.value(7));
        p.kenchiku = num(r.value(8));
        p.hotei = num(r.value(9));
        p.yoseki = num(r.value(10));
        p.kiso = num(r.value(11));
        p.chika = num(r.value(12));
        p.chijo = num(r.value(13));
        out.insert(p.no, p);
    }
    return out;
}

// The compared projects that still exist, in list order.
std::vector<Project> comparedProjects(const QHash<QString, Project> &found, const QStringList &keys) {
    // A key without a row is skipped, so the result can be shorter than the keys; everything after
    // this counts projects, not keys.
    std::vector<Project> out;
    for (const QString &key : keys) {
        auto it = found.find(key);
        if (it != found.end())
            out.push_back(*it);
    }
    return out;
}

// The RC aggregates of the compared projects by trimmed number, floor
// classes 1 to 3 only (the comparison's totals are the sum of the three
// classes).
QHash<QString, std::vector<RcSum>> readRcSums(Db &data, const QStringList &keys) {
    // A project without any usable row gets no entry. The fills look it up with value(), which
    // then yields an empty list, and the project still appears on the sheet.
    QHash<QString, std::vector<RcSum>> out;
    const Schema::Condition in = comparedOnly(data, "RC階部位材料別", keys);
    Db::Rows r = data.query(u(R"(SELECT TRIM("工事ＮＯ"), "部材コード", "階区分コード", SUM("数量") FROM "RC階部位材料別" WHERE )") +
                                in.sql + u(R"( GROUP BY TRIM("工事ＮＯ"), "部材コード", "階区分コード")"),
                            {in.value});
    while (r.next()) {
        if (r.value(1).isNull() || r.value(2).isNull())
            continue;
        const int cls = r.value(2).toInt(), material = r.value(1).toInt();
        if (cls < 1 || cls > 3 || material < 1 || material > 3)
            continue;
        out[vText(r.value(0)).trimmed()].push_back({cls, material, num(r.value(3))});
    }
    return out;
}

// The areas are passed by position: the three class areas first, then the total floor area and the
// volume. They share one type, so a swapped pair would still compile and give wrong ratios.
RcClassTable classTable(const Project &p, const std::vector<RcSum> &sums) {
    return Rc_ClassTable(sums, {p.kiso, p.chika, p.chijo, p.hotei, p.yoseki, {}, {}, {}});
}

// A whole-building total exists when any class has that material.
bool any(const RcClassTable &t, Num RcFigures::*m) {
    // The member pointer picks the quantity to test, so one function serves C, K and T. rows[0] to
    // rows[2] are the three floor classes; the total row is not consulted.
    return (t.rows[0].*m).has_value() || (t.rows[1].*m).has_value() || (t.rows[2].*m).has_value();
}
// Blanks a ratio whose quantity is absent, whatever the class table computed for it.
Num when(bool present, const Num &v) { return present ? v : std::nullopt; }

// The captions are a flat list, four per column from top to bottom: entry c * 4 + r goes to row +
// r, column c + 1. A column with four empty captions is left untouched.
void header(CmpSheet &s, int row, const char *const *captions, int count) {
    for (int c = 0; c < count; ++c) {
        if (captions[c * 4][0] == 0 && captions[c * 4 + 1][0] == 0 && captions[c * 4 + 2][0] == 0 && captions[c * 4 + 3][0] == 0)
            continue;
        for (int r = 0; r < 4; ++r)
            s.at(row + r, c + 1).text = u(captions[c * 4 + r]);
    }
}

// ---- kind 1 ----

const int RcDecimals[33] = {0, -1, -1, -1, 2, 2, 3, 3, 1, 3, 2, 1, 3, 2, 1, 3, 2, 1, 3, 2, 1,
                            2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};

// One row per project from row 5, below four heading rows. Columns 1 to 20 hold the identity,
// areas and ratios, and 21 to 32 the class areas and quantities behind them.
void fillRc(Comparison &cmp, const std::vector<Project> &projects, const QHash<QString, std::vector<RcSum>> &sums) {
    CmpSheet &s = cmp.a;
    s.resize(4 + int(projects.size()), 32);
    static const char *const caps[] = {
        "", "", "工事NO", "", "", "", "工事名称", "", "", "", "階構成", "", "", "", "延床面積", "(㎡)",
        "", "", "延容積", "(ｍ3)", "", "", "C/S", "(ｍ3)", "", "延床面積比", "K/S", "(㎡)", "", "", "T/S", "(kg)",
        "延容", "積比", "C/V", "(ｍ3)", "", "ｺﾝｸﾘｰ", "K/C", "(㎡)", "", "ﾄ当り", "T/C", "(kg)",
        "", "延床", "C/S", "(ｍ3)", "基礎階", "ｺﾝｸﾘｰ", "K/C", "(㎡)", "", "ﾄ当り", "T/C", "(kg)",
        "", "延床", "C/S", "(ｍ3)", "地下階", "ｺﾝｸﾘｰ", "K/C", "(㎡)", "", "ﾄ当り", "T/C", "(kg)",
        "", "延床", "C/S", "(ｍ3)", "地上階", "ｺﾝｸﾘｰ", "K/C", "(㎡)", "", "ﾄ当り", "T/C", "(kg)"};
    header(s, 1, caps, 20);
    int row = 4;
    for (const Project &p : projects) {
        ++row;
        // Index i in kojiNos belongs to sheet row 5 + i; selectActive relies on this.
        cmp.kojiNos << p.no;
        for (int c = 4; c <= 32; ++c)
            s.at(row, c).decimals = RcDecimals[c];
        text(s.at(row, 1), p.no);
        text(s.at(row, 2), p.name);
        text(s.at(row, 3), p.floors);
        put(s.at(row, 4), p.hotei, 2);
        put(s.at(row, 5), p.yoseki, 2);
        put(s.at(row, 21), p.kiso, 2);
        put(s.at(row, 22), p.chika, 2);
        put(s.at(row, 23), p.chijo, 2);
        const RcClassTable t = classTable(p, sums.value(p.no));
        // Quantities are grouped by material, ratios by floor class. For k = 1 the quantities go
        // to columns 25, 28 and 31, and the ratios to 15, 16 and 17.
        for (int k = 0; k < 3; ++k) {
            const RcFigures &f = t.rows[size_t(k)];
            put(s.at(row, 24 + k), f.C, 2);
            put(s.at(row, 27 + k), f.K, 2);
            put(s.at(row, 30 + k), f.T, 2);
            ratio(s.at(row, 12 + 3 * k), when(f.C.has_value(), f.CS), 3);
            ratio(s.at(row, 13 + 3 * k), when(f.K.has_value(), f.KC), 2);
            ratio(s.at(row, 14 + 3 * k), when(f.T.has_value(), f.TC), 1);
        }
        const RcFigures &all = t.rows[RcClassTable::Total];
        // For the whole building, K/C and T/C depend on concrete being present, while in the class
        // columns above they depend on their own material.
        const bool C = any(t, &RcFigures::C), K = any(t, &RcFigures::K), T = any(t, &RcFigures::T);
        ratio(s.at(row, 6), when(C, all.CS), 3);
        ratio(s.at(row, 7), when(K, all.KS), 3);
        ratio(s.at(row, 8), when(T, all.TS), 1);
        ratio(s.at(row, 9), when(C, all.CV), 3);
        ratio(s.at(row, 10), when(C, all.KC), 2);
        ratio(s.at(row, 11), when(C, all.TC), 1);
    }
}

// ---- kind 2 ----

// Rows 1 to 8 of a project column: identity, floors and the two areas.
void projectColumn(CmpSheet &s, int col, const Project &p) {
    // The number has to stay in row 1, where Hikaku_ActiveKojiNo reads it for kinds 2 and 3.
    text(s.at(1, col), p.no);
    text(s.at(2, col), p.name);
    text(s.at(3, col), p.site);
    text(s.at(4, col), p.use);
    text(s.at(5, col), p.structure);
    text(s.at(6, col), p.floors);
    put(s.at(7, col), p.kenchiku, 2);
    put(s.at(8, col), p.hotei, 2);
}

const char *const KutaiCaptions[33] = {
    "", "工事NO", "工事名称", "建設地", "用途", "構造", "階構成", "建築面積", "延床面積", "基礎面積", "地下面積", "地上面積", "",
    "全体　　ｺﾝｸﾘｰﾄ/延床", "　　　　　型枠/延床", "　　　　　鉄筋/延床", "　　　　　型枠/ｺﾝｸﾘｰﾄ", "　　　　　鉄筋/ｺﾝｸﾘｰﾄ",
    "基礎部　ｺﾝｸﾘｰﾄ/延床", "　　　　　型枠/延床", "　　　　　鉄筋/延床", "　　　　　型枠/ｺﾝｸﾘｰﾄ", "　　　　　鉄筋/ｺﾝｸﾘｰﾄ",
    "地下部　ｺﾝｸﾘｰﾄ/延床", "　　　　　型枠/延床", "　　　　　鉄筋/延床", "　　　　　型枠/ｺﾝｸﾘｰﾄ", "　　　　　鉄筋/ｺﾝｸﾘｰﾄ",
    "地上部　ｺﾝｸﾘｰﾄ/延床", "　　　　　型枠/延床", "　　　　　鉄筋/延床", "　　　　　型枠/ｺﾝｸﾘｰﾄ", "　　　　　鉄筋/ｺﾝｸﾘｰﾄ"};
// decimals of rows 13 to 32
const int KutaiDecimals[20] = {3, 3, 1, 2, 1, 3, 3, 2, 2, 1, 3, 3, 2, 2, 1, 3, 3, 2, 2, 1};

// The same figures turned sideways: one column per project from column 2, captions in column 1.
// Rows 13 to 17 are the whole building, 18 to 32 the three floor classes, and 33 to 41 the
// quantities behind them.
void fillKutai(Comparison &cmp, const std::vector<Project> &projects, const QHash<QString, std::vector<RcSum>> &sums) {
    CmpSheet &s = cmp.a;
    s.resize(41, 1 + int(projects.size()));
    for (int r = 1; r <= 32; ++r)
        s.at(r, 1).text = u(KutaiCaptions[r]);
    int col = 1;
    for (const Project &p : projects) {
        ++col;
        cmp.kojiNos << p.no;
        projectColumn(s, col, p);
        put(s.at(9, col), p.kiso, 2);
        put(s.at(10, col), p.chika, 2);
        put(s.at(11, col), p.chijo, 2);
        for (int r = 13; r <= 32; ++r)
            s.at(r, col).decimals = KutaiDecimals[r - 13];
        const RcClassTable t = classTable(p, sums.value(p.no));
        for (int k = 0; k < 3; ++k) {
            const RcFigures &f = t.rows[size_t(k)];
            // Each class takes three quantity rows and five ratio rows: k = 1 gives rows 36 to 38
            // and 23 to 27.
            const int sr = 33 + 3 * k, r = 18 + 5 * k;
            put(s.at(sr, col), f.C, 2);
            put(s.at(sr + 1, col), f.K, 2);
            put(s.at(sr + 2, col), f.T, 2);
            ratio(s.at(r, col), when(f.C.has_value(), f.CS), 3);
            ratio(s.at(r + 1, col), when(f.K.has_value(), f.KS), 3);
            ratio(s.at(r + 2, col), when(f.T.has_value(), f.TS), 2);
            ratio(s.at(r + 3, col), when(f.K.has_value(), f.KC), 2);
            ratio(s.at(r + 4, col), when(f.T.has_value(), f.TC), 1);
        }
        const RcFigures &all = t.rows[RcClassTable::Total];
        const bool C = any(t, &RcFigures::C), K = any(t, &RcFigures::K), T = any(t, &RcFigures::T);
        ratio(s.at(13, col), when(C, all.CS), 3);
        ratio(s.at(14, col), when(K, all.KS), 3);
        ratio(s.at(15, col), when(T, all.TS), 1);
        ratio(s.at(16, col), when(C, all.KC), 2);
        ratio(s.at(17, col), when(C, all.TC), 1);
    }
}

// ---- kind 3 ----

const char *const KingakuCaptions[9] = {"", "工事NO", "工事名称", "建設地", "用途", "構造", "階構成", "建築面積", "延床面積"};

// Fills two sheets: the header with one column per project, and the amounts with a 単価/㎡ and a %
// column per project. In the amount sheet row 1 is the heading, row 2 the total, and item i stands
// in row 3 + i.
void fillKingaku(Comparison &cmp, Db &data, Db &master, const std::vector<Project> &projects, const QStringList &keys) {
    CmpSheet &h = cmp.a, &b = cmp.b;
    const int n = int(projects.size());
    h.resize(8, 1 + n);
    for (int r = 1; r <= 8; ++r)
        h.at(r, 1).text = u(KingakuCaptions[r]);
    // items by ID, the master in 番号 order
    const std::vector<AmountRow> items = Amount_Tree(master);
    b.resize(2 + int(items.size()), 1 + 2 * n);
    b.at(2, 1).text = u("合計");
    for (size_t i = 0; i < items.size(); ++i) {
        b.at(3 + int(i), 1).text = items[i].name;
        // Runs parallel to the items, so entry i describes amount row 3 + i.
        cmp.levels << items[i].level;
    }
    // 単価 of each compared project by item; a stored ID that is no item
    // (or a project row deleted meanwhile) shows nowhere
    QHash<QString, int> projectAt, itemAt;   // first item of each ID
    // Several items may share an ID, and one stored price must reach them all. sameId chains each
    // item to the next one with its ID, -1 ending the chain, and itemAt leads to the first.
    std::vector<int> sameId(items.size(), -1);   // the next item of the same ID
    std::vector<bool> firstOfId(items.size(), true);
    for (size_t k = 0; k < projects.size(); ++k)
        projectAt.insert(projects[k].no, int(k));
    // Walking backwards leaves the first item in itemAt. For IDs A, B, A: item 2 is entered first,
    // then item 0 links to 2, clears firstOfId for it and takes over the entry.
    for (size_t i = items.size(); i-- > 0;) {
        const auto it = itemAt.constFind(items[i].id);
        if (it != itemAt.constEnd()) {
            sameId[i] = *it;
            firstOfId[size_t(*it)] = false;
        }
        itemAt.insert(items[i].id, int(i));
    }
    // One flat block per project: item i of project k is at k * items.size() + i. An entry that
    // stays empty means no stored price.
    std::vector<Num> stored(projects.size() * items.size());
    const Schema::Condition in = comparedOnly(data, "見積金額", keys);
    Db::Rows r = data.query(u(R"(SELECT TRIM("工事ＮＯ"), "ID", "単価" FROM "見積金額" WHERE "データ区分" = '0' AND )") + in.sql,
                            {in.value});
    // rows come by project and mostly in item order: try the last project
    // and the next item before looking them up
    QString lastNo;
    int project = -1, next = 0;
    while (r.next()) {
        const QString no = vText(r.value(0)).trimmed(), id = vText(r.value(1));
        // The second test forces a lookup while no project is known, which covers the very first
        // row too.
        if (no != lastNo || project < 0) {
            const auto at = projectAt.constFind(no);
            project = at == projectAt.constEnd() ? -1 : *at;
            lastNo = no;
        }
        if (project < 0)
            continue;
        int item = -1;
        // The guess counts only for the first item of an ID, because the chain runs forward. With
        // IDs A, B, A, a row for A after B would otherwise match item 2 and leave item 0 empty.
        if (size_t(next) < items.size() && firstOfId[size_t(next)] && items[size_t(next)].id == id)
            item = next;
        else if (const auto at = itemAt.constFind(id); at != itemAt.constEnd())
            item = *at;
        if (item < 0)
            continue;
        next = item + 1;
        const Num v = num(r.value(2));
        // A second row for the same project and ID overwrites the first, so the last one read
        // stands.
        for (int i = item; i >= 0; i = sameId[size_t(i)])
            stored[size_t(project) * items.size() + size_t(i)] = v;
    }

    int col = 1;
    for (const Project &p : projects) {
        ++col;
        cmp.kojiNos << p.no;
        projectColumn(h, col, p);
        // The header's column 2 maps to amount columns 2 and 3, its column 4 to 6 and 7.
        const int uc = 2 * (col - 1), pc = uc + 1;
        b.at(1, uc).text = u("単価/㎡");
        b.at(1, pc).text = u("%");
        const Num *mine = stored.data() + size_t(col - 2) * items.size();
        Currency total;
        for (int row = 2; row <= b.rows(); ++row) {
            b.at(row, uc).decimals = 0;
            b.at(row, uc).thousands = true;
            b.at(row, pc).decimals = 1;
            b.at(row, pc).thousands = true;
        }
        for (size_t i = 0; i < items.size(); ++i) {
            const Num v = mine[i];
            put(b.at(3 + int(i), uc), v, 0);
            // Only items of level "1" enter the total; other levels are shown but not added.
            if (items[i].level == QLatin1String("1") && v)
                total = total + Currency::fromDouble(*v);
        }
        b.at(2, uc).text = total.toString();
        b.at(2, pc).text = u("100");
        // The shares need the finished total, hence a second pass. A unit price of 2500 in a total
        // of 10000 gives 25; with a total of 0 the item shares stay empty.
        for (size_t i = 0; i < items.size(); ++i) {
            const CmpCell &unit = b.at(3 + int(i), uc);
            if (!unit.text.isEmpty() && total != Currency())
                b.at(3 + int(i), pc).text = cmpNumber(100 * cellValue(unit.text) / total.toDouble());
        }
    }
}

// The active cell: the project `last`, else the first project.
void selectActive(Comparison &c, const QString &last) {
    // An empty `last` selects position 0, and an unknown number gives -1. Without any project the
    // chosen cell may lie outside the sheet, which Hikaku_ActiveKojiNo catches with its range
    // check.
    const int at = last.isEmpty() ? 0 : int(c.kojiNos.indexOf(last.trimmed()));
    if (at < 0) {
        // not compared: where the window puts it
        c.a.activeRow = c.kind == 1 ? 5 : 1;
        c.a.activeCol = c.kind == 1 ? 1 : 2;
        return;
    }
    if (c.kind == 1) {
        c.a.activeRow = 5 + at;
        c.a.activeCol = 1;
    } else {
        c.a.activeRow = 1;
        c.a.activeCol = 2 + at;
    }
}

// ---- averages ----

void labels(CmpCell &no, CmpCell &name, CmpCell &count, int n) {
    // The number is a single space, which trims to nothing. That is how the CSV export finds the
    // average row and why an active average cell yields no project.
    no = CmpCell();
    no.text = u(" ");
    name = CmpCell();
    name.text = u("平   均");
    name.bold = name.centred = true;
    count = CmpCell();
    count.text = QString::number(n) + u("件");
    count.bold = count.centred = true;
    no.average = name.average = count.average = true;
}

// The average of cells: over every project (`all`, empty counting 0) or
// over the projects that have a value in that cell. Empty when no divisor.
struct Mean {
    // Takes cell texts through add, then divides once in value. For 0.5, 0.7 and an empty cell,
    // value(3) gives 0.4 and value(0), which divides by the filled cells, gives 0.6.
    Currency sum;
    int filled = 0;
    void add(const QString &t) {
        if (t.isEmpty())
            return;
        sum = sum + Currency::fromDouble(cellValue(t));
        ++filled;
    }
    Num value(int all) const {
        const int d = all > 0 ? all : filled;
        return d ? Num(sum.toDouble() / d) : std::nullopt;
    }
};

void averageRc(Comparison &c) {
    CmpSheet &s = c.a;
    const int n = int(c.kojiNos.size());
    const int L = 4 + n;
    // Adds the average row below the last project. It comes before any cell reference is taken,
    // since resizing replaces the cells.
    s.resize(L + 1, s.cols());
    const int avg = L + 1;
    labels(s.at(avg, 1), s.at(avg, 2), s.at(avg, 3), n);
    for (int col = 6; col <= 20; ++col) {
        Mean m;
        for (int row = 5; row <= L; ++row)
            m.add(s.text(row, col));
        CmpCell &cell = s.at(avg, col);
        cell.average = true;
        cell.decimals = RcDecimals[col];
        // the whole building counts every project; a floor class those with a value
        const Num v = m.value(col <= 11 ? n : 0);
        if (col >= 12 && col <= 14)
            ratio(cell, v, RcDecimals[col]);
        else
            put(cell, v, RcDecimals[col]);
    }
}

void averageKutai(Comparison &c) {
    CmpSheet &s = c.a;
    const int n = int(c.kojiNos.size());
    // The average takes column 2 and the projects move to column 3 on, so the loops below start
    // there.
    s.insertCols(2, 1);
    labels(s.at(1, 2), s.at(2, 2), s.at(3, 2), n);
    for (int row = 4; row <= s.rows(); ++row)
        s.at(row, 2).average = true;
    for (int row = 13; row <= 32; ++row) {
        Mean m;
        for (int col = 3; col <= s.cols(); ++col)
            m.add(s.text(row, col));
        CmpCell &cell = s.at(row, 2);
        // Rows 13 to 17 are whole-building ratios and divide by every project; the floor-class
        // rows divide by the projects with a value.
        ratio(cell, m.value(row <= 17 ? n : 0), KutaiDecimals[row - 13]);
        cell.thousands = true;
    }
    // The active project moved one column to the right, so the active column follows it.
    if (s.activeCol >= 2)
        ++s.activeCol;
}

void averageKingaku(Comparison &c) {
    CmpSheet &h = c.a, &b = c.b;
    const int n = int(c.kojiNos.size());
    h.insertCols(2, 1);
    labels(h.at(1, 2), h.at(2, 2), h.at(3, 2), n);
    for (int row = 4; row <= h.rows(); ++row)
        h.at(row, 2).average = true;
    // The average needs two columns here, one for the price and one for the share. Project k
    // therefore moves from column 2k to 2k + 2, the position the loop below reads.
    b.insertCols(2, 2);
    b.at(1, 2).text = u("単価/㎡");
    b.at(1, 3).text = u("%");
    // a project with a total of 0 counts neither in the divisor nor in the sums
    std::vector<int> counted;
    for (int k = 1; k <= n; ++k) {
        const int uc = 2 * k + 2;
        if (cellValue(b.text(2, uc)) != 0)
            counted.push_back(uc);
    }
    Currency G;
    for (int uc : counted)
        G = G + Currency::fromString(b.text(2, uc));
    // Starts at the total row, where S equals G: its unit price becomes the mean total and its
    // share 100.
    for (int row = 2; row <= b.rows(); ++row) {
        Currency S;
        for (int uc : counted)
            if (!b.text(row, uc).isEmpty())
                S = S + Currency::fromDouble(cellValue(b.text(row, uc)));
        CmpCell &unit = b.at(row, 2), &share = b.at(row, 3);
        unit.average = share.average = true;
        unit.decimals = 0;
        share.decimals = 2;
        unit.thousands = share.thousands = true;
        // An empty price adds nothing to S, but its project still counts in the divisor.
        if (!counted.empty())
            unit.text = cmpNumber(S.toDouble() / double(counted.size()));
        // The share comes from the sums, not from the projects' percentages. With totals 100 and
        // 300 and prices 50 and 30 it is 80 / 400 = 20, whereas averaging 50 % and 10 % would give
        // 30.
        if (G != Currency())
            share.text = cmpRounded(S.toDouble() / G.toDouble() * 100, 2);
        else if (row == 2)
            share.text = u("100");
    }
    if (h.activeCol >= 2)
        ++h.activeCol;
}

}  // namespace

Comparison Hikaku_Display(Db &data, Db &master, int kind, const QStringList &compared, const QString &lastKojiNo) {
    Comparison c;
    c.kind = kind;
    // Both the queries and the ordering use these cleaned keys, so spaces or repeats in `compared`
    // have no effect.
    const QStringList keys = keysOf(compared);
    const std::vector<Project> projects = comparedProjects(readProjects(data, keys), keys);
    switch (kind) {
    case 1:
        fillRc(c, projects, readRcSums(data, keys));
        break;
    case 2:
        fillKutai(c, projects, readRcSums(data, keys));
        break;
    case 3:
        fillKingaku(c, data, master, projects, keys);
        break;
    default:
        // An unknown kind returns with empty sheets and no active cell chosen.
        return c;
    }
    // Has to follow the fill, because it looks the project up in kojiNos.
    selectActive(c, lastKojiNo);
    return c;
}

void Hikaku_Heikin(Comparison &c) {
    // The averages insert a row or columns, so a second run would add them again and count the
    // first average as a project. The flag makes repeated calls harmless, and with no projects
    // there is nothing to average.
    if (c.averaged || c.kojiNos.isEmpty())
        return;
    switch (c.kind) {
    case 1: averageRc(c); break;
    case 2: averageKutai(c); break;
    case 3: averageKingaku(c); break;
    default: return;
    }
    c.averaged = true;
}

QString Hikaku_ActiveKojiNo(const Comparison &c) {
    const CmpSheet &s = c.a;
    // The active cell can lie outside the sheet, for instance at row 5 when no project was found;
    // the result is then empty.
    if (s.activeRow < 1 || s.activeCol < 1 || s.activeRow > s.rows() || s.activeCol > s.cols())
        return QString();
    // Projects start at row 5 for kind 1 and at column 2 otherwise; a heading or caption cell
    // gives an empty text.
    if (c.kind == 1)
        return s.activeRow >= 5 ? s.text(s.activeRow, 1).trimmed() : QString();
    return s.activeCol >= 2 ? s.text(1, s.activeCol).trimmed() : QString();
}
