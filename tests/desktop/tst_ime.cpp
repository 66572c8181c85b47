#include "TestSupport.h"
#include "core/AppState.h"
#include "core/F_マスタメンテ.h"
#include "core/F_マスタメンテ2.h"
#include "core/F_新規作成.h"
#include "core/F_検索.h"
#include "core/F_物件一覧.h"
#include "core/M_排他処理.h"
#include "core/RecordSheets.h"
#include "platform/Db.h"
#include "platform/InputBoxes.h"
#include "platform/Spread.h"
#include "records/F_Gaiyo_Bowling.h"
#include "records/F_工事概要.h"
#include "records/F_躯体歩掛.h"
#include "records/M_ボーリング.h"
#include "records/M_階構成.h"
#include "quantities/F_RC部位階別データ.h"
#include "quantities/F_鉄骨部位階別データ.h"
#include "platform/Schema.h"
#include "records/M_工事概要.h"
#include "records/RecordFixtures.h"

#include <QAction>
#include <QComboBox>
#include <QTabWidget>
#include <QElapsedTimer>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

// Japanese typed with real keys through ibus and mozc (on_ime_desktop.sh
// starts them): a word still being composed, then the user leaves it by a
// menu, a click, Tab, an accelerator, the close box or 戻る. The word is
// stored once, in the box or cell it was typed in, and nothing else changes.
// Keys and clicks go to the X server (xdotool), never as events made here.
class TstIme : public QObject {
    Q_OBJECT

    // What the input method sends the program: the word it shows, and where.
    class Watch : public QObject {
    public:
        QString preedit;
        QPointer<QObject> where;
        QElapsedTimer since;   // the last word the input method sent

    protected:
        bool eventFilter(QObject *o, QEvent *e) override {
            if (e->type() == QEvent::InputMethod) {
                auto *im = static_cast<QInputMethodEvent *>(e);
                preedit = im->preeditString();
                where = o;
                since.start();

            }
            return false;
        }
    };
    Watch m_watch;
    // A window apart, whose box is typed in after each way of leaving: the
    // input method answers in order, so once that word is in, any copy of
    // the word left behind has arrived too; and the box takes none of it.
    std::unique_ptr<QWidget> m_other;
    TextBox *m_otherBox = nullptr;

