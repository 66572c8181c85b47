/*
 * Copies take-off data from a source database into a target project: concrete quantities through
 * one entry point, finishing rows through the other. Both read their source tables into memory
 * before they call Import::run, so a source that cannot be read stops the import before anything
 * is written. On the concrete side one RcSource travels from the reader to the writers, and the
 * areas collected while the floors are written go on into the overview, which fixes that order.
 * The finishing side works row by row and touches the overview only at a row whose key is 0.
 */
#include "import/M_QRT取込DB.h"
#include "import/M_QRT取込.h"
#include "platform/Currency.h"
#include "platform/Db.h"
#include "platform/QrtError.h"
#include "platform/ServerSource.h"
#include "platform/Utf8.h"

#include <QDate>
#include <QHash>
#include <QSet>

namespace {
// The value when it reads as a number, else Null (the column stays empty).
QVariant numericOrNull(const QVariant &v) {
    if (Import::isNull(v))
        return QVariant();
    // The value goes through text so that number and text columns take the same path. " 12.5 "
    // gives 12.5, while "" and "3F" fail the conversion and give Null.
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    return ok ? QVariant(d) : QVariant();
}

// The floor's code in the master by its trimmed name, 0 when not there.
QVariant kaiCode(const std::vector<KaiFloor> &master, const QVariant &name) {
    // Both names are compared trimmed but otherwise exactly, and the first match in master order
    // wins.
    const QString key = Import::trimmed(name);
    for (const KaiFloor &r : master)
        if (r.name.trimmed() == key)
            return r.code;
    // An unknown name gives 0, not Null. writeFloors stores that 0 as it is, while
    // writeRcQuantities turns it into an empty code.
    return 0;
}

// 1 foundation, 2 basement (codes 2 to 10), 3 above ground and penthouse (11 to 118).
QVariant kaiKubun(int code) {
    if (code == 1)
        return 1;
    if (code >= 2 && code <= 10)
        return 2;
    if (code >= 11 && code <= 118)
        return 3;
    // A code outside the three bands, such as 0 or 119, has no class and the column stays Null.
    return QVariant();
}

}  // namespace

