/*
 * Carries three older file formats into the project database, with one import function per format,
 * each a body handed to Import::run so that its writes commit or fail together. A body reads
 * source tables through Import::rowsOf, clears the matching target table through the Writer and
 * inserts the converted rows. The RC body collects floor areas before it writes the overview that
 * stores them. The steel body groups the rows of 計算 three times into one target table and then
 * reads that table back to list the floors in use. Floor codes are translated through floor names,
 * because the files number floors in their own way.
 */
#include "import/M_QRT取込.h"
#include "core/M_A002.h"
#include "core/M_取込共通.h"
#include "platform/Db.h"
#include "platform/QrtError.h"
#include "platform/Schema.h"
#include "platform/SourceDb.h"
#include "platform/Utf8.h"

#include <QDate>
#include <QHash>
#include <algorithm>
#include <cstring>
#include <map>

using Import::At;
using Import::number;
using Import::text;
using Import::trimmed;
using Import::Writer;

namespace {
QString today() { return QDate::currentDate().toString(QStringLiteral("yyyyMMdd")); }

// The trimmed 工事名称 of the first row of the table, or "".
QString firstName(SourceDb &src, const QString &table, bool *hasRow = nullptr) {
    // A table without the 工事名称 column ends in QrtError here, before the caller has shown or
    // changed anything through this result.
    const QList<SourceRow> rows = Import::rowsOf(src, table, {u("工事名称")});
    // An empty result can mean no row or a blank name; hasRow lets the caller tell the two apart.
    if (hasRow)
        *hasRow = !rows.isEmpty();
    return rows.isEmpty() ? QString() : trimmed(rows.first().value(u("工事名称")));
}

// A floor code of this program's floor master for a floor name, 0 when none.
long kaiCode(const QVariant &name) {
    double d = 0;
    isVNumeric(Get_KaiMaster(name, false), &d);
    return long(d);
}

// Floor codes by name, each name looked up in the floor master once.
class KaiCodes {
public:
    long operator()(const QVariant &name) {
        // Null skips the cache because its text form is empty, and under that key it would share
        // an entry with an empty name.
        if (Import::isNull(name))
            return kaiCode(name);
        const QString key = name.toString();
        const auto it = m_codes.constFind(key);
        if (it != m_codes.cend())
            return *it;
        const long code = kaiCode(name);
        m_codes.insert(key, code);
        return code;
    }

private:
    QHash<QString, long> m_codes;
};

// The value cut to a whole number towards zero, so 12.7 gives 12. Null, blank and anything that
// does not read as a number give 0, so callers that must tell Null from 0 test for Null
// themselves.
long toLong(const QVariant &v) {
    double d = 0;
    return isVNumeric(Import::number(v), &d) ? long(d) : 0;
}

// ---- QRT/RC ----

// A code list: the target's rows replaced by the source's, codes and names trimmed.
void codeList(Writer &w, SourceDb &src, const QString &target, const QString &source, const QString &codeColumn) {
    // The code column is a parameter because the source tables name it differently, while the name
    // column is 変更名称 in all of them.
    const QList<SourceRow> rows = Import::rowsOf(src, source, {codeColumn, u("変更名称")});
    w.replace(target);
    for (int i = 0; i < rows.size(); ++i)
        w.insert(target, {{u("コード"), trimmed(rows[i].value(codeColumn))}, {u("名称"), trimmed(rows[i].value(u("変更名称")))}},
                 {source, i + 1});
}

// Floor areas summed up by rcFloors from the translated floor codes: kiso from code 1, tika from 2
// to 10, tijo from 11 to 109. RC2_Import stores them in the overview.
struct AreaTotals {
    double kiso = 0, tika = 0, tijo = 0;
};

// Replaces the target's floor rows from 階基準 and returns the area totals for the overview. A floor
// whose name the master does not know is still written, with code 0, and its area counts in no
// total.
AreaTotals rcFloors(Writer &w, SourceDb &src) {
    const QString source = u("階基準");
    const QList<SourceRow> rows = Import::rowsOf(src, source, {u("階垂直"), u("階高"), u("面積")});
    AreaTotals totals;
    w.replace(u("物件用階"));
    for (int i = 0; i < rows.size(); ++i) {
        const SourceRow &r = rows[i];
        const QString name = trimmed(r.value(u("階垂直")));
        // The first blank name ends the list: neither it nor a row after it is written or counted.
        if (name.isEmpty())
            break;
        const long code = kaiCode(name);
        const QVariant area = number(r.value(u("面積")));
        w.insert(u("物件用階"), {{u("階名称"), name}, {u("階コード"), qlonglong(code)}, {u("階高"), number(r.value(u("階高")))},
                                 {u("延床面積"), area}},
                 {source, i + 1});
        // Code 1 is assigned while the other ranges add up. Areas 100 and 200 on codes 11 and 12
        // give tijo 300, but two rows of code 1 with 50 and 60 give kiso 60.
        double a = 0;
        isVNumeric(area, &a);
        if (code == 1)
            totals.kiso = a;
        else if (code >= 2 && code <= 10)
            totals.tika += a;
        else if (code >= 11 && code <= 109)
            totals.tijo += a;
    }
    return totals;
}

// The file's own floor table: its first column the file's code, its second the name.
QVariant kaiKouseiHyoName(const QList<SourceRow> &table, const QVariant &code) {
    // Codes are compared as numbers, so the two tables may hold them in different types. The first
    // matching row wins, and Null comes back when the code is Null, not a number or not in the
    // table.
    double wanted = 0;
    if (Import::isNull(code) || !isVNumeric(code, &wanted))
        return QVariant();
    for (const SourceRow &r : table) {
        double c = 0;
        if (!Import::isNull(r.value(0)) && isVNumeric(r.value(0), &c) && c == wanted)
            return r.value(1);
    }
    return QVariant();
}

// Copies the quantities by part and floor. The floor goes through two translations, from the
// file's code to a name by kaiHyo and from that name to this program's code by the floor master; a
// row that fails either one is left out.
void rcQuantities(Writer &w, SourceDb &src, const QList<SourceRow> &kaiHyo) {
    const QString source = u("部位階別集計");
    const QList<SourceRow> rows =
        Import::rowsOf(src, source,
                       {u("部材コード"), u("階コード"), u("部位コード"), u("コンクリート強度"), u("型枠種別"), u("鉄筋タイプ"),
                        u("材種コード"), u("鉄筋径"), u("ガス圧径①"), u("ガス圧径②"), u("数量")});
    const QString target = u("RC階部位材料別");
    w.replace(target);
    long counters[5] = {0, 0, 0, 0, 0};   // 部材コード 1 to 4, and one for every other code
    KaiCodes kaiCodes;
    for (int i = 0; i < rows.size(); ++i) {
        const SourceRow &r = rows[i];
        const QVariant name = kaiKouseiHyoName(kaiHyo, r.value(u("階コード")));
        const long kai = Import::isNull(name) ? 0 : kaiCodes(name);
        const QVariant bui = r.value(u("部位コード"));
        // Rows without a known floor or without a part code are dropped before the counter moves,
        // so the NO values written have no gaps.
        if (kai == 0 || Import::isNull(bui) || toLong(bui) == 0)
            continue;
        // NO runs separately for 部材コード 1 to 4, and all other codes share slot 0. Codes 1, 1, 2, 7,
        // 9 in this order get NO 1, 2, 1, 1, 2.
        const long buzai = toLong(r.value(u("部材コード")));
        long &counter = counters[buzai >= 1 && buzai <= 4 ? buzai : 0];
        ++counter;
        // The same borders as the area totals in rcFloors: floor code 1 gives 1, codes up to 10
        // give 2 and codes from 11 give 3. Code 0 cannot reach this line.
        const int kubun = kai == 1 ? 1 : kai <= 10 ? 2 : 3;
        // Diameters are stored with a leading D, so 16 becomes D16. The row number passed along is
        // that of the source row, not NO, so that an error message points into the file.
        w.insert(target,
                 {{u("部材コード"), number(r.value(u("部材コード")))},
                  {u("NO"), qlonglong(counter)},
                  {u("階区分コード"), kubun},
                  {u("階コード"), qlonglong(kai)},
                  {u("部位コード"), bui},
                  {u("コンクリート強度"), trimmed(r.value(u("コンクリート強度")))},
                  {u("型枠種別"), trimmed(r.value(u("型枠種別")))},
                  {u("鉄筋タイプ"), number(r.value(u("鉄筋タイプ")))},
                  {u("材種コード"), trimmed(r.value(u("材種コード")))},
                  {u("鉄筋径"), u("D") + trimmed(r.value(u("鉄筋径")))},
                  {u("ガス圧接１"), u("D") + text(r.value(u("ガス圧径①")))},
                  {u("ガス圧接２"), u("D") + text(r.value(u("ガス圧径②")))},
                  {u("数量"), number(r.value(u("数量")))},
                  {u("単位"), QString()}},
                 {source, i + 1});
    }
}

// The overview columns the RC and steel imports share.
QVariantMap gaiyoBase(const Writer &w, const SourceRow &r) {
    // The project name comes from the target dialog, not from the source row, and the estimate
    // date is the day of the import. The source's 延床面積 goes to the target's 法廷延床面積.
    return {{u("データ区分"), u("0")},
            {u("工事名称"), w.target().kojiMeisyo},
            {u("見積日付"), today()},
            {u("用途名称"), r.value(u("用途名称"))},
            {u("構造名称"), r.value(u("構造名称"))},
            {u("階数Ｕ"), Chk_Null(r.value(u("階構成地下")), u("0"))},
            {u("階数Ｏ"), Chk_Null(r.value(u("階構成一般")), u("0"))},
            {u("階数ＰＨ"), Chk_Null(r.value(u("階構成ペント")), u("0"))},
            {u("建築面積"), Chk_Null(r.value(u("建築面積")), u("0"))},
            {u("延容積"), Chk_Null(r.value(u("延容積")), u("0"))},
            {u("法廷延床面積"), Chk_Null(r.value(u("延床面積")), u("0"))}};
}

// Both callers of gaiyoBase pass this list to rowsOf, which checks that the columns exist. A
// column that gaiyoBase newly reads has to be added here too, or its absence from a file goes
// unreported.
const QStringList GaiyoColumns = {u("工事名称"), u("用途名称"), u("構造名称"), u("階構成地下"), u("階構成一般"),
                                  u("階構成ペント"), u("建築面積"), u("延容積"), u("延床面積")};

// ---- QRT/鉄骨 ----

// A name table read once: the name of the first row of each code.
std::map<QString, QVariant> nameMap(SourceDb &src, const QString &table, const QString &codeColumn, const QString &nameColumn) {
    std::map<QString, QVariant> m;
    for (const SourceRow &r : Import::rowsOf(src, table, {codeColumn, nameColumn})) {
        if (Import::isNull(r.value(codeColumn)))
            continue;
        // emplace keeps the entry already there, which is how the first row of a code wins. Keys
        // are the codes as text, and joined() looks them up in the same form.
        m.emplace(r.value(codeColumn).toString(), r.value(nameColumn));
    }
    return m;
}
// A left join: the joined name, Null when the code has no row.
QVariant joined(const std::map<QString, QVariant> &m, const QVariant &code) {
    if (Import::isNull(code))
        return QVariant();
    const auto it = m.find(code.toString());
    return it == m.end() ? QVariant() : it->second;
}

// Sort order of the grouped reads: Null first, then by number.
double orderKey(const QVariant &v) {
    // Null and values that are not numbers share one key far below ordinary figures, so they come
    // first and tie with each other; the stable sort in steelGroups then leaves them in source
    // order.
    double d = 0;
    if (Import::isNull(v) || !isVNumeric(v, &d))
        return -1e300;
    return d;
}

// Which of the three grouped reads of 計算.
enum class Read { Members, Painting, Fire };

// One group of a grouped read: its first source row, its sums and its
// smallest 材種出力順ＮＯ, and the five ordering values of the read.
struct Group {
    // The first source row stands for the whole group: the grouping columns are equal in all its
    // rows, and its number is the one named in error messages.
    int firstRow = 0;
    // sum1 is the quantity and is filled by the Members read only. sum2 is the weight there, and
    // the painted or fire-protected area in the other two reads.
    double sum1 = 0, sum2 = 0;
    QVariant minOrder;
    double order[5] = {};
};

// A grouping key for a hash: each value with its type, Null apart; numbers
// by their bits, texts by their length and characters.
void addKey(QString &key, const QVariant &v) {
    // Splits 64 bits into four 16-bit characters, lowest first, so nothing is lost. The key is
    // meant for comparing only and is not readable text.
    auto bits = [&](quint64 b) {
        for (int i = 0; i < 4; ++i)
            key += QChar(ushort(b >> (16 * i)));
    };
    if (Import::isNull(v)) {
        key += QLatin1Char('n');
        return;
    }
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        // Both integer types share one tag, so the same whole number matches whichever of the two
        // holds it. A double has its own tag and does not match an integer of equal value.
        key += QLatin1Char('i');
        bits(quint64(v.toLongLong()));
        return;
    case QMetaType::Double: {
        const double d = v.toDouble();
        quint64 b;
        // Copies the bits of the double as they are, so there is no rounding through text and two
        // doubles group together only when they are identical.
        std::memcpy(&b, &d, sizeof b);
        key += QLatin1Char('d');
        bits(b);
        return;
    }
    default: {
        const QString t = v.toString();
        key += QLatin1Char('s');
        // The length in front keeps neighbouring texts apart: without it "AB" followed by "C"
        // could build the same characters as "A" followed by "BC".
        bits(quint64(t.size()));
        key += t;
        return;
    }
    }
}

