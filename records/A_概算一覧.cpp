/*
 * Prints the template list by handing its grid, with a fixed page description, to the shared list
 * report. No printing logic is added here: the constructor supplies titles, positions and field
 * mapping, and one static call runs a report from the date question to the display.
 */
#include "records/A_概算一覧.h"

namespace {
// The heads join without gaps: a start plus its width gives the next start, as 454 + 1247 = 1701,
// and the last ends at 12586. Change them together with the line positions.
NumberedListReport::Layout layout() {
    return {"***　概 算 一 覧　***",
            "(概算一覧)",
            {454, 1701, 4535, 5783, 7030, 8277, 9524, 10545, 11565},
            12586,
            630,
            255,
            {
                {"Field1", "工事NO", 454, 1247},      {"Field2", "工　事　名　称", 1701, 2834},
                {"Field3", "建設地", 4535, 1248},     {"Field4", "用　途", 5783, 1247},
                {"Field5", "構　造", 7030, 1247},     {"Field6", "階構成", 8277, 1247},
                {"Field7", "建築面積", 9524, 1021},   {"Field8", "延床面積", 10545, 1020},
                {"Field9", "見積日付", 11565, 1021},
            },
            {
                {"F_KojiNO", 1, Qt::AlignLeft, nullptr},
                {"F_KojiMeisyo", 2, Qt::AlignLeft, nullptr},
                {"F_Kensetuti", 3, Qt::AlignLeft, nullptr},
                {"F_Youto", 4, Qt::AlignLeft, nullptr},
                {"F_Kozo", 5, Qt::AlignLeft, nullptr},
                {"F_Kaikousei", 6, Qt::AlignHCenter, nullptr},
                {"F_KentikuMenseki", 7, Qt::AlignRight, "#,0.00"},
                {"F_NobeyukaMenseki", 8, Qt::AlignRight, "#,0.00"},
                {"F_Hiduke", 12, Qt::AlignHCenter, nullptr},
            }};
}
}  // namespace

A_概算一覧::A_概算一覧(const Spread &list) : NumberedListReport(QStringLiteral("A_概算一覧"), list, 1, layout()) {
    setCaption(QStringLiteral("概算一覧"));
}

void A_概算一覧::printList(QWidget *owner, const Spread &list) {
    A_概算一覧 report(list);
    report.askDateAndDisplay(owner);
}