namespace {
// One code list to copy: source table, its code column, target table. The name column is not held
// here because all three sources call it 変更名称.
struct CodeList {
    QString source, codeColumn, target;
};
// The position in this list is also the index into RcSource::codeRows. RC_Import adds up
// codeRows[0] to codeRows[2] by hand, so a further list needs that sum changed too.
const QList<CodeList> &rcCodeLists() {
    static const QList<CodeList> lists{{u("物件概要３ｺﾝｸﾘｰﾄ"), u("ｺﾝｸﾘｰﾄ強度"), u("物件用ｺﾝｸﾘｰﾄ強度")},
                                       {u("物件概要３型枠"), u("型枠種別"), u("物件用型枠種別")},
                                       {u("物件概要３鉄筋"), u("材種コード"), u("物件用鉄筋材種")}};
    return lists;
}
const QString GaiyoTable = u("物件概要１"), KaiTable = u("階基準"), QtyTable = u("部位階別集計");

// Everything the import takes from a QRT/RC source, read and checked before
// anything is written.
struct RcSource {
    // Only the first gaiyo row is used. kai is already without its closing row, and qty keeps the
    // source order, which decides the running numbers given later.
    QList<SourceRow> gaiyo, kai, qty;
    QList<QList<SourceRow>> codeRows;   // by rcCodeLists()
};

RcSource readRcSource(SourceDb &src) {
    RcSource s;
    s.gaiyo = Import::rowsOf(src, GaiyoTable,
                             {u("用途名称"), u("構造名称"), u("階構成地下"), u("階構成一般"), u("階構成ペント"), u("建築面積"), u("延容積"),
                              u("延床面積")});
    // This check is what lets RC_Import call gaiyo.first() without a test of its own.
    if (s.gaiyo.isEmpty())
        throw QrtError(NoCalculatedData, u("計算済みデータが存在しません。"));
    for (const CodeList &c : rcCodeLists())
        s.codeRows << Import::rowsOf(src, c.source, {c.codeColumn, u("変更名称")});
    // The closing row is dropped here, ahead of any use, so that writeFloors and the key lookup in
    // writeRcQuantities work on the same shortened list. removeLast needs a non-empty list, hence
    // the test around it.
    s.kai = Import::rowsOf(src, KaiTable, {u("キー"), u("階垂直"), u("階高"), u("面積")}, {u("キー")});
    // the last floor row is not a floor
    if (!s.kai.isEmpty())
        s.kai.removeLast();
    // writeRcQuantities finds these columns again by name, so the spelling, half-width characters
    // included, must be the same in both places.
    s.qty = Import::rowsOf(src, QtyTable,
                           {u("部材コード"), u("階コード"), u("部位コード"), u("ｺﾝｸﾘｰﾄ強度"), u("型枠種別"), u("鉄筋ﾀｲﾌﾟ"), u("材種コード"),
                            u("鉄筋径"), u("ガス圧径１"), u("ガス圧径２"), u("数量")});
    return s;
}

void writeCodeLists(Import::Writer &w, const RcSource &s) {
    const QList<CodeList> &lists = rcCodeLists();
    for (int l = 0; l < lists.size(); ++l) {
        // replace comes before the inserts into the same table and is also called when the source
        // list has no rows.
        w.replace(lists[l].target);
        const QList<SourceRow> &rows = s.codeRows[l];
        for (int i = 0; i < rows.size(); ++i)
            w.insert(lists[l].target, {{u("コード"), rows[i].value(lists[l].codeColumn)}, {u("名称"), rows[i].value(u("変更名称"))}},
                     {lists[l].source, i + 1});
    }
}

// The floor areas the overview sums: foundation, basement, above ground.
struct FloorAreas {
    Currency kiso, chika, chijo;
};

// A floor is inserted even when the master does not know its name (code 0) or its area is not a
// number. Such a floor is only left out of the returned areas.
FloorAreas writeFloors(Import::Writer &w, const RcSource &s, const std::vector<KaiFloor> &kaiMaster) {
    FloorAreas sums;
    w.replace(u("物件用階"));
    for (int i = 0; i < s.kai.size(); ++i) {
        const QVariant code = kaiCode(kaiMaster, s.kai[i].value(u("階垂直")));
        const QVariant area = numericOrNull(s.kai[i].value(u("面積")));
        w.insert(u("物件用階"),
                 {{u("階名称"), s.kai[i].value(u("階垂直"))}, {u("階コード"), code}, {u("階高"), numericOrNull(s.kai[i].value(u("階高")))},
                  {u("延床面積"), area}, {u("コメント"), QString()}},
                 {KaiTable, i + 1});
        // The row is already stored at this point; a Null area just adds nothing to the figures.
        if (area.isNull())
            continue;
        const Currency a = Currency::fromDouble(area.toDouble());
        // These bands are not those of kaiKubun: codes 110 to 118 have class 3 there, yet their
        // area goes into none of the three figures, and neither does that of code 0. Two floors
        // with codes 11 and 12 and areas 120 and 80 give 200 above ground.
        const int c = code.toInt();
        if (c == 1)
            sums.kiso = a;
        else if (c >= 2 && c <= 10)
            sums.chika = sums.chika + a;
        else if (c >= 11 && c <= 109)
            sums.chijo = sums.chijo + a;
    }
    return sums;
}

void writeRcOverview(Import::Writer &w, const SourceRow &g, const FloorAreas &areas) {
    // the old row goes whole: only what the source gives is kept
    w.replace(u("工事概要"));
    // The foundation, basement and above-ground areas come from writeFloors, but 法廷延床面積 is the
    // source's own 延床面積, so it need not equal their total.
    w.writeGaiyo({{u("データ区分"), u("0")},
                  {u("工事名称"), w.target().kojiMeisyo},
                  {u("見積日付"), QDate::currentDate().toString(u("yyyyMMdd"))},
                  {u("用途名称"), g.value(u("用途名称"))},
                  {u("構造名称"), g.value(u("構造名称"))},
                  {u("階数Ｕ"), g.value(u("階構成地下"))},
                  {u("階数Ｏ"), g.value(u("階構成一般"))},
                  {u("階数ＰＨ"), g.value(u("階構成ペント"))},
                  {u("基礎延床面積"), areas.kiso.toDouble()},
                  {u("地下延床面積"), areas.chika.toDouble()},
                  {u("地上延床面積"), areas.chijo.toDouble()},
                  {u("建築面積"), g.value(u("建築面積"))},
                  {u("延容積"), g.value(u("延容積"))},
                  {u("法廷延床面積"), g.value(u("延床面積"))}},
                 Import::Writer::Rewrite, {GaiyoTable, 1});
}

void writeRcQuantities(Import::Writer &w, const RcSource &s, const std::vector<KaiFloor> &kaiMaster) {
    const QString target = u("RC階部位材料別");
    w.replace(target);
    // each floor key's code and class, looked up once: the first floor row of the key
    QHash<QString, std::pair<QVariant, QVariant>> floors;
    for (const SourceRow &f : s.kai) {
        const QString key = Import::text(f.value(u("キー")));
        if (floors.contains(key))
            continue;
        const QVariant c = kaiCode(kaiMaster, f.value(u("階垂直")));
        // A floor missing from the master is kept as a pair of Nulls, so its quantities get an
        // empty code and class instead of 0.
        floors.insert(key, c.toInt() != 0 ? std::pair(c, kaiKubun(c.toInt())) : std::pair(QVariant(), QVariant()));
    }
    const QList<SourceRow> &qty = s.qty;
    // Column positions are looked up once, on the first row, and then used for each quantity row.
    // With no rows they are all -1, which does no harm because the loop below does not run.
    auto column = [&](const char *name) { return qty.isEmpty() ? -1 : qty.first().indexOf(u(name)); };
    const int cBuzai = column("部材コード"), cKai = column("階コード"), cBui = column("部位コード"),
              cFc = column("ｺﾝｸﾘｰﾄ強度"), cKata = column("型枠種別"), cType = column("鉄筋ﾀｲﾌﾟ"), cZai = column("材種コード"),
              cKei = column("鉄筋径"), cGas1 = column("ガス圧径１"), cGas2 = column("ガス圧径２"), cQty = column("数量");
    // The order must match the value list of the insert below, entry by entry. NO and 階区分コード have
    // no source column: one is counted here, the other derived from the floor code.
    const QStringList names{u("部材コード"), u("NO"), u("階コード"), u("階区分コード"), u("部位コード"),
                            u("コンクリート強度"), u("型枠種別"), u("鉄筋タイプ"), u("材種コード"), u("鉄筋径"),
                            u("ガス圧接１"), u("ガス圧接２"), u("数量")};
    // Bar and gas-pressure diameters are stored with this prefix, so 19 becomes D19.
    const QString d = u("D");
    int counters[5] = {0, 0, 0, 0, 0};   // 部材コード 1 to 4, and every other code
    for (int i = 0; i < qty.size(); ++i) {
        const SourceRow &r = qty[i];
        const QVariant buzai = r.value(cBuzai);
        const int b = Import::isNull(buzai) ? 0 : buzai.toInt();
        // NO runs separately for each 部材コード from 1 to 4, while Null and all other codes share slot
        // 0. Codes 1, 1, 3, 7, 1 in that order get the numbers 1, 2, 1, 1, 3.
        const int no = ++counters[b >= 1 && b <= 4 ? b : 0];
        const auto floor = floors.constFind(Import::text(r.value(cKai)));
        // A quantity whose floor key has no floor row is still written, with floor code and class
        // left Null.
        const std::pair<QVariant, QVariant> kaiCd = floor == floors.cend() ? std::pair(QVariant(), QVariant()) : *floor;
        w.insert(target, names,
                 {buzai, no, kaiCd.first, kaiCd.second, r.value(cBui), r.value(cFc), r.value(cKata), r.value(cType),
                  r.value(cZai), d + Import::text(r.value(cKei)), d + Import::text(r.value(cGas1)),
                  d + Import::text(r.value(cGas2)), r.value(cQty)},
                 {QtyTable, i + 1});
    }
}
}  // namespace

