#include "records/A_概算一覧.h"

namespace {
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
                {"F_KojiNO", 510, 1191, 1, Qt::AlignLeft, nullptr},
                {"F_KojiMeisyo", 1757, 2778, 2, Qt::AlignLeft, nullptr},
                {"F_Kensetuti", 4592, 1134, 3, Qt::AlignLeft, nullptr},
                {"F_Youto", 5839, 1134, 4, Qt::AlignLeft, nullptr},
                {"F_Kozo", 7087, 1133, 5, Qt::AlignLeft, nullptr},
                {"F_Kaikousei", 8334, 1190, 6, Qt::AlignHCenter, nullptr},
                {"F_KentikuMenseki", 9524, 1021, 7, Qt::AlignRight, "#,0.00"},
                {"F_NobeyukaMenseki", 10545, 1020, 8, Qt::AlignRight, "#,0.00"},
                {"F_Hiduke", 11580, 1020, 12, Qt::AlignHCenter, nullptr},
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