// Null does not count as zero here, so callers that want to skip both test for Null as well.
bool isZero(const QVariant &v) {
    double d = 0;
    return !Import::isNull(v) && isVNumeric(v, &d) && d == 0;
}

// The sizes A to D (columns by position) as "A×B×D", sizes of 0 left out.
QString sizeText(const SourceRow &r, const int (&sizes)[4]) {
    // Size A is taken without the test for 0, the others only when set. Sizes 200, 100, 0 and 8
    // give "200×100×8", so a size left out in the middle leaves no mark.
    QString s = text(r.value(sizes[0]));
    for (int i = 1; i < 4; ++i) {
        const QVariant v = r.value(sizes[i]);
        if (!Import::isNull(v) && !isZero(v))
            s += QChar(0x00D7) + text(v);
    }
    return s;
}
}  // namespace

// ---- QRT/RC Ver.2 ----

QString RC2_DefaultName(SourceDb &src) { return firstName(src, u("物件概要１")); }

// Replaces the code lists, the floors and overview if the dialog allowed them, and the quantities.
// A QrtError from any step leaves the body and undoes the earlier ones.
Import::Counts RC2_Import(Db &db, SourceDb &src, const Import::Target &t) {
    return Import::run(db, t, [&](Writer &w) {
        codeList(w, src, u("物件用ｺﾝｸﾘｰﾄ強度"), u("物件概要３コンクリート"), u("コンクリート強度"));
        codeList(w, src, u("物件用型枠種別"), u("物件概要３型枠"), u("型枠種別"));
        codeList(w, src, u("物件用鉄筋材種"), u("物件概要３鉄筋"), u("材種コード"));
        // No columns are asked for because kaiKouseiHyoName reads this table by position, code
        // first and name second.
        const QList<SourceRow> kaiHyo = Import::rowsOf(src, u("階構成表"), {});
        // Has to run before the overview is written, since the totals go into it.
        const AreaTotals totals = t.kaiUwagaki ? rcFloors(w, src) : AreaTotals{};
        if (t.gaiyoUwagaki) {
            const QString source = u("物件概要１");
            const QList<SourceRow> rows = Import::rowsOf(src, source, GaiyoColumns);
            // The target has one overview row, so with several source rows the first may insert it
            // and the later ones update it; the last one's values stand.
            for (int i = 0; i < rows.size(); ++i) {
                QVariantMap v = gaiyoBase(w, rows[i]);
                v.insert(u("基礎延床面積"), totals.kiso);
                v.insert(u("地下延床面積"), totals.tika);
                v.insert(u("地上延床面積"), totals.tijo);
                w.writeGaiyo(v, Writer::Rewrite, {source, i + 1});
            }
        }
        rcQuantities(w, src, kaiHyo);
    });
}

