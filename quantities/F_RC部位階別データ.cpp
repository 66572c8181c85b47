/*
 * Sets up an entry window with four tabs, leaving the work to its base class. design() describes
 * each tab twice, as database columns and as grid columns, and Set_Combo() reads the code tables
 * and puts the choices into the grid. The three go by position: moving a column means changing the
 * entry columns, the sheet and the setListColumn() calls together.
 */
#include "quantities/F_RC部位階別データ.h"
#include "core/AppState.h"
#include "core/M_DB_Open.h"
#include "platform/Db.h"

namespace {
using Kind = EntryColumn::Kind;

// A column that starts as plain text; Set_Combo() gives it its choices later.
Spread::ColumnDef list(const char *caption, double width) { return {QString::fromUtf8(caption), width, {}, false, false}; }
Spread::ColumnDef quantity() {
    return {QStringLiteral("数　量"), 8, Spread::numberType(2, -999999.99, 999999.99), false, false};
}
Spread::ColumnDef remark(double width) { return {QStringLiteral("　"), width, {}, false, false}; }

// A free function, as its result goes to the base constructor before this object's own part
// exists.
QuantityEntryWindow::Design design() {
    QuantityEntryWindow::Design d;
    d.formName = QStringLiteral("F_RC部位階別データ");
    d.caption = QStringLiteral("RC部位・階別ﾃﾞｰﾀ");
    d.title = QStringLiteral("　RC部位・階別ﾃﾞｰﾀ");
    d.backName = QStringLiteral("menu_back");
    d.tabName = QStringLiteral("RC_TAB");
    d.background = QColor(192, 255, 192);
    d.firstSheetIndex = 0;
    d.entry.table = QStringLiteral("RC階部位材料別");
    d.entry.writesFloorClass = true;

    const EntryColumn floor{Kind::Floor, QStringLiteral("階コード"), 0, {}};
    const EntryColumn part{Kind::Part, QStringLiteral("部位コード"), 0, {}};
    const EntryColumn qty{Kind::Number, QStringLiteral("数量"), 0, {}};
    // Stands for the unlabelled last grid column, which has no database column.
    const EntryColumn free{};
    Spread::CellType type;
    type.maxLength = 50;
    d.entry.tabs = {
        {1, {floor, part, {Kind::Code, QStringLiteral("コンクリート強度"), 0, {}}, qty, free}},
        {2, {floor, part, {Kind::Code, QStringLiteral("型枠種別"), 1, {}}, qty, free}},
        {3, {floor, part, {Kind::Text, QStringLiteral("鉄筋タイプ"), 0, QStringLiteral("0")},
             {Kind::Code, QStringLiteral("材種コード"), 2, {}}, {Kind::Text, QStringLiteral("鉄筋径"), 0, QString()}, qty, free}},
        {4, {floor, part, {Kind::Text, QStringLiteral("ガス圧接１"), 0, QStringLiteral("0")},
             {Kind::Text, QStringLiteral("ガス圧接２"), 0, QStringLiteral("0")}, qty, free}},
    };
    // Same order as the entry tabs above. The closing number equals the tab's column count:
    // reinforcement has floor, part, type, material, diameter, quantity and remark, so 7.
    d.sheets = {
        {QStringLiteral("コンクリート (m3)"), {list("階　名", 9.5), list("部位名", 10), list("ｺﾝｸﾘｰﾄ強度", 10), quantity(), remark(15)}, 5},
        {QStringLiteral("型　枠 (㎡)"), {list("階　名", 9.5), list("部位名", 10), list("型枠種別", 10), quantity(), remark(15)}, 5},
        {QStringLiteral("鉄　筋 (t)"),
         {list("階　名", 9.5), list("部位名", 10), {QStringLiteral("ﾀｲﾌﾟ"), 5.75, type, false, false}, list("材種", 8.25),
          list("径", 4.75), quantity(), remark(6)},
         7},
        {QStringLiteral("ガス圧接 (ヵ所)"),
         {list("階　名", 9.5), list("部位名", 10), list("圧接①", 6), list("圧接②", 6), quantity(), remark(12.75)}, 6},
    };
    return d;
}
}  // namespace

// init() runs here because virtual calls made during the base constructor would not reach the
// overrides of this class.
F_RC部位階別データ::F_RC部位階別データ(QWidget *parent) : QuantityEntryWindow(design(), parent) { init(); }

EntryLists F_RC部位階別データ::Set_Combo(const QString &kojiNo) {
    Db &data = dbData(), &master = dbMaster();
    EntryLists l;
    // the floor names go by the floor master; the lists offer the project's own floors
    l.floors = readCodeNames(master, QStringLiteral(R"(SELECT "階コード", "階名称" FROM "階構成ﾏｽﾀ")"));
    l.parts = readCodeNames(master, QStringLiteral(R"(SELECT "番号", "名称" FROM "部位構成ﾏｽﾀ")"));
    // The order fixes the places in codeLists: concrete 0, formwork 1, bar material 2, the same
    // numbers the Code columns carry in design().
    for (const char *table : {"物件用ｺﾝｸﾘｰﾄ強度", "物件用型枠種別", "物件用鉄筋材種"})
        l.codeLists.push_back(projectCodeList(data, QString::fromUtf8(table), kojiNo));
    const QStringList floors = namesOf(projectFloors(data, kojiNo, true), true);
    const QStringList parts = namesOf(l.parts);
    // Bars are kept by name, not by code, so the name fills both places of the pair.
    const QStringList bars = namesOf(readCodeNames(master, QStringLiteral(R"(SELECT "名称", "名称" FROM "鉄筋構成ﾏｽﾀ")")));
    // Tabs count from 0 here, though design() numbers them 1 to 4; columns count from 1.
    for (int t = 0; t < 4; ++t) {
        setListColumn(t, 1, floors);
        setListColumn(t, 2, parts);
    }
    setListColumn(0, 3, namesOf(l.codeLists[0]));
    setListColumn(1, 3, namesOf(l.codeLists[1]));
    // Material is column 4 on this tab because the typed-in type takes column 3.
    setListColumn(2, 4, namesOf(l.codeLists[2]), Qt::AlignLeft);
    setListColumn(2, 5, bars);
    setListColumn(3, 3, bars);
    setListColumn(3, 4, bars);
    return l;
}

void F_RC部位階別データ::afterBack() { G().Open_From = OpenFrom::List; }