Import::Counts RC_Import(Db &db, SourceDb &src, const std::vector<KaiFloor> &kaiMaster, const Import::Target &t) {
    // Reading stays outside Import::run, so a missing table or an empty 物件概要１ throws before the
    // target is touched.
    const RcSource s = readRcSource(src);
    return Import::run(db, t, [&](Import::Writer &w) {
        w.expect(int(s.qty.size() + s.kai.size() + s.codeRows[0].size() + s.codeRows[1].size() + s.codeRows[2].size()) + 1);
        writeCodeLists(w, s);
        FloorAreas areas;
        // The floors must be written before the overview because writeRcOverview takes the areas
        // they return. The quantities need only the source rows and the master, so they do not
        // depend on either permission.
        if (w.target().kaiUwagaki)
            areas = writeFloors(w, s, kaiMaster);
        if (w.target().gaiyoUwagaki)
            writeRcOverview(w, s.gaiyo.first(), areas);
        writeRcQuantities(w, s, kaiMaster);
    });
}

Import::Counts FN_Import(Db &db, SourceDb &src, const Import::Target &t, const QString &sourceName) {
    // a source without part names stores every part name empty
    std::vector<BuiMeisyo> names;
    // Just two error numbers count as "no part names here"; any other one is thrown on, still
    // ahead of the first write.
    try {
        names = Load_BuiMeisyo(src);
    } catch (const QrtError &e) {
        // a table that failed while read is no table without names
        if (e.number() != QrtError::NoTable && e.number() != 3265)
            throw;
        names.clear();
    }
    // These names are the same in source and target, so one list serves both the reading and the
    // insert. A column added here must exist on both sides.
    static const char *const textCols[] = {"建築面積坪", "延床面積m2", "延床面積坪", "延容積", "外壁面積", "用途名", "構造名",
                                           "階構成地下", "階構成一般", "階構成ＰＨ", "戸数", "部屋数"};
    static const char *const numberCols[] = {"仕上数量", "延床当り", "部位当り", "建築面積m2",
                                             "内部数量", "内部個所", "内部延床当り", "内部塗装数量", "内部ｶﾞﾗｽ数量",
                                             "内部ﾓﾙﾀﾙ数量", "内部ｺｰｷﾝｸﾞ数量", "外部数量", "外部個所", "外部延床当り",
                                             "外部面積当り", "外部塗装数量", "外部ガラス数量", "外部モルタル数量",
                                             "外部コーキング数量"};
    QStringList columns{u("キー"), u("内外区分"), u("部位コード")};
    for (const char *c : textCols)
        columns << u(c);
    for (const char *c : numberCols)
        columns << u(c);
    const QString table = u("部位別資料");
    const QList<SourceRow> rows = Import::rowsOf(src, table, columns);

    return Import::run(db, t, [&](Import::Writer &w) {
        // a value that cannot be read or stored leaves its column unset
        w.setMisfit(Import::Writer::Misfit::Unset);
        w.expect(int(rows.size()) + 1);
        const QString target = u("仕上部位別資料");
        w.replace(target);
        QSet<QString> keys;
        for (int i = 0; i < rows.size(); ++i) {
            const SourceRow &r = rows[i];
            const QString key = Import::text(r.value(u("キー")));
            const QString naigai = Import::text(r.value(u("内外区分")));
            const QString code = Import::text(r.value(u("部位コード")));
            // a second row of one part is refused by the table's key: the first one stays
            const QString rowKey = key + QChar(0) + naigai + QChar(0) + code;
            // The zero characters keep the three parts apart, so that 1 with 23 is not taken for
            // 12 with 3. Since a repeated row is left here, it does not reach the overview step
            // below either.
            if (keys.contains(rowKey))
                continue;
            keys.insert(rowKey);
            // The part code changes its spelling on the way: 部位コード in the source, 部位ｺｰﾄﾞ with
            // half-width characters in the target.
            QVariantMap v{{u("キー"), key}, {u("内外区分"), naigai}, {u("部位ｺｰﾄﾞ"), code},
                          {u("部位名称"), Get_BuiMeisyo(names, code)}};
            for (const char *c : textCols)
                v.insert(u(c), Import::text(r.value(u(c))));
            for (const char *c : numberCols)
                v.insert(u(c), Import::number(r.value(u(c))));
            w.insert(target, v, {table, i + 1});

            // The header row has been inserted as a finishing row like the others before it is
            // used for the overview. Blanks around the 0 are accepted.
            if (key.trimmed() != QLatin1String("0") || !w.target().gaiyoUwagaki)
                continue;
            QVariantMap g;
            // The name is passed only when the project has no overview yet, so for an existing one
            // g carries no 工事名称.
            if (!w.hasGaiyo())
                g.insert(u("工事名称"), sourceName.trimmed());
            // figures that cannot be read leave their column as it was
            const std::pair<const char *, const char *> figures[] = {
                {"法廷延床面積", "延床面積m2"}, {"建築面積", "建築面積m2"}, {"延容積", "延容積"},
                {"外壁面積", "外壁面積"}, {"階数Ｕ", "階構成地下"}, {"階数Ｏ", "階構成一般"}, {"階数ＰＨ", "階構成ＰＨ"}};
            // Each pair is target column, then source column. A figure that is Null or not a
            // number is left out of g altogether, rather than passed as 0.
            for (const auto &[to, from] : figures) {
                const QVariant n = numericOrNull(r.value(u(from)));
                if (!n.isNull())
                    g.insert(u(to), n);
            }
            // Unlike the figures, the two names are put into g whatever the source holds.
            g.insert(u("用途名称"), Import::text(r.value(u("用途名"))));
            g.insert(u("構造名称"), Import::text(r.value(u("構造名"))));
            w.writeGaiyo(g, Import::Writer::Figures, {table, i + 1});
        }
    });
}