// ---- QRT/鉄骨 Ver.2 ----

QString ST2_DefaultName(SourceDb &src) { return firstName(src, u("物件概要１")); }

namespace {
using NameMap = std::map<QString, QVariant>;

// The materials by code, and the standard steel and bolt materials' names.
struct SteelMaterials {
    NameMap zaisitu;
    QString steelName, boltName;
};

SteelMaterials readSteelMaterials(SourceDb &src) {
    // These codes hold only when 計算情報 has no row; a row that is there replaces both.
    QString steelCode = u("B"), boltCode = u("I");
    const QList<SourceRow> info = Import::rowsOf(src, u("計算情報"), {u("材質基準値鋼材"), u("材質基準値ボルト")});
    if (!info.isEmpty()) {
        steelCode = text(info.first().value(u("材質基準値鋼材")));
        boltCode = text(info.first().value(u("材質基準値ボルト")));
    }
    SteelMaterials m;
    m.zaisitu = nameMap(src, u("物件概要２材質"), u("材質コード"), u("材質名称"));
    // A standard code without an entry in the material table gives a single blank as its name
    // rather than stopping the import.
    auto standard = [&](const QString &code) {
        const auto it = m.zaisitu.find(code);
        return it == m.zaisitu.end() ? u(" ") : text(it->second);
    };
    m.steelName = standard(steelCode);
    m.boltName = standard(boltCode);
    return m;
}

void writeSteelOverview(Writer &w, SourceDb &src) {
    const QString source = u("物件概要１");
    const QList<SourceRow> rows = Import::rowsOf(src, source, GaiyoColumns);
    for (int i = 0; i < rows.size(); ++i)
        w.writeGaiyo(gaiyoBase(w, rows[i]), Writer::Rewrite, {source, i + 1});
}

// Copies only the parts whose 使用区分 is 1. The code is passed on as read, because writeSteelRows
// stores the part codes of 計算 untrimmed as well and the two must agree.
void writeSteelParts(Writer &w, SourceDb &src) {
    const QString source = u("物件概要２部位");
    const QList<SourceRow> rows = Import::rowsOf(src, source, {u("部位コード"), u("部位名称"), u("使用区分")});
    w.replace(u("物件用鉄骨部位"));
    for (int i = 0; i < rows.size(); ++i)
        if (toLong(rows[i].value(u("使用区分"))) == 1 && !Import::isNull(rows[i].value(u("使用区分"))))
            w.insert(u("物件用鉄骨部位"),
                     {{u("コード"), rows[i].value(u("部位コード"))}, {u("名称"), trimmed(rows[i].value(u("部位名称")))}},
                     {source, i + 1});
}

// writeSteelRows fills SteelTarget and writeSteelFloors reads it back. The query there spells the
// table name out again, so both places change together.
const QString CalcTable = u("計算"), SteelTarget = u("鉄骨階別部位別");

// The rows of 計算, its columns found once by position, and the names its
// codes are looked up in.
struct SteelCalc {
    QList<SourceRow> rows;
    // Positions of the columns in a row, found once so that the grouping loops need no lookup by
    // name for each cell. They are -1 when 計算 is empty, which is harmless as no row is then read.
    int kind, bui, order, joint, zaisyuCode, kai, setuCode, qty, weight, paint, paintArea, fire, fireArea;
    int sizes[4];
    NameMap zaisyu, setu, tosou, taika;
};

SteelCalc readSteelCalc(SourceDb &src) {
    SteelCalc c;
    // each column read and where it is found, named once
    const std::pair<int *, const char *> columns[] = {
        {&c.kind, "大分類コード"}, {&c.bui, "部位コード"}, {&c.order, "材種出力順ＮＯ"}, {&c.joint, "材質継手コード"},
        {&c.zaisyuCode, "材種コード"}, {&c.kai, "ＳＲＣ階コード"}, {&c.setuCode, "節コード"}, {&c.sizes[0], "サイズＡ"},
        {&c.sizes[1], "サイズＢ"}, {&c.sizes[2], "サイズＣ"}, {&c.sizes[3], "サイズＤ"}, {&c.qty, "数量"},
        {&c.weight, "重量溶接長"}, {&c.paint, "塗装コード"}, {&c.paintArea, "塗装面積"}, {&c.fire, "耐火コード"},
        {&c.fireArea, "耐火面積"}};
    QStringList names;
    for (const auto &[at, name] : columns)
        names << u(name);
    // rowsOf has checked all the names by the time the positions are looked up below, so with at
    // least one row each of them is found.
    c.rows = Import::rowsOf(src, CalcTable, names);
    c.zaisyu = nameMap(src, u("物件材種マスター"), u("材種コード"), u("材種名称"));
    c.setu = nameMap(src, u("節階基準"), u("キー"), u("階"));
    c.tosou = nameMap(src, u("物件概要３塗装"), u("塗装コード"), u("塗装名称"));
    c.taika = nameMap(src, u("物件概要３耐火"), u("耐火コード"), u("耐火名称"));
    for (const auto &[at, name] : columns)
        *at = c.rows.isEmpty() ? -1 : int(c.rows.first().indexOf(u(name)));
    return c;
}

// One grouped read of 計算: the rows that share the read's key, summed, in
// the order of their kind, part, smallest output order, floor and section.
std::vector<Group> steelGroups(const SteelCalc &c, const NameMap &zaisitu, Read read) {
    // The columns that make up a group. Fire protection leaves out the material kind 材種コード, so
    // members of different kinds with the same fire code, sizes and place fall into one row; the
    // other two reads keep them apart.
    std::vector<int> by;
    if (read == Read::Fire)
        by = {c.kind, c.bui, c.joint, c.fire, c.setuCode, c.sizes[0], c.sizes[1], c.sizes[2], c.sizes[3], c.kai};
    else
        by = {c.kind, c.bui, c.joint, c.zaisyuCode, c.kai, c.setuCode, c.sizes[0], c.sizes[1], c.sizes[2], c.sizes[3]};
    // Painting also separates by paint code, so one member painted in two ways gives two rows.
    if (read == Read::Painting)
        by.push_back(c.paint);
    const int area = read == Read::Painting ? c.paintArea : c.fireArea;
    std::vector<Group> groups;
    QHash<QString, int> at;
    at.reserve(c.rows.size());
    QString key;
    for (int i = 0; i < c.rows.size(); ++i) {
        const SourceRow &r = c.rows[i];
        // Rows without a paint code, or with code 0, take no part in the painting read; the fire
        // read below treats its own code in the same way.
        if (read == Read::Painting && (Import::isNull(r.value(c.paint)) || isZero(r.value(c.paint))))
            continue;
        if (read == Read::Fire && (Import::isNull(r.value(c.fire)) || isZero(r.value(c.fire))))
            continue;
        key.clear();
        for (int col : by)
            addKey(key, r.value(col));
        if (read != Read::Fire)
            addKey(key, joined(zaisitu, r.value(c.joint)));
        auto found = at.constFind(key);
        // A new key gets the next index in groups, so the groups first stand in the order in which
        // the source mentions them.
        if (found == at.cend()) {
            found = at.insert(key, int(groups.size()));
            Group g;
            g.firstRow = i;
            groups.push_back(g);
        }
        // Taken anew for each row and only after the push_back, since a growing vector moves its
        // elements and would leave an older reference dangling.
        Group &g = groups[size_t(*found)];
        double d = 0;
        auto add = [&](int col, double &sum) {
            if (!Import::isNull(r.value(col)) && isVNumeric(r.value(col), &d))
                sum += d;
        };
        // Two rows of one key with quantities 3 and 4 and weights 10 and 12 become one group with
        // sum1 7 and sum2 22. Null and non-numeric cells add nothing.
        if (read == Read::Members) {
            add(c.qty, g.sum1);
            add(c.weight, g.sum2);
        } else {
            add(area, g.sum2);
        }
        const QVariant order = r.value(c.order);
        // A Null order never replaces a number, so minOrder stays Null only when the whole group
        // has none. Among equal orders the first is kept.
        if (!Import::isNull(order) && (Import::isNull(g.minOrder) || orderKey(order) < orderKey(g.minOrder)))
            g.minOrder = order;
    }
    for (Group &g : groups) {
        const SourceRow &r = c.rows[g.firstRow];
        // The sort keys can be built only now, because the smallest output order is known once all
        // rows have been seen.
        const double k[5] = {orderKey(r.value(c.kind)), orderKey(r.value(c.bui)), orderKey(g.minOrder),
                             orderKey(r.value(c.kai)), orderKey(r.value(c.setuCode))};
        std::copy(k, k + 5, g.order);
    }
    // Compares the five keys from left to right. The stable sort keeps groups with equal keys in
    // source order, so the same file gives the same numbering at every import.
    std::stable_sort(groups.begin(), groups.end(), [](const Group &a, const Group &b) {
        return std::lexicographical_compare(a.order, a.order + 5, b.order, b.order + 5);
    });
    return groups;
}

// Writes the three grouped reads of 計算 one after another into the same table, told apart by 部材コード.
// The replace stands before the loop; inside it, each read would delete the rows of the one
// before.
void writeSteelRows(Writer &w, const SteelCalc &c, const SteelMaterials &m) {
    const QStringList columns{u("部材コード"), u("NO"), u("階コード"), u("節"), u("部位コード"), u("名称"),
                              u("規格１"), u("規格２"), u("数量"), u("重量")};
    KaiCodes kaiCodes;
    w.replace(SteelTarget);
    for (const Read read : {Read::Members, Read::Painting, Read::Fire}) {
        // members and bolts are numbered from 1 again whenever 大分類コード
        // changes; painting and fire protection each in one run
        long no = 0;
        QVariant lastKind;
        for (const Group &g : steelGroups(c, m.zaisitu, read)) {
            const SourceRow &r = c.rows[g.firstRow];
            const QVariant kind = r.value(c.kind);
            QVariant buzai, name, kikaku1, kikaku2 = sizeText(r, c.sizes), suryo = 0;
            switch (read) {
            case Read::Members: {
                // This restart relies on the groups arriving sorted by kind. Kinds 1, 1, 2 get NO
                // 1, 2, 1.
                no = (no > 0 && kind == lastKind) ? no + 1 : 1;
                lastKind = kind;
                const QVariant joint = r.value(c.joint);
                buzai = number(kind);
                name = text(joined(c.zaisyu, r.value(c.zaisyuCode)));
                // Joint code 0 means the standard material: the steel name for 大分類コード 1 and the
                // bolt name for any other kind. Other codes are looked up in the material table,
                // and an unknown one gives an empty text.
                if (trimmed(joint) == u("0") || isZero(joint))
                    kikaku1 = toLong(kind) == 1 ? m.steelName : m.boltName;
                else
                    kikaku1 = text(joined(m.zaisitu, joint));
                suryo = g.sum1;
                break;
            }
            case Read::Painting:
                ++no;
                // Painting is stored as 部材コード 4 and fire protection as 5, while members keep the
                // source's 大分類コード. In both, 数量 stays 0 and the summed area goes into the 重量
                // column.
                buzai = 4;
                name = text(joined(c.tosou, r.value(c.paint)));
                kikaku1 = text(joined(c.zaisyu, r.value(c.zaisyuCode)));
                break;
            case Read::Fire:
                ++no;
                buzai = 5;
                name = text(joined(c.taika, r.value(c.fire)));
                kikaku1 = QString();
                // Clears the size text prepared above. The sizes still separate the groups, so
                // several fire rows with the same name can follow each other.
                kikaku2 = QString();
                break;
            }
            // The floor is translated from the source's code to a name by 節階基準 and then to this
            // program's code by the floor master, giving 0 when there is no such floor. The shared
            // column list lets the Writer look the columns up once.
            w.insert(SteelTarget, columns,
                     {buzai, qlonglong(no), qlonglong(kaiCodes(joined(c.setu, r.value(c.kai)))), r.value(c.setuCode),
                      r.value(c.bui), name, kikaku1, kikaku2, suryo, g.sum2},
                     {CalcTable, g.firstRow + 1});
        }
    }
}

// The floors the written rows stand on, named from the floor master.
void writeSteelFloors(Writer &w, const Import::Target &t) {
    w.replace(u("物件用階"));
    const Schema::Condition same = Schema::sameKojiNo(SteelTarget, t.kojiNo);
    // Going through w.db() sends the steel rows still held for batching first; without that the
    // query would miss their floors. Code 0 marks a floor that was not found and is left out.
    Db::Rows floors = w.db().query(
        QStringLiteral(R"(SELECT DISTINCT "階コード" FROM "鉄骨階別部位別" WHERE %1 AND "階コード" <> 0 ORDER BY "階コード")")
            .arg(same.sql),
        {same.value});
    // The codes are read out in full before the first insert, so no row is written while the query
    // is still being stepped through.
    QList<QVariant> codes;
    while (floors.next())
        codes << floors.value(0);
    for (const QVariant &code : codes)
        w.insert(u("物件用階"), {{u("階コード"), code}, {u("階名称"), Get_KaiMaster(code, true)}});
}
}  // namespace

