/*
 * Describes the steel entry window as data and leaves the editing to QuantityEntryWindow. design
 * lays out five tabs over one table, and Set_Combo supplies the floor and part lists for them.
 */
#include "quantities/F_鉄骨部位階別データ.h"
#include "core/M_DB_Open.h"
#include "platform/Db.h"

namespace {
using Kind = EntryColumn::Kind;

// For each tab, entry.tabs names the table columns and sheets the visible columns. Both lists hold
// eight items in the same order, so a column added or moved in one must be changed in the other as
// well.
QuantityEntryWindow::Design design() {
    QuantityEntryWindow::Design d;
    d.formName = QStringLiteral("F_鉄骨部位階別データ");
    d.caption = QStringLiteral("鉄骨部位階別データ");
    d.title = QStringLiteral("　鉄骨 部位・階別ﾃﾞｰﾀ");
    d.backName = QStringLiteral("menu_file");
    d.tabName = QStringLiteral("TE_TAB");
    d.background = QColor(255, 255, 192);
    d.firstSheetIndex = 1;
    d.entry.table = QStringLiteral("鉄骨階別部位別");

    struct Tab {
        const char *caption, *count, *weight;
    };
    static const Tab tabs[] = {{"鋼　材(t)", "数量", "重量"},     {"ボルト(t)", "数量", "重量"},
                               {"溶　接(m)", "数量", "換算長"},   {"塗　装(㎡)", "　", "面積"},
                               {"耐火被覆(㎡)", "　", "面積"}};
    Spread::CellType list;
    list.align = Qt::AlignCenter | Qt::AlignVCenter;
    Spread::CellType text20, text40;
    text20.maxLength = 20;
    text40.maxLength = 40;
    for (int i = 0; i < 5; ++i) {
        // Only the first three tabs have a count. The last two put an empty EntryColumn in its
        // place, so the weight stays the eighth column on all tabs.
        const bool counted = i < 3;
        // The tabs are numbered from 1 here: i = 0, steel, becomes 1 and i = 4, fire protection,
        // becomes 5.
        d.entry.tabs.push_back({i + 1,
                                {{Kind::Floor, QStringLiteral("階コード"), 0, {}},
                                 {Kind::Number, QStringLiteral("節"), 0, {}},
                                 {Kind::Part, QStringLiteral("部位コード"), 0, {}},
                                 {Kind::Text, QStringLiteral("名称"), 0, QString()},
                                 {Kind::Text, QStringLiteral("規格１"), 0, QString()},
                                 {Kind::Text, QStringLiteral("規格２"), 0, QString()},
                                 counted ? EntryColumn{Kind::Number, QStringLiteral("数量"), 0, {}} : EntryColumn{},
                                 {Kind::Number, QStringLiteral("重量"), 0, {}}}});
        d.sheets.push_back({QString::fromUtf8(tabs[i].caption),
                            {{QStringLiteral("階　名"), 6, list, false, false},
                             {QStringLiteral("節"), 4, Spread::numberType(0, -9999, 9999), false, false},
                             {QStringLiteral("部位名"), 12, list, false, false},
                             {QStringLiteral("名　称"), 18, text20, false, false},
                             {QStringLiteral("規　格１"), 18, text20, false, false},
                             {QStringLiteral("規　格２"), 18, text40, false, false},
                             {QString::fromUtf8(tabs[i].count), 7, Spread::numberType(2, -999999.99, 999999.99), false, false},
                             {QString::fromUtf8(tabs[i].weight), 10, Spread::numberType(3, -99999999.999, 99999999.999), false, false}},
                            8});
    }
    return d;
}
}  // namespace

// init is called in this body, when the object already is the derived class; a virtual call made
// from the base constructor would not reach this Set_Combo.
F_鉄骨部位階別データ::F_鉄骨部位階別データ(QWidget *parent) : QuantityEntryWindow(design(), parent) { init(); }

// Returns the lists with their codes and also offers the names in the sheets. Floors are read
// twice with a different last argument: one reading is returned, the other fills the choices of
// column 1.
EntryLists F_鉄骨部位階別データ::Set_Combo(const QString &kojiNo) {
    Db &data = dbData();
    EntryLists l;
    // every floor and every part of the project's own lists, in read order
    l.floors = projectFloors(data, kojiNo, false);
    l.parts = projectCodeList(data, QStringLiteral("物件用鉄骨部位"), kojiNo);
    const QStringList floors = namesOf(projectFloors(data, kojiNo, true));
    // Covers the five tabs made in design, where column 1 is the floor and column 3 the part.
    for (int t = 0; t < 5; ++t) {
        setListColumn(t, 1, floors);
        setListColumn(t, 3, namesOf(l.parts));
    }
    return l;
}
