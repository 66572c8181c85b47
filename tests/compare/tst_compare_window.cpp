#include "TestSupport.h"
#include "compare/F_比較表.h"
#include "core/AppState.h"
#include "core/F_物件一覧.h"
#include "core/M_排他処理.h"
#include "platform/Db.h"
#include "platform/Modal.h"
#include "platform/Schema.h"
#include "platform/Spread.h"
#include "platform/Variant.h"
#include "records/RecordSheets.h"

#include <QApplication>
#include <QPushButton>
#include <QtTest>
#include <memory>

namespace {
QString u(const char *s) { return QString::fromUtf8(s); }

void project(const QString &no, const QString &name, double area) {
    Schema::insert(*G().DbData, u("工事概要"), {{u("工事ＮＯ"), no}, {u("データ区分"), u("0")}, {u("工事名称"), name},
                                                {u("法廷延床面積"), area}});
}
std::unique_ptr<F_物件一覧> mainWindow(TestEnv &env) {
    env.connect();
    env.addUser(u("A"), u("pw"));
    takeLoginLock(u("A"));
    for (int i = 1; i <= 4; ++i)
        project(QStringLiteral("P%1").arg(i), QStringLiteral("物件%1").arg(i), 100 * i);
    auto w = std::make_unique<F_物件一覧>(u("A"));
    w->show();
    w->Data_Display();
    return w;
}
void click(QWidget *window, const char *name) {
    auto *b = window->findChild<QPushButton *>(QString::fromUtf8(name));
    QVERIFY2(b && b->isEnabled(), name);
    QTest::mouseClick(b, Qt::LeftButton);
}
}  // namespace

class TestCompareWindow : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { RecordSheets::unloadAll(); }

    // The structure comparison from the main list; a ticked project is left
    // out; 戻る keeps the active project for the next comparison.
    void openMoveAndComeBack() {
        TestEnv env;
        auto main = mainWindow(env);
        main->Spread_A->setText(1, 2, u("1"));   // 除外 P2
        click(main.get(), "Command6");
        F_比較表 *w = F_比較表::current(2);
        QVERIFY(w && w->isVisible());
        QVERIFY(!main->isVisible());
        QCOMPARE(G().Search_Flag, std::uint8_t(1));
        Spread *s = w->sheetA();
        QCOMPARE(s->text(2, 2), u("平   均"));
        QCOMPARE(s->text(3, 1), u("P1"));
        QCOMPARE(s->text(4, 1), u("P3"));
        QCOMPARE(s->text(2, 3), u("3件"));
        QCOMPARE(s->activeCol(), 3);
        QApplication::setActiveWindow(w);
        s->setFocus();
        QTest::keyClick(s, Qt::Key_Right);
        QTest::keyClick(s, Qt::Key_Right);
        QCOMPARE(s->activeCol(), 5);
        click(w, "Command1");
        QCOMPARE(vText(G().Last_KojiNO), u("P4"));
        QVERIFY(main->isVisible());
        QTRY_VERIFY(!F_比較表::current(2));

        click(main.get(), "Command5");
        F_比較表 *k = F_比較表::current(3);
        QVERIFY(k);
        QCOMPARE(k->sheetA()->activeCol(), 5);
        QCOMPARE(k->sheetA()->text(5, 1), u("P4"));
        click(k, "Command1");
        QTRY_VERIFY(!F_比較表::current(3));
    }

    // A project's sheet from a comparison takes the project lock as from the
    // main list: held by another session, the sheet does not open.
    void recordSheetTakesTheLock() {
        TestEnv env;
        auto main = mainWindow(env);
        click(main.get(), "Command4");
        F_比較表 *w = F_比較表::current(1);
        QVERIFY(w);
        QCOMPARE(w->sheetA()->activeRow(), 5);
        auto other = Db::open(u("(local)"), QString::fromUtf8(Db::DataName), QString());
        QCOMPARE(int(requestLock(*other, u("B"), Haita::Mitumori, u("P1"), QString()).result), 0);
        int shown = 0;
        Modal::setHandler([&](QDialog &) { ++shown; });
        click(w, "Command3");
        Modal::setHandler({});
        QCOMPARE(shown, 0);
        QCOMPARE(env.lastText(), u("P1は他者がﾒﾝﾃﾅﾝｽ中です"));
        QVERIFY(w->isVisible());
        // the average row opens nothing
        QApplication::setActiveWindow(w);
        w->sheetA()->setFocus();
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(w->sheetA(), Qt::Key_Down);
        QCOMPARE(w->sheetA()->text(1, w->sheetA()->activeRow()), u(" "));
        const int boxes = int(env.boxes.size());
        click(w, "Command3");
        QCOMPARE(int(env.boxes.size()), boxes);
        QCOMPARE(shown, 0);
        w->close();
    }
};

QTEST_MAIN(TestCompareWindow)
#include "tst_compare_window.moc"