    // Runs xdotool, the event loop going on meanwhile as it does for a user.
    static bool xdo(const QStringList &args) {
        QProcess p;
        p.start(QStringLiteral("xdotool"), args);
        if (!p.waitForStarted(5000))
            return false;
        QElapsedTimer t;
        t.start();
        while (p.state() != QProcess::NotRunning && t.elapsed() < 20000)
            QTest::qWait(10);
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    // A click on `w` (its middle, or `local`), placed in its window as the
    // X server has the window.
    static bool clickAt(QWidget *w, QPoint local = QPoint(-1, -1)) {
        QWidget *top = w->window();
        const QPoint p = w->mapTo(top, local.x() < 0 ? w->rect().center() : local);
        return xdo({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(top->winId()),
                    QStringLiteral("--sync"), QString::number(p.x()), QString::number(p.y())}) &&
               xdo({QStringLiteral("click"), QStringLiteral("1")});
    }
    static bool clickCell(Spread *s, int col, int row) {
        s->scrollTo(s->model()->index(row - 1, col - 1));
        return clickAt(s->viewport(), s->visualRect(s->model()->index(row - 1, col - 1)).center());
    }
    // The close box of a window's frame, as openbox draws it: the last
    // button of the title bar, at its right end.
    static bool clickCloseBox(QWidget *w) {
        QProcess p;
        p.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(w->winId()), QStringLiteral("_NET_FRAME_EXTENTS")});
        if (!p.waitForFinished(5000))
            return false;
        // _NET_FRAME_EXTENTS(CARDINAL) = left, right, top, bottom
        const QStringList e = QString::fromLatin1(p.readAllStandardOutput()).section(QLatin1Char('='), 1).split(QLatin1Char(','));
        if (e.size() != 4)
            return false;
        const int right = e[1].trimmed().toInt(), top = e[2].trimmed().toInt();
        return xdo({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(w->winId()), QStringLiteral("--sync"),
                    QString::number(w->width() + right - top / 2 - 2), QString::number(-top / 2)}) &&
               xdo({QStringLiteral("click"), QStringLiteral("1")});
    }
    // Runs `steps` inside the modal window named `name` once it is up and
    // active, then makes sure it is gone, so that a failed step never
    // leaves the test waiting on it.
    static void whenUp(const QString &name, std::function<void(QDialog *)> steps) {
        auto *t = new QTimer(qApp);
        t->setInterval(20);
        QObject::connect(t, &QTimer::timeout, t, [t, name, steps] {
            auto *w = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!w || w->objectName() != name || QApplication::activeWindow() != w)
                return;
            t->stop();
            t->deleteLater();
            const QPointer<QDialog> up = w;
            steps(w);
            if (up && up->isVisible())
                up->reject();
        });
        t->start();
    }
    // Keys by their X names, one after another ("Return", "alt+b").
    static bool keys(const QString &keysyms) {
        return xdo(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("40")} + keysyms.split(QLatin1Char(' ')));
    }
    // Romaji typed, until mozc shows the word it makes of them. A user
    // starts a word once the input method is done with the focus coming in
    // (a key typed in the same moment reaches mozc before it is ready).
    bool typeWord(const QString &romaji, const QString &kana) {
        QElapsedTimer quiet;
        quiet.start();
        while (m_watch.since.isValid() && m_watch.since.elapsed() < 300 && quiet.elapsed() < 5000)
            QTest::qWait(20);
        if (!xdo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("60"), romaji}))
            return false;
        QElapsedTimer t;
        t.start();
        while (m_watch.preedit != kana && t.elapsed() < 10000)
            QTest::qWait(10);
        if (m_watch.preedit != kana)
            qWarning() << "mozc shows" << m_watch.preedit << "in" << m_watch.where << "for" << romaji << "; the focus is on"
                       << QApplication::focusWidget();
        return m_watch.preedit == kana;
    }
    static bool activate(QWidget *w) {
        w->show();
        w->raise();
        w->activateWindow();
        QElapsedTimer t;
        t.start();
        while (QApplication::activeWindow() != w && t.elapsed() < 5000)
            QTest::qWait(10);
        return QApplication::activeWindow() == w;
    }
    // The word "ね" typed and committed in the other window's box: what the
    // input method still had to say has been said.
    void settle() {
        QVERIFY(activate(m_other.get()));
        QVERIFY(clickAt(m_otherBox));
        QTRY_VERIFY(m_otherBox->hasFocus());
        QVERIFY(typeWord(QStringLiteral("ne"), QStringLiteral("ね")));
        QVERIFY(keys(QStringLiteral("Return")));
        QTRY_COMPARE(m_otherBox->text(), QStringLiteral("ね"));
        m_otherBox->clear();
    }

    static void project() {
        RecordFixtures::registerProject(QStringLiteral("P1"));
        Gaiyo_Save(data(), QStringLiteral("P1"), storedName(QStringLiteral("P1")),
                   {{QStringLiteral("工事名称"), QStringLiteral("本社")}, {QStringLiteral("階数Ｏ"), 3}});
    }
    // A sheet of project P1, in front.
    template <class Sheet>
    static Sheet *sheetOfP1(const char *name) {
        project();
        auto *w = RecordFixtures::openSheet<Sheet>(QString::fromUtf8(name), QStringLiteral("P1"), QStringLiteral("本社"));
        return w && activate(w) ? w : nullptr;
    }
    // The main window of user A, logged in, in front.
    static std::unique_ptr<F_物件一覧> mainWindow(TestEnv &env) {
        env.addUser(QStringLiteral("A"), QStringLiteral("pw"));
        if (!takeLoginLock(QStringLiteral("A")))
            return nullptr;
        auto main = std::make_unique<F_物件一覧>(QStringLiteral("A"));
        return activate(main.get()) ? std::move(main) : nullptr;
    }

