/*
 * Prints the project list straight from the main window's grid. The layout table names the page
 * headings and pairs each printed field with a grid column, and the constructor hands it to
 * NumberedListReport together with the number column that ends the list. printList builds a report
 * for one run and starts it with the date question.
 */
#include "core/A_物件一覧.h"

namespace {
// Headings give left edge and width, so 工事NO at 454 with width 1247 ends at 1701, the next column
// line. Grid columns run one ahead of the field order because column 1 is no printed field: Field1
// reads column 2, Field11 column 12. A column moved in the grid must be moved here too.
NumberedListReport::Layout layout() {
    return {"***　物 件 一 覧　***",
            "(物件一覧)",
            {454, 1701, 4535, 5750, 6973, 7483, 9411, 10998, 12246, 13606, 14627},
            15647,
            624,
            263,
            {
                {"Field1", "工事NO", 454, 1247},         {"Field2", "工　事　名　称", 1757, 2778},
                {"Field3", "建設地", 4535, 1248},        {"Field4", "発注", 5783, 1190},
                {"Field5", "区分", 6973, 510},           {"Field6", "用　途", 7483, 1928},
                {"Field7", "構　造", 9411, 1587},        {"Field8", "階構成", 10998, 1248},
                {"Field9", "延床面積 (㎡)", 12246, 1360}, {"Field10", "単価/㎡", 13606, 1021},
                {"Field11", "見積日付", 14627, 1020},
            },
            {
                {"F_KojiNO", 2, Qt::AlignLeft, nullptr},
                {"F_KojiMeisyo", 3, Qt::AlignLeft, nullptr},
                {"F_Kensetuti", 4, Qt::AlignLeft, nullptr},
                {"F_Hattyu", 5, Qt::AlignLeft, nullptr},
                {"F_Kubun", 6, Qt::AlignHCenter, nullptr},
                {"F_Youto", 7, Qt::AlignLeft, nullptr},
                {"F_Kozo", 8, Qt::AlignLeft, nullptr},
                {"F_Kaikousei", 9, Qt::AlignHCenter, nullptr},
                {"F_Menseki", 10, Qt::AlignRight, "#,0.00"},
                {"F_Tanka", 11, Qt::AlignRight, "#,0"},
                {"F_Hiduke", 12, Qt::AlignHCenter, nullptr},
            }};
}
}  // namespace

// the list's column 1 is the 除外 box: the lines end at the first empty number
A_物件一覧::A_物件一覧(const Spread &list) : NumberedListReport(QStringLiteral("A_物件一覧"), list, 2, layout()) {
    setCaption(QStringLiteral("物件一覧"));
}

// The report is a local object and ends with this call.
void A_物件一覧::printList(QWidget *owner, const Spread &list) {
    A_物件一覧 report(list);
    report.askDateAndDisplay(owner);
}