// The order matters at the end: the floors are derived from the steel rows just written, so
// writeSteelFloors has to follow writeSteelRows. Parts and steel rows are replaced whatever the
// dialog's answers.
Import::Counts ST2_Import(Db &db, SourceDb &src, const Import::Target &t) {
    return Import::run(db, t, [&](Writer &w) {
        const SteelMaterials materials = readSteelMaterials(src);
        if (t.gaiyoUwagaki)
            writeSteelOverview(w, src);
        writeSteelParts(w, src);
        const SteelCalc calc = readSteelCalc(src);
        writeSteelRows(w, calc, materials);
        if (t.kaiUwagaki)
            writeSteelFloors(w, t);
    });
}

// ---- QRT/仕上 Ver.2 ----

std::vector<BuiMeisyo> Load_BuiMeisyo(SourceDb &src) {
    std::vector<BuiMeisyo> out;
    for (const SourceRow &r : Import::rowsOf(src, u("部位名称"), {u("分類3"), u("分類名称")}))
        out.push_back({text(r.value(u("分類3"))), text(r.value(u("分類名称")))});
    return out;
}

// Compares the codes as exact text and returns the first match, or an empty name when the code is
// not in the table.
QString Get_BuiMeisyo(const std::vector<BuiMeisyo> &table, const QString &code) {
    for (const BuiMeisyo &b : table)
        if (b.code == code)
            return b.name;
    return QString();
}

