#include "TestSupport.h"
#include "compare/F_比較表.h"
#include "core/AppState.h"
#include "core/F_物件一覧.h"
#include "core/M_排他処理.h"
#include "platform/Db.h"
#include "platform/Modal.h"
#include "platform/Schema.h"
#include "platform/Spread.h"
#include "platform/Utf8.h"
#include "records/F_単位単価.h"
#include "records/F_概算一覧.h"
#include "records/F_躯体歩掛.h"
#include "records/RecordFixtures.h"
#include "core/RecordSheets.h"

#include <QApplication>
#include <QPushButton>
#include <QtTest>
#include <memory>

namespace {

std::unique_ptr<F_物件一覧> mainWindow(TestEnv &env) {
    env.connect();
    env.addUser(u("A"), u("pw"));
    takeLoginLock(u("A"));
    for (int i = 1; i <= 2; ++i)
        Schema::insert(data(), u("工事概要"), {{u("工事ＮＯ"), QStringLiteral("P%1").arg(i)}, {u("データ区分"), u("0")},
                                               {u("工事名称"), QStringLiteral("物件%1").arg(i)}});
    auto w = std::make_unique<F_物件一覧>(u("A"));
    w->show();
    w->Data_Display();
    return w;
}
void activate(QWidget *w) {
    w->activateWindow();
    QApplication::setActiveWindow(w);
}
void click(QWidget *window, const char *name) {
    auto *b = window->findChild<QPushButton *>(QString::fromUtf8(name));
    QVERIFY2(b && b->isVisible() && b->isEnabled(), name);
    activate(window);
    QTest::mouseClick(b, Qt::LeftButton);
}
// Types into column 2 of a row of a template sheet, leaving the cell with Enter.
void typeAt(Spread *s, int row, const QString &text) {
    s->setFocus();
    s->setActiveCell(2, row);
    // the first key opens the cell's editor, which takes the rest
    for (const QChar c : text)
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
}
QStringList lockKinds() {
    QStringList kinds;
    Db::Rows r = data().query(u(R"(SELECT "参照ファイル名" FROM "排他")"));
    while (r.next())
        kinds << r.value(0).toString().trimmed();
    kinds.sort();
    return kinds;
}
int listRow(F_概算一覧 &l, const QString &no) {
    for (int r = 1; r <= l.Spread_A->maxRows(); ++r)
        if (l.Spread_A->text(1, r) == no)
            return r;
    return 0;
}
}  // namespace

class TestCompareTemplates : public QObject {
    Q_OBJECT
private slots:
    void cleanup() {
        Modal::setHandler({});
        MsgBox::setResponder([](const MsgBox::Box &) { return MsgBox::Response{}; });
        if (F_躯体歩掛 *w = F_躯体歩掛::current())
            w->close();
        if (F_単位単価 *w = F_単位単価::current())
            w->close();
        RecordSheets::unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        MsgBox::setResponder({});
    }

    // From the structure comparison: a rate template filled and saved under
    // a new number, found in the template list and opened back, deleted from
    // the list; the list's close box brings the hidden window back, and no
    // template lock is left.
    void rateTemplateFromTheComparison() {
        TestEnv env;
        auto main = mainWindow(env);
        click(main.get(), "Command6");
        F_比較表 *cmp = F_比較表::current(2);
        QVERIFY(cmp);
        click(cmp, "Command2");
        QPointer<F_躯体歩掛> t = F_躯体歩掛::current();
        QVERIFY(t && t->isVisible());
        QVERIFY(cmp->isVisible());
        QCOMPARE(lockKinds(), (QStringList{u("躯体歩掛"), u("ﾛｸﾞｲﾝ")}));
        activate(t);
        typeAt(t->Spread_C1, 1, u("T1"));
        typeAt(t->Spread_C1, 8, u("1000"));
        typeAt(t->Spread_C2, 2, u("2"));
        QCOMPARE(t->Spread_C2->text(3, 2), u("2000"));
        click(t, "Command2");   // 閉じる saves the new template
        QTRY_VERIFY(!t);
        QCOMPARE(lockKinds(), QStringList{u("ﾛｸﾞｲﾝ")});

        // the button again; 全件表示: T1 is listed and opened back by a double click
        click(cmp, "Command2");
        t = F_躯体歩掛::current();
        QVERIFY(t);
        int lists = 0;
        Modal::setHandler([&](QDialog &d) {
            ++lists;
            auto *l = dynamic_cast<F_概算一覧 *>(&d);
            QVERIFY(l);
            QVERIFY(!t->isVisible());
            const int row = listRow(*l, u("T1"));
            QVERIFY(row > 0);
            activate(l);
            Spread *s = l->Spread_A;
            const QRect cell = s->visualRect(s->model()->index(row - 1, 0));
            QTest::mouseDClick(s->viewport(), Qt::LeftButton, {}, cell.center());
        });
        click(t, "Command1");
        QCOMPARE(lists, 1);
        QVERIFY(t->isVisible());
        QCOMPARE(t->Spread_C1->text(2, 1), u("T1"));
        QCOMPARE(t->Spread_C1->text(2, 8), u("1000"));
        QCOMPARE(t->Spread_C2->text(3, 2), u("2000"));

        // 全件表示 again: 概算削除 of T1, then the list's close box
        Modal::setHandler([&](QDialog &d) {
            ++lists;
            auto *l = static_cast<F_概算一覧 *>(&d);
            activate(l);
            l->Spread_A->setFocus();
            l->Spread_A->setActiveCell(1, listRow(*l, u("T1")));
            env.answers.push_back({MsgBox::Yes, QString()});
            QTest::keyClick(l, Qt::Key_D, Qt::AltModifier);
            QCOMPARE(listRow(*l, u("T1")), 0);
            l->close();
        });
        click(t, "Command1");
        QCOMPARE(lists, 2);
        QVERIFY(t->isVisible());
        QCOMPARE(data().scalar(u(R"(SELECT count(*) FROM "工事概要" WHERE "データ区分" = '1')")).toInt(), 0);
        QCOMPARE(lockKinds(), (QStringList{u("躯体歩掛"), u("ﾛｸﾞｲﾝ")}));

        // the template window's close box gives the lock back; the comparison stays
        t->close();
        QTRY_VERIFY(!t);
        QCOMPARE(lockKinds(), QStringList{u("ﾛｸﾞｲﾝ")});
        QVERIFY(cmp->isVisible());
    }

