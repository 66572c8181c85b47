#pragma once
#include "core/AppState.h"
#include "platform/Db.h"
#include "platform/MsgBox.h"
#include "platform/InputBoxes.h"
#include "platform/Schema.h"
#include "records/F_工事概要.h"
#include "core/RecordSheets.h"

#include <QApplication>
#include <QPushButton>
#include <QtTest>

// Small fixtures shared by the record-sheet tests.
namespace RecordFixtures {

// The amount-item tree 建築 (ID 10) › 躯体 (20) › ｺﾝｸﾘｰﾄ (30); 建築 › 仕上 (40); 設備 (50).
inline void seedAmountTree() {
    struct Item {
        int no, level, parent;
        const char *name;
    };
    const Item items[] = {{1, 1, 0, "建築"}, {2, 2, 1, "躯体"}, {3, 3, 2, "ｺﾝｸﾘｰﾄ"}, {4, 2, 1, "仕上"}, {5, 1, 0, "設備"}};
    for (const Item &i : items)
        Schema::insert(*G().DbMaster, QStringLiteral("工事金額名称ﾏｽﾀ"),
                       {{QStringLiteral("番号"), i.no}, {QStringLiteral("合計区分"), i.level}, {QStringLiteral("親ID"), i.parent},
                        {QStringLiteral("名称"), QString::fromUtf8(i.name)}, {QStringLiteral("ID"), i.no * 10}});
}

// A registered project `no` (its 工事概要 row): the sheets save only for one.
inline void registerProject(const QString &no, const QString &name = QString()) {
    QVariantMap row{{QStringLiteral("工事ＮＯ"), no}, {QStringLiteral("データ区分"), QStringLiteral("0")}};
    if (!name.isEmpty())
        row.insert(QStringLiteral("工事名称"), name);
    Schema::insert(*G().DbData, QStringLiteral("工事概要"), row);
}

// A family sheet opened for a project as an opener leaves the shared state,
// shown, active and with the focus on `focus` (its objectName).
template <class Sheet>
Sheet *openSheet(const QString &name, const QString &kojiNo, const QString &kojiMeisyo) {
    AppState &g = G();
    g.Cur_KojiNO = kojiNo;
    g.Cur_KojiMeisyo = kojiMeisyo;
    g.Open_State = 0;
    g.Edit_Mode = 1;
    auto *w = static_cast<Sheet *>(RecordSheets::load(name));
    if (!w)
        return nullptr;
    w->show();
    QApplication::setActiveWindow(w);
    return w;
}

// On the overview shown by a move: the legal floor area typed over (an
// empty text empties it), then the button of the sheet `button` pressed.
inline void typeFloorAreaAndMove(F_工事概要 *ov, const QString &area, QPushButton *button) {
    ov->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(ov));
    ov->T_013->setFocus();
    QTest::keyClick(ov->T_013, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(ov->T_013, Qt::Key_Delete);
    QTest::keyClicks(ov->T_013, area);
    QTest::keyClick(ov->T_013, Qt::Key_Tab);
    button->click();
}

inline void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// After each case: a failed case may leave sheets loaded; unload them without boxes.
inline void unloadSheets() {
    MsgBox::setResponder([](const MsgBox::Box &) { return MsgBox::Response{}; });
    RecordSheets::unloadAll();
    flushDeletes();
    MsgBox::setResponder({});
}

}  // namespace RecordFixtures