QString FN2_SourceName(SourceDb &src, bool *hasRow) { return firstName(src, u("O_共通概要A11"), hasRow); }

// Replaces the finishing data by part and, where allowed, carries the figures of the header row,
// the one with キー 0, into the overview. sourceName is used only if that overview has to be
// created.
Import::Counts FN2_Import(Db &db, SourceDb &src, const Import::Target &t, const QString &sourceName) {
    // Columns with the same name in source and target, split by how Null is stored: an empty text
    // for these, 0 for the number columns below. A name added to either list is both checked in
    // the source and copied.
    static const char *const textColumns[] = {"延容積", "外壁面積", "用途名", "構造名", "階構成ＰＨ"};
    static const char *const numberColumns[] = {"仕上数量", "延床当り", "部位当り", "建築面積坪", "延床面積坪", "階構成地下",
                                                 "階構成一般", "戸数", "部屋数", "内部数量", "内部個所", "内部延床当り",
                                                 "内部塗装数量", "内部ｶﾞﾗｽ数量", "内部ﾓﾙﾀﾙ数量", "内部ｺｰｷﾝｸﾞ数量", "外部数量",
                                                 "外部個所", "外部延床当り", "外部面積当り", "外部塗装数量", "外部ガラス数量",
                                                 "外部モルタル数量", "外部コーキング数量"};
    return Import::run(db, t, [&](Writer &w) {
        const std::vector<BuiMeisyo> names = Load_BuiMeisyo(src);
        const QString source = u("部位別資料");
        // These columns are handled one by one further down, since some have another spelling in
        // the target or need a lookup.
        QStringList columns = {u("キー"), u("内外区分"), u("部位コード"), u("建築面積㎡"), u("延床面積㎡")};
        for (const char *c : textColumns)
            columns << u(c);
        for (const char *c : numberColumns)
            columns << u(c);
        const QList<SourceRow> rows = Import::rowsOf(src, source, columns);
        const QString target = u("仕上部位別資料");
        w.replace(target);
        // a number as text, Null giving 0
        auto numberText = [](const QVariant &v) { return Import::isNull(v) ? QVariant(0) : v; };
        for (int i = 0; i < rows.size(); ++i) {
            const SourceRow &r = rows[i];
            const At at{source, i + 1};
            QVariantMap v{{u("キー"), text(r.value(u("キー")))},
                          {u("内外区分"), text(r.value(u("内外区分")))},
                          {u("部位ｺｰﾄﾞ"), text(r.value(u("部位コード")))},
                          {u("部位名称"), Get_BuiMeisyo(names, text(r.value(u("部位コード"))))},
                          {u("建築面積m2"), numberText(r.value(u("建築面積㎡")))},
                          {u("延床面積m2"), numberText(r.value(u("延床面積㎡")))}};
            for (const char *c : textColumns)
                v.insert(u(c), text(r.value(u(c))));
            for (const char *c : numberColumns)
                v.insert(u(c), numberText(r.value(u(c))));
            // The test for Null is needed because toLong also gives 0 for Null, and such a row
            // would otherwise pass as the header row. The header row is also stored in the target
            // table like the others.
            if (t.gaiyoUwagaki && toLong(r.value(u("キー"))) == 0 && !Import::isNull(r.value(u("キー")))) {
                // a header value that is Null or not a number leaves its column as it is
                QVariantMap g;
                auto put = [&](const char *column, const QVariant &value, bool isNumber) {
                    double d = 0;
                    if (Import::isNull(value) || (isNumber && !isVNumeric(value, &d)))
                        return;
                    g.insert(u(column), value);
                };
                put("法廷延床面積", r.value(u("延床面積㎡")), true);
                put("建築面積", r.value(u("建築面積㎡")), true);
                put("延容積", r.value(u("延容積")), true);
                put("外壁面積", r.value(u("外壁面積")), true);
                put("用途名称", r.value(u("用途名")), false);
                put("構造名称", r.value(u("構造名")), false);
                put("階数Ｕ", r.value(u("階構成地下")), true);
                put("階数Ｏ", r.value(u("階構成一般")), true);
                put("階数ＰＨ", r.value(u("階構成ＰＨ")), true);
                // An overview already there keeps its name and data class, and only the figures
                // collected above are updated. A new one takes its name from the source file
                // instead of the target dialog.
                if (!w.hasGaiyo()) {
                    g.insert(u("データ区分"), u("0"));
                    g.insert(u("工事名称"), sourceName);
                }
                // a figure its column cannot take is left unset, the rest written
                w.setMisfit(Writer::Misfit::Unset);
                w.writeGaiyo(g, Writer::Figures, at);
                // Set back at once, so that the insert below again cuts long texts and stops on
                // other misfits instead of silently leaving columns unset.
                w.setMisfit(Writer::Misfit::Cut);
            }
            w.insert(target, v, at);
        }
    });
}