    // From the amount comparison: a unit-price template saved under a new
    // number, opened back from the list with its prices, then deleted from
    // the list (全件表示 first asks about overwriting the open template); no
    // template lock is left.
    void unitPriceTemplateFromTheComparison() {
        TestEnv env;
        auto main = mainWindow(env);
        RecordFixtures::seedAmountTree();
        click(main.get(), "Command5");
        F_比較表 *cmp = F_比較表::current(3);
        QVERIFY(cmp);
        click(cmp, "Command2");
        QPointer<F_単位単価> t = F_単位単価::current();
        QVERIFY(t && t->isVisible());
        QCOMPARE(lockKinds(), (QStringList{u("単位単価"), u("ﾛｸﾞｲﾝ")}));
        activate(t);
        typeAt(t->Spread_C1, 1, u("U1"));
        typeAt(t->Spread_C1, 2, u("Tanka"));
        typeAt(t->Spread_C1, 8, u("100"));
        typeAt(t->Spread_C2, 5, u("1000"));   // ｺﾝｸﾘｰﾄ
        typeAt(t->Spread_C2, 7, u("3000"));   // 設備
        click(t, "Command2");
        QTRY_VERIFY(!t);
        QCOMPARE(lockKinds(), QStringList{u("ﾛｸﾞｲﾝ")});

        click(cmp, "Command2");
        t = F_単位単価::current();
        QVERIFY(t);
        Modal::setHandler([&](QDialog &d) {
            auto *l = dynamic_cast<F_概算一覧 *>(&d);
            QVERIFY(l);
            QVERIFY(!t->isVisible());
            activate(l);
            l->Spread_A->setFocus();
            l->Spread_A->setActiveCell(1, listRow(*l, u("U1")));
            click(l, "Command1");
        });
        click(t, "Command1");
        QVERIFY(t->isVisible());
        QCOMPARE(t->Spread_C1->text(2, 1), u("U1"));
        QCOMPARE(t->Spread_C2->text(2, 5), u("1000"));
        QCOMPARE(t->Spread_C2->text(2, 3), u("1000"));   // rolled up to 建築
        QCOMPARE(t->Spread_C2->text(3, 7), u("300000"));

        Modal::setHandler([&](QDialog &d) {
            auto *l = static_cast<F_概算一覧 *>(&d);
            activate(l);
            l->Spread_A->setFocus();
            l->Spread_A->setActiveCell(1, listRow(*l, u("U1")));
            env.answers.push_back({MsgBox::Yes, QString()});
            QTest::keyClick(l, Qt::Key_D, Qt::AltModifier);
            click(l, "Command2");
        });
        env.answers.push_back({MsgBox::No, QString()});
        click(t, "Command1");
        QCOMPARE(env.texts(), (QStringList{u("U1は既に存在します。上書きしますか"), u("Tankaを削除しますか？")}));
        QVERIFY(t->isVisible());
        QCOMPARE(data().scalar(u(R"(SELECT count(*) FROM "工事概要" WHERE "データ区分" = '1')")).toInt(), 0);
        QCOMPARE(data().scalar(u(R"(SELECT count(*) FROM "見積金額" WHERE "データ区分" = '1')")).toInt(), 0);

        t->close();
        QTRY_VERIFY(!t);
        QCOMPARE(lockKinds(), QStringList{u("ﾛｸﾞｲﾝ")});
    }
};

QTEST_MAIN(TestCompareTemplates)
#include "tst_compare_templates.moc"