private slots:
    void initTestCase() {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        qApp->installEventFilter(&m_watch);
        m_other = std::make_unique<QWidget>();
        m_other->setObjectName(QStringLiteral("other"));
        m_otherBox = new TextBox(m_other.get());
        m_otherBox->setObjectName(QStringLiteral("otherBox"));
        m_otherBox->setGeometry(10, 10, 200, 30);
        m_other->setGeometry(1100, 600, 220, 50);
        QVERIFY(activate(m_other.get()));
        // mozc composes: a typed "a" shows as あ, and the box holds nothing
        // yet. It starts with direct input: the 変換 key's neighbour, the
        // ひらがな key, turns hiragana on whatever the mode was.
        QVERIFY(clickAt(m_otherBox));
        QTRY_VERIFY(m_otherBox->hasFocus());
        QVERIFY(keys(QStringLiteral("Hiragana_Katakana")));
        QVERIFY2(typeWord(QStringLiteral("a"), QStringLiteral("あ")), "mozc does not compose");
        QCOMPARE(m_watch.where.data(), m_otherBox);
        QCOMPARE(m_otherBox->text(), QString());
        QVERIFY(keys(QStringLiteral("Return")));
        QTRY_COMPARE(m_otherBox->text(), QStringLiteral("あ"));
        m_otherBox->clear();
    }
    void init() { m_otherBox->clear(); }
    void cleanup() { RecordFixtures::unloadSheets(); }

    // The overview's boxes: a word composing in one, then each way out.
    void overviewBoxes_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("romaji");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("exit");
        QTest::addColumn<QString>("stored");
        QTest::newRow("a menu opened") << "T_030_2" << "備考３" << "tori" << "とり" << "menu" << "とり";
        QTest::newRow("a click inside the same box") << "T_002" << "工事名称" << "biru" << "びる" << "same box" << "本社びる";
        QTest::newRow("a click into another box") << "T_004" << "工事場所" << "sakura" << "さくら" << "other box" << "さくら";
        // mozc takes Tab to convert the word: the word it shows then is what
        // the box keeps ("%1")
        QTest::newRow("a list box, Tab") << "T_006" << "設計" << "hana" << "はな" << "Tab" << "%1";
        QTest::newRow("the accelerator of 戻る") << "T_030_0" << "備考１" << "yama" << "やま" << "Alt+B" << "やま";
        QTest::newRow("戻る clicked") << "T_030_1" << "備考２" << "kawa" << "かわ" << "戻る" << "かわ";
        QTest::newRow("a sheet's button") << "T_030_2" << "備考３" << "umi" << "うみ" << "a sheet's button" << "うみ";
    }
    void overviewBoxes() {
        QFETCH(QString, box);
        QFETCH(QString, column);
        QFETCH(QString, romaji);
        QFETCH(QString, word);
        QFETCH(QString, exit);
        QFETCH(QString, stored);
        TestEnv env;
        env.connect();
        auto *ov = sheetOfP1<F_工事概要>("F_工事概要");
        QVERIFY(ov);
        QWidget *target = ov->findChild<QWidget *>(box);
        QVERIFY2(target, qPrintable(box));
        auto *edit = qobject_cast<QLineEdit *>(target);
        if (auto *combo = qobject_cast<QComboBox *>(target))
            edit = combo->lineEdit();
        QVERIFY(edit);
        // into the box, after its text
        QVERIFY(clickAt(edit, QPoint(edit->width() - 8, edit->height() / 2)));
        QTRY_VERIFY2(edit->hasFocus(), qPrintable(QStringLiteral("the focus is on %1 in %2").arg(
                                            QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QStringLiteral("nothing"),
                                            QApplication::activeWindow() ? QApplication::activeWindow()->objectName() : QStringLiteral("no window"))));
        QVERIFY(typeWord(romaji, word));
        QVERIFY(m_watch.where == edit || m_watch.where == target);

        bool closed = false;
        if (exit == QStringLiteral("menu")) {
            QMenuBar *bar = ov->findChild<QMenuBar *>();
            QVERIFY(bar);
            QAction *view = nullptr;
            for (QAction *a : bar->actions())
                if (a->text().contains(QStringLiteral("表示")))
                    view = a;
            QVERIFY(view);
            QVERIFY(clickAt(bar, bar->actionGeometry(view).center()));
            QTRY_VERIFY(view->menu() && view->menu()->isVisible());
            QVERIFY(keys(QStringLiteral("Escape")));
            QTRY_VERIFY(!view->menu()->isVisible());
        } else if (exit == QStringLiteral("same box")) {
            QVERIFY(clickAt(edit, QPoint(4, edit->height() / 2)));
        } else if (exit == QStringLiteral("other box")) {
            QVERIFY(clickAt(ov->T_002));
            QTRY_VERIFY(ov->T_002->hasFocus());
        } else if (exit == QStringLiteral("Tab")) {
            QVERIFY(keys(QStringLiteral("Tab")));
            QTRY_VERIFY(m_watch.preedit != word);
        } else if (exit == QStringLiteral("Alt+B")) {
            // mozc keeps the letter while it composes; Alt alone takes the
            // menu bar, which commits the word; the accelerator then leaves
            QVERIFY(keys(QStringLiteral("alt+b")));
            QTRY_COMPARE(edit->text(), word);
            QVERIFY(keys(QStringLiteral("alt+b")));
            closed = true;
        } else if (exit == QStringLiteral("戻る")) {
            QMenuBar *bar = ov->findChild<QMenuBar *>();
            QAction *back = ov->findChild<QAction *>(QStringLiteral("menu_back"));
            QVERIFY(bar && back);
            QVERIFY(clickAt(bar, bar->actionGeometry(back).center()));
            closed = true;
        } else if (exit == QStringLiteral("a sheet's button")) {
            // the sibling sheet comes up modally; its 戻る ends the visit
            bool walked = false;
            whenUp(QStringLiteral("F_Gaiyo_Bowling"), [&walked](QDialog *) {
                QVERIFY(keys(QStringLiteral("alt+b")));
                walked = true;
            });
            QVERIFY(clickAt(ov->findChild<QPushButton *>(QStringLiteral("Command1"))));
            QTRY_VERIFY(walked);
            closed = true;
        }
        if (stored.contains(QStringLiteral("%1")))
            stored = stored.arg(m_watch.preedit.isEmpty() ? word : m_watch.preedit);
        if (closed)
            QTRY_VERIFY(!RecordSheets::loaded(QStringLiteral("F_工事概要")));
        settle();
        if (!closed) {
            QVERIFY(activate(ov));
            QVERIFY(keys(QStringLiteral("alt+b")));
            QTRY_VERIFY(!RecordSheets::loaded(QStringLiteral("F_工事概要")));
        }
        RecordFixtures::flushDeletes();
        const QVariantMap row = overviewRow(QStringLiteral("P1"));
        QCOMPARE(row.value(column).toString(), stored);
        // every other text as it was
        QCOMPARE(row.value(QStringLiteral("工事名称")).toString(),
                 column == QStringLiteral("工事名称") ? stored : QStringLiteral("本社"));
        for (const char *other : {"工事場所", "設計", "備考１", "備考２", "備考３"})
            if (column != QString::fromUtf8(other))
                QCOMPARE(row.value(QString::fromUtf8(other)).toString(), QString());
        QVERIFY(env.boxes.isEmpty());
    }

    // The floor table: a comment composing, then a click into another
    // comment cell of the same grid; the next word goes there.
    void sameGrid() {
        TestEnv env;
        env.connect();
        auto *ov = sheetOfP1<F_工事概要>("F_工事概要");
        QVERIFY(ov);
        bool walked = false;
        whenUp(QStringLiteral("F_階構成"), [&](QDialog *d) {
            auto *s = d->findChild<Spread *>(QStringLiteral("Spread_KAIKOSEI"));
            QVERIFY(s);
            // the clicked cell above the word, clear of mozc's suggestions
            QVERIFY(clickCell(s, 4, 3));
            QVERIFY(typeWord(QStringLiteral("yama"), QStringLiteral("やま")));
            QVERIFY(clickCell(s, 4, 1));
            QVERIFY(typeWord(QStringLiteral("kawa"), QStringLiteral("かわ")));
            QVERIFY(keys(QStringLiteral("Return Return")));
            QTRY_COMPARE(s->text(4, 1), QStringLiteral("かわ"));
            QCOMPARE(s->text(4, 3), QStringLiteral("やま"));
            QVERIFY(keys(QStringLiteral("alt+b")));
            QTRY_VERIFY(!d->isVisible());
            walked = true;
        });
        QVERIFY(clickAt(ov->findChild<QPushButton *>(QStringLiteral("Command2"))));
        QTRY_VERIFY(walked);
        const std::vector<KaiRow> rows = Kai_Read(data(), QStringLiteral("P1"));
        QStringList comments;
        for (const KaiRow &r : rows)
            comments << r.comment;
        QCOMPARE(comments, (QStringList{QStringLiteral("かわ"), QString(), QStringLiteral("やま"), QString()}));
        QVERIFY(env.boxes.isEmpty());
    }

    // Text cells of the entry windows and the masters: a word composing in
    // one cell, a click into another cell of the same grid and a second word
    // there; each cell keeps its own word once, and 戻る stores them.
    void gridCells_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("col");
        QTest::addRow("建設地ﾏｽﾀｰ") << "F_マスタメンテ" << -1 << 2;
        QTest::addRow("steel entry 名称") << "F_鉄骨部位階別データ" << 0 << 4;
        QTest::addRow("RC entry ﾀｲﾌﾟ") << "F_RC部位階別データ" << 2 << 3;
    }
    void gridCells() {
        QFETCH(QString, window);
        QFETCH(int, tab);
        QFETCH(int, col);
        TestEnv env;
        env.connect();
        project();
        G().Cur_KojiNO = QStringLiteral("P1");
        G().Cur_KojiMeisyo = QStringLiteral("本社");
        G().Open_State = 1;
        G().Edit_Mode = 1;
        std::unique_ptr<QDialog> w;
        Spread *s = nullptr;
        if (window == QStringLiteral("F_マスタメンテ")) {
            G().Mst_Kind = 1;   // 建設地ﾏｽﾀ
            auto *m = new F_マスタメンテ;
            w.reset(m);
            s = m->Mst_spread;
        } else {
            QuantityEntryWindow *q = window == QStringLiteral("F_RC部位階別データ")
                                         ? static_cast<QuantityEntryWindow *>(new F_RC部位階別データ)
                                         : new F_鉄骨部位階別データ;
            w.reset(q);
            QVERIFY(q->loadedOk());
            s = q->sheet(tab);
            QVERIFY(activate(q));
            if (q->tabs->currentIndex() != tab) {
                QVERIFY(clickAt(q->tabs->tabBar(), q->tabs->tabBar()->tabRect(tab).center()));
                QTRY_COMPARE(q->tabs->currentIndex(), tab);
            }
        }
        QVERIFY(activate(w.get()));
        // the cell clicked lies above the word: mozc's list of suggestions
        // opens below it, and a click there would pick one
        QVERIFY(clickCell(s, col, 3));
        QVERIFY(typeWord(QStringLiteral("yama"), QStringLiteral("やま")));
        QVERIFY(clickCell(s, col, 1));
        QVERIFY(typeWord(QStringLiteral("kawa"), QStringLiteral("かわ")));
        QVERIFY(keys(QStringLiteral("Return Return")));
        QTRY_COMPARE(s->text(col, 1), QStringLiteral("かわ"));
        QCOMPARE(s->text(col, 3), QStringLiteral("やま"));
        QCOMPARE(s->text(col, 2), QString());
        QVERIFY(keys(QStringLiteral("alt+b")));
        QTRY_VERIFY(!w->isVisible());
        QCOMPARE(env.texts(), QStringList());
        if (window == QStringLiteral("F_マスタメンテ")) {
            QStringList names;
            for (Db::Rows r = G().DbMaster->query(QStringLiteral(R"(SELECT "名称" FROM "建設地ﾏｽﾀ" ORDER BY "番号")")); r.next();)
                names << r.value(0).toString();
            names.removeAll(QString());
            QCOMPARE(names, (QStringList{QStringLiteral("かわ"), QStringLiteral("やま")}));
        }
    }

    // The boring log: a place composing in one grid, then a click into a
    // number cell of the layer grid, which takes no word and keeps its figure.
    void anotherGrid() {
        TestEnv env;
        env.connect();
        auto *b = sheetOfP1<F_Gaiyo_Bowling>("F_Gaiyo_Bowling");
        QVERIFY(b);
        // the place of boring 2, then the first depth of boring 1: left of
        // the word, clear of mozc's suggestions below it
        QVERIFY(clickCell(b->Spread_A, 3, 2));
        QVERIFY(typeWord(QStringLiteral("oka"), QStringLiteral("おか")));
        QVERIFY(clickCell(b->Spread_B, 2, 2));
        QVERIFY(xdo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("12")}));
        QVERIFY(keys(QStringLiteral("Return")));
        QTRY_COMPARE(b->Spread_B->text(2, 2), QStringLiteral("12"));
        QCOMPARE(b->Spread_A->text(3, 2), QStringLiteral("おか"));
        QVERIFY(keys(QStringLiteral("alt+b")));
        QTRY_VERIFY(!RecordSheets::loaded(QStringLiteral("F_Gaiyo_Bowling")));
        const Borings stored = Boring_Read(data(), QStringLiteral("P1"));
        QCOMPARE(stored[1].place, QStringLiteral("おか"));
        QCOMPARE(stored[0].depth[0], QStringLiteral("12"));
        QVERIFY(env.boxes.isEmpty());
    }

    // The boring log's 工事NO box takes the click: keys typed next go
    // nowhere, never into a cell out of view.
    void lockedBoxTakesTheKeys() {
        TestEnv env;
        env.connect();
        auto *b = sheetOfP1<F_Gaiyo_Bowling>("F_Gaiyo_Bowling");
        QVERIFY(b);
        QVERIFY(clickCell(b->Spread_B, 2, 2));
        b->Spread_B->scrollToBottom();
        auto *no = b->findChild<QLineEdit *>(QStringLiteral("T_001"));
        QVERIFY(no);
        QVERIFY(clickAt(no));
        QTRY_VERIFY(no->hasFocus());
        QVERIFY(xdo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("12")}));
        QVERIFY(keys(QStringLiteral("Return")));
        QVERIFY(keys(QStringLiteral("alt+b")));
        QTRY_VERIFY(!RecordSheets::loaded(QStringLiteral("F_Gaiyo_Bowling")));
        QCOMPARE(data().scalar(QStringLiteral(R"(SELECT count(*) FROM "ﾎﾞｰﾘﾝｸﾞ柱状図")")).toInt(), 0);
        QCOMPARE(overviewRow(QStringLiteral("P1")).value(QStringLiteral("工事ＮＯ")).toString(), QStringLiteral("P1"));
    }

    // A list cell of a template header that takes any text: the input
    // method composes from the first letter.
    void listCell() {
        TestEnv env;
        env.connect();
        env.addUser(QStringLiteral("A"), QStringLiteral("pw"));
        QWidget *w = F_躯体歩掛::open();
        QVERIFY(w && activate(w));
        auto *header = w->findChild<Spread *>(QStringLiteral("Spread_C1"));
        QVERIFY(header);
        QVERIFY(clickCell(header, 2, 3));
        QVERIFY(typeWord(QStringLiteral("oosaka"), QStringLiteral("おおさか")));
        QVERIFY(keys(QStringLiteral("Return Return")));
        QTRY_COMPARE(header->text(2, 3), QStringLiteral("おおさか"));
        settle();
        QCOMPARE(header->text(2, 3), QStringLiteral("おおさか"));
        w->close();
    }

    // The amount-item master: a name composing in a cell, then the close
    // box, which saves.
    void closeBox() {
        TestEnv env;
        env.connect();
        RecordFixtures::seedAmountTree();
        const auto main = mainWindow(env);
        QVERIFY(main);
        bool walked = false;
        whenUp(QStringLiteral("F_マスタメンテ2"), [&](QDialog *d) {
            auto *s = d->findChild<Spread *>(QStringLiteral("Mst_spread"));
            QVERIFY(s);
            QVERIFY(clickCell(s, 3, 2));
            QVERIFY(typeWord(QStringLiteral("umi"), QStringLiteral("うみ")));
            QVERIFY(clickCloseBox(d));
            QTRY_VERIFY(!d->isVisible());
            walked = true;
        });
        F_マスタメンテ2::open(*main);
        QVERIFY(walked);
        QCOMPARE(G().DbMaster->scalar(QStringLiteral(R"(SELECT "名称" FROM "工事金額名称ﾏｽﾀ" WHERE "番号" = 2)")).toString(),
                 QStringLiteral("うみ"));
    }

    // 新規作成: the name composing, then a click inside the same box; ＯＫ
    // brings the overview up with the caret after the name, where the next
    // word goes.
    void newProject() {
        TestEnv env;
        env.connect();
        const auto main = mainWindow(env);
        QVERIFY(main);
        bool walked = false;
        whenUp(QStringLiteral("F_新規作成"), [&](QDialog *d) {
            auto *n = static_cast<F_新規作成 *>(d);
            QVERIFY(clickAt(n->textNo));
            QVERIFY(xdo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("K001")}));
            QTRY_COMPARE(n->textNo->text(), QStringLiteral("K001"));
            QVERIFY(clickAt(n->txtName, QPoint(n->txtName->width() - 8, n->txtName->height() / 2)));
            QVERIFY(typeWord(QStringLiteral("biru"), QStringLiteral("びる")));
            QVERIFY(clickAt(n->txtName, QPoint(4, n->txtName->height() / 2)));
            QTRY_COMPARE(n->txtName->text(), QStringLiteral("びる"));
            QVERIFY(clickAt(n->cmdOK));
            walked = true;
        });
        F_新規作成::run(main.get());
        QVERIFY(walked);
        QWidget *ov = RecordSheets::loaded(QStringLiteral("F_工事概要"));
        QVERIFY(ov);
        QTRY_COMPARE(QApplication::activeWindow(), ov);
        auto *name = ov->findChild<QLineEdit *>(QStringLiteral("T_002"));
        QTRY_VERIFY(name->hasFocus());
        QCOMPARE(name->text(), QStringLiteral("びる"));
        QVERIFY(typeWord(QStringLiteral("kou"), QStringLiteral("こう")));
        QVERIFY(keys(QStringLiteral("Return")));
        QTRY_COMPARE(name->text(), QStringLiteral("びるこう"));
        QVERIFY(keys(QStringLiteral("alt+b")));
        QTRY_VERIFY(!RecordSheets::loaded(QStringLiteral("F_工事概要")));
        QCOMPARE(overviewRow(QStringLiteral("K001")).value(QStringLiteral("工事名称")).toString(), QStringLiteral("びるこう"));
    }

    // 検索１: a word composing in 工事名称, then a click into 工事場所.
    void searchBoxes() {
        TestEnv env;
        env.connect();
        const auto main = mainWindow(env);
        QVERIFY(main);
        QString name, place;
        whenUp(QStringLiteral("F_検索"), [&](QDialog *d) {
            auto *f = static_cast<F_検索 *>(d);
            QVERIFY(clickAt(f->T_002));
            QVERIFY(typeWord(QStringLiteral("sakura"), QStringLiteral("さくら")));
            QVERIFY(clickAt(f->T_017));
            QTRY_VERIFY(f->T_017->hasFocus());
            // the next word settles what the input method had to say
            QVERIFY(typeWord(QStringLiteral("ne"), QStringLiteral("ね")));
            QVERIFY(keys(QStringLiteral("Return")));
            QTRY_VERIFY(!f->T_017->text().isEmpty());
            name = f->T_002->text();
            place = f->T_017->text();
        });
        F_検索::open(*main);
        QCOMPARE(name, QStringLiteral("さくら"));
        QCOMPARE(place, QStringLiteral("ね"));
    }
};

QTEST_MAIN(TstIme)
#include "tst_ime.moc"
