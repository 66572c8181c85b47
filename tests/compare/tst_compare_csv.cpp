#include "TestSupport.h"
#include "compare/F_CSV出力.h"
#include "compare/F_比較表.h"
#include "compare/M_CSV出力.h"
#include "compare/M_比較表表示.h"
#include "core/AppState.h"
#include "core/F_物件一覧.h"
#include "core/M_排他処理.h"
#include "platform/Db.h"
#include "platform/InputBoxes.h"
#include "platform/Modal.h"
#include "platform/Schema.h"
#include "platform/Utf8.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <csignal>
#include <memory>
#include <sys/resource.h>

namespace {
void gaiyo(const QString &no, QVariantMap values) {
    values.insert(u("工事ＮＯ"), no);
    values.insert(u("データ区分"), u("0"));
    Schema::insert(*G().DbData, u("工事概要"), values);
}
int rcNo = 0;
void rc(const QString &no, int material, int cls, double qty) {
    Schema::insert(*G().DbData, u("RC階部位材料別"), {{u("工事ＮＯ"), no}, {u("部材コード"), material}, {u("NO"), ++rcNo},
                                                     {u("階区分コード"), cls}, {u("階コード"), 1}, {u("部位コード"), 1}, {u("数量"), qty}});
}
void amount(const QString &no, int id, double unit) {
    Schema::insert(*G().DbData, u("見積金額"), {{u("工事ＮＯ"), no}, {u("データ区分"), u("0")}, {u("ＮＯ１"), id}, {u("ID"), id},
                                               {u("単価"), unit}, {u("見積金額"), unit * 10}});
}
void item(int no, const char *name, int id) {
    Schema::insert(*G().DbMaster, u("工事金額名称ﾏｽﾀ"), {{u("番号"), no}, {u("合計区分"), 1}, {u("親ID"), 0},
                                                          {u("名称"), u(name)}, {u("ID"), id}});
}

// Three projects: A1 with figures that the CSV rounds further than the
// sheet holds them; B2 whose name holds a double quote; C3 whose name holds
// a comma, with no records. Two cost items.
void fixture() {
    gaiyo(u("A1"), {{u("工事名称"), u("甲")}, {u("建設地"), u("東京")}, {u("用途名称"), u("事務所")}, {u("構造名称"), u("RC")},
                    {u("階数Ｕ"), 1}, {u("階数Ｏ"), 5}, {u("階数ＰＨ"), 1}, {u("建築面積"), 250.555}, {u("法廷延床面積"), 1000.456},
                    {u("延容積"), 3000}, {u("基礎延床面積"), 200}, {u("地下延床面積"), 300}, {u("地上延床面積"), 500.456}});
    gaiyo(u("B2"), {{u("工事名称"), u("乙\"丙")}, {u("法廷延床面積"), 500}});
    gaiyo(u("C3"), {{u("工事名称"), u("丁,戊")}});
    rc(u("A1"), 1, 1, 100);
    rc(u("A1"), 2, 1, 332);
    rc(u("A1"), 3, 1, 10.37);
    rc(u("A1"), 1, 3, 233.3);
    rc(u("A1"), 2, 3, 2000);
    rc(u("A1"), 3, 3, 45.18);
    rc(u("B2"), 1, 3, 120.5);
    item(1, "建築", 10);
    item(2, "設備", 20);
    amount(u("A1"), 10, 12345.6);
    amount(u("A1"), 20, 2000.4);
    amount(u("B2"), 20, 300);
}

QByteArray readAll(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}
void writeFile(const QString &path, const QByteArray &data) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}
QByteArray expected(const QString &name) {
    return readAll(QString::fromLocal8Bit(qgetenv("QRTYV_FIXTURES")) + u("/compare/") + name);
}

// Types into the focused widget of the active dialog, as the user does.
void typePath(QDialog &d, const QString &path) {
    QApplication::setActiveWindow(&d);
    QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget()->objectName() == u("imText2"));
    QWidget *box = QApplication::focusWidget();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, path);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
}

// The dialog over a filled comparison (the structure comparison of A1 and
// B2 unless told).
struct Dialog {
    Comparison c;
    std::unique_ptr<F_CSV出力> dlg;
    explicit Dialog(int kind = 2, const QStringList &projects = {u("A1"), u("B2")}) {
        c = Hikaku_Display(*G().DbData, *G().DbMaster, kind, projects, QString());
        Hikaku_Heikin(c);
        dlg = std::make_unique<F_CSV出力>(c);
        dlg->show();
    }
};
// The dialog over a file "x.csv" that holds "old".
struct OverOldFile {
    TestEnv env;
    QString path;
    std::unique_ptr<Dialog> d;
    OverOldFile() {
        env.connect();
        fixture();
        path = QDir(env.folder()).filePath(u("x.csv"));
        writeFile(path, "old");
        d = std::make_unique<Dialog>();
    }
};
}  // namespace

class TestCompareCsv : public QObject {
    Q_OBJECT
    QByteArray m_home;
private slots:
    // bare names go to the documents folder: one of the test's own
    void init() { m_home = qgetenv("HOME"); }
    void cleanup() {
        qputenv("HOME", m_home);
        Modal::setHandler({});
    }

    // Each comparison opened from the main list and exported through its
    // CSV出力 button: the bytes (CP932, CR LF, every value quoted, inner
    // quotes doubled, figures rounded to their digits in plain decimals).
    void exportFromEachWindow_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("listButton");
        QTest::addColumn<QString>("csvButton");
        QTest::addColumn<QString>("expectedFile");
        QTest::newRow("RC") << 1 << u("Command4") << u("Command8") << u("躯体数量比較１.CSV");
        QTest::newRow("structure") << 2 << u("Command6") << u("Command9") << u("躯体数量比較２.CSV");
        QTest::newRow("amounts") << 3 << u("Command5") << u("Command9") << u("工事金額比較.CSV");
    }
    void exportFromEachWindow() {
        QFETCH(int, kind);
        QFETCH(QString, listButton);
        QFETCH(QString, csvButton);
        QFETCH(QString, expectedFile);
        TestEnv env;
        env.connect();
        env.addUser(u("A"), u("pw"));
        takeLoginLock(u("A"));
        fixture();
        auto main = std::make_unique<F_物件一覧>(u("A"));
        main->show();
        main->Data_Display();
        QTest::mouseClick(main->findChild<QPushButton *>(listButton), Qt::LeftButton);
        F_比較表 *w = F_比較表::current(kind);
        QVERIFY(w && w->isVisible());
        const QString path = QDir(env.folder()).filePath(u("out.csv"));
        int shown = 0;
        Modal::setHandler([&](QDialog &d) {
            ++shown;
            QCOMPARE(d.objectName(), u("F_CSV出力"));
            typePath(d, path);
        });
        auto *b = w->findChild<QPushButton *>(csvButton);
        QVERIFY(b && b->isEnabled() && b->text() == u("CSV出力"));
        QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(shown, 1);
        QCOMPARE(env.lastText(), u("ＣＳＶファイル出力終了"));
        QCOMPARE(readAll(path), expected(expectedFile));
        w->close();
    }

    // Figures above 8,192 that the table rounds come out in the digits they
    // were rounded to, not with the binary rest of the double.
    void largeFiguresPlain_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("expected");
        // lines and values count from 1, as the file's
        QTest::newRow("RC 延床面積") << 1 << 5 << 4 << u("65333.06");
        QTest::newRow("RC 延容積") << 1 << 5 << 5 << u("123456.78");
        QTest::newRow("RC K/C") << 1 << 5 << 10 << u("40000.3");
        QTest::newRow("RC 地上階 K/C") << 1 << 5 << 19 << u("40000.3");
        QTest::newRow("RC average K/C") << 1 << 6 << 10 << u("40000.3");
        QTest::newRow("structure 建築面積") << 2 << 7 << 3 << u("98765.43");
        QTest::newRow("structure 延床面積") << 2 << 8 << 3 << u("65333.06");
        QTest::newRow("structure 地下面積") << 2 << 10 << 3 << u("16384.03");
        QTest::newRow("structure 全体 型枠/ｺﾝｸﾘｰﾄ") << 2 << 16 << 3 << u("40000.3");
        QTest::newRow("structure average 全体 型枠/ｺﾝｸﾘｰﾄ") << 2 << 16 << 2 << u("40000.3");
        QTest::newRow("amounts 延床面積") << 3 << 8 << 4 << u("65333.06");
        QTest::newRow("amounts 建築面積") << 3 << 7 << 4 << u("98765.43");
    }
    void largeFiguresPlain() {
        QFETCH(int, kind);
        QFETCH(int, line);
        QFETCH(int, value);
        QFETCH(QString, expected);
        TestEnv env;
        env.connect();
        gaiyo(u("L1"), {{u("工事名称"), u("大")}, {u("建築面積"), 98765.43}, {u("法廷延床面積"), 65333.06}, {u("延容積"), 123456.78},
                        {u("基礎延床面積"), 100}, {u("地下延床面積"), 16384.03}, {u("地上延床面積"), 500}});
        rc(u("L1"), 1, 3, 1);
        rc(u("L1"), 2, 3, 40000.3);
        item(1, "建築", 10);
        Comparison c = Hikaku_Display(*G().DbData, *G().DbMaster, kind, {u("L1")}, QString());
        Hikaku_Heikin(c);
        const std::vector<QStringList> table = Hikaku_CSV_Table(c);
        QVERIFY(int(table.size()) >= line && int(table[size_t(line - 1)].size()) >= value);
        QCOMPARE(table[size_t(line - 1)][value - 1], expected);
    }

    // A text that Shift-JIS cannot hold is refused before anything is
    // written, naming the project and the column; the dialog stays.
    void unwritableTextRefused_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("RC 工事名称") << 1 << u("工事NO Y1 の 工事名称 は CSV に出力できません (Shift-JIS で表せない文字を含んでいます)。");
        QTest::newRow("structure 建設地") << 2 << u("工事NO Y1 の 建設地 は CSV に出力できません (Shift-JIS で表せない文字を含んでいます)。");
        QTest::newRow("amount item") << 3 << u("費目 \U00020BB7費 は CSV に出力できません (Shift-JIS で表せない文字を含んでいます)。");
    }
    void unwritableTextRefused() {
        QFETCH(int, kind);
        QFETCH(QString, message);
        TestEnv env;
        env.connect();
        fixture();
        const QString yoshi = QString::fromUcs4(U"\U00020BB7");
        gaiyo(u("Y1"), {{u("工事名称"), kind == 1 ? yoshi + u("田ビル") : u("吉田ビル")}, {u("建設地"), kind == 2 ? yoshi + u("野") : u("吉野")}});
        if (kind == 3)
            Schema::insert(*G().DbMaster, u("工事金額名称ﾏｽﾀ"), {{u("番号"), 3}, {u("合計区分"), 2}, {u("親ID"), 10},
                                                                  {u("名称"), yoshi + u("費")}, {u("ID"), 30}});
        Dialog d(kind, {u("A1"), u("Y1")});
        const QString path = QDir(env.folder()).filePath(u("y.csv"));
        typePath(*d.dlg, path);
        QCOMPARE(int(env.boxes.size()), 1);
        QCOMPARE(int(env.boxes.last().icon), int(MsgBox::Icon::Critical));
        QCOMPARE(env.lastText(), message);
        QVERIFY(d.dlg->isVisible());
        QVERIFY(!QFile::exists(path));
    }

    // Without projects the RC table has no rows: an empty file.
    void rcWithoutProjects() {
        TestEnv env;
        env.connect();
        const QString path = QDir(env.folder()).filePath(u("e.csv"));
        Comparison c = Hikaku_Display(*G().DbData, *G().DbMaster, 1, {}, QString());
        Hikaku_Heikin(c);
        Hikaku_CSV_Out(c, path);
        QCOMPARE(readAll(path), QByteArray());
    }

    // A cost item without a name does not cut the amount table short: every
    // item row is written.
    void amountItemWithoutName() {
        TestEnv env;
        env.connect();
        fixture();
        item(3, "", 30);
        item(4, "外構", 40);
        Comparison c = Hikaku_Display(*G().DbData, *G().DbMaster, 3, {u("A1")}, QString());
        Hikaku_Heikin(c);
        const std::vector<QStringList> table = Hikaku_CSV_Table(c);
        QCOMPARE(int(table.size()), 8 + 2 + 4);
        QCOMPARE(table.back().first(), u("外構"));
    }

    // What the dialog makes of a typed name. %T is a folder of the test,
    // %D the documents folder.
    void typedName_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("icon");
        const int none = int(MsgBox::Icon::None);
        QTest::newRow("bare name") << u("abc") << u("%D/abc.csv") << u("ＣＳＶファイル出力終了") << none;
        QTest::newRow("back slashes, dotted folder") << u("%T\\old.data\\abc") << u("%T/old.data/abc.csv")
                                                     << u("ＣＳＶファイル出力終了") << none;
        QTest::newRow("upper-case extension") << u("%T/abc.CSV") << u("%T/abc.CSV") << u("ＣＳＶファイル出力終了") << none;
        QTest::newRow("other extension") << u("%T/abc.txt") << QString() << u("ﾌｧｲﾙ %T/abc.txt は正しくありません。")
                                         << int(MsgBox::Icon::Information);
        QTest::newRow("blank") << u("  ") << QString() << u("ファイル名を入力してください。") << int(MsgBox::Icon::Exclamation);
        QTest::newRow("no such folder") << u("%T/nowhere/abc.csv") << QString()
                                        << u("「%T/nowhere/abc.csv」を書き込み用に開けません。フォルダ「%T/nowhere」がありません。")
                                        << int(MsgBox::Icon::Critical);
        // the folder is there, as a file
        QTest::newRow("path through a file")
            << u("%T/old.data/memo.txt/abc.csv") << QString()
            << u("「%T/old.data/memo.txt/abc.csv」を書き込み用に開けません。「%T/old.data/memo.txt」はフォルダではなくファイルです。")
            << int(MsgBox::Icon::Critical);
    }
    void typedName() {
        QFETCH(QString, typed);
        QFETCH(QString, written);
        QFETCH(QString, message);
        QFETCH(int, icon);
        TestEnv env;
        env.connect();
        fixture();
        const QString docs = QDir(env.folder()).filePath(u("home/Documents"));
        QVERIFY(QDir().mkpath(docs));
        QVERIFY(QDir().mkpath(QDir(env.folder()).filePath(u("old.data"))));
        writeFile(QDir(env.folder()).filePath(u("old.data/memo.txt")), "memo");
        qputenv("HOME", QDir(env.folder()).filePath(u("home")).toUtf8());
        QCOMPARE(F_CSV出力::defaultFolder(), docs);
        auto fill = [&](QString s) { return s.replace(u("%T"), env.folder()).replace(u("%D"), docs); };
        Dialog d;
        QCOMPARE(d.dlg->imText2->text(), docs + u("/躯体数量比較２.CSV"));
        typePath(*d.dlg, fill(typed));
        QCOMPARE(int(env.boxes.size()), 1);
        QCOMPARE(int(env.boxes.last().icon), icon);
        if (!message.isEmpty())
            QCOMPARE(env.lastText(), fill(message));
        if (icon == int(MsgBox::Icon::Critical))
            QCOMPARE(env.boxes.last().title, u("エラーメッセージ"));
        // refused: the dialog stays with the text as typed
        QCOMPARE(d.dlg->isVisible(), written.isEmpty());
        if (written.isEmpty()) {
            QCOMPARE(d.dlg->imText2->text(), fill(typed));
            QCOMPARE(QDir(env.folder()).entryList(QDir::Files), QStringList());
        } else {
            QCOMPARE(d.dlg->result(), int(QDialog::Accepted));
            QCOMPARE(readAll(fill(written)).count("\r\n"), 32);
        }
    }

    // 参照 offers the file dialog in its open form, in the documents folder
    // with the default name; a name not yet there is taken all the same,
    // and only put in the path box.
    void browseOffersTheOpenForm() {
        TestEnv env;
        env.connect();
        fixture();
        const QString docs = QDir(env.folder()).filePath(u("home/Documents"));
        QVERIFY(QDir().mkpath(docs));
        qputenv("HOME", QDir(env.folder()).filePath(u("home")).toUtf8());
        Dialog d;
        QApplication::setActiveWindow(d.dlg.get());
        QVERIFY(QTest::qWaitForWindowActive(d.dlg.get()));
        int shown = 0;
        Modal::setHandler([&](QDialog &dlg) {
            ++shown;
            auto *fd = qobject_cast<QFileDialog *>(&dlg);
            QVERIFY(fd);
            QCOMPARE(fd->objectName(), u("CommonDialog1"));
            QCOMPARE(fd->windowTitle(), u("CSVﾌｧｲﾙ"));
            QCOMPARE(fd->acceptMode(), QFileDialog::AcceptOpen);
            QCOMPARE(fd->fileMode(), QFileDialog::AnyFile);
            QCOMPARE(fd->directory().absolutePath(), docs);
            QCOMPARE(fd->nameFilters(), QStringList{u("出力ﾌｧｲﾙ(*.csv)")});
            auto *name = fd->findChild<QLineEdit *>(u("fileNameEdit"));
            QVERIFY(name);
            QCOMPARE(name->text(), u("躯体数量比較２.CSV"));
            name->setFocus();
            name->setText(u("新しい.csv"));
            QTest::keyClick(name, Qt::Key_Return);
            QCOMPARE(fd->result(), int(QDialog::Accepted));
        });
        QTest::mouseClick(d.dlg->Command2, Qt::LeftButton);
        QCOMPARE(shown, 1);
        QCOMPARE(d.dlg->imText2->text(), docs + u("/新しい.csv"));
        QVERIFY(!QFile::exists(docs + u("/新しい.csv")));
        QVERIFY(d.dlg->isVisible());
        QCOMPARE(env.boxes.size(), 0);
    }

    // An existing file: No keeps it and the dialog; Yes replaces it.
    void overwriteQuestion() {
        OverOldFile o;
        TestEnv &env = o.env;
        const QString &path = o.path;
        Dialog &d = *o.d;
        env.answers.push_back({MsgBox::No, {}});
        typePath(*d.dlg, path);
        QCOMPARE(env.lastText(), u("このﾌｧｲﾙは存在します。上書きしますか"));
        QCOMPARE(int(env.boxes.last().buttons), int(MsgBox::Buttons::YesNo));
        QCOMPARE(int(env.boxes.last().defaultAnswer), int(MsgBox::No));
        QVERIFY(d.dlg->isVisible());
        QCOMPARE(readAll(path), QByteArray("old"));
        env.answers.push_back({MsgBox::Yes, {}});
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(env.lastText(), u("ＣＳＶファイル出力終了"));
        QVERIFY(!d.dlg->isVisible());
        QCOMPARE(readAll(path).count("\r\n"), 32);
    }

    // A write that fails half way (the file size limit of the process)
    // shows the error and leaves the old file whole, with no stray file.
    void failedWriteKeepsOldFile() {
        OverOldFile o;
        TestEnv &env = o.env;
        const QString &path = o.path;
        Dialog &d = *o.d;
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit small = old;
        small.rlim_cur = 64;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        typePath(*d.dlg, path);
        setrlimit(RLIMIT_FSIZE, &old);
        QCOMPARE(int(env.boxes.size()), 2);   // the overwrite question, then the error
        QCOMPARE(int(env.boxes.last().icon), int(MsgBox::Icon::Critical));
        QVERIFY(d.dlg->isVisible());
        QCOMPARE(readAll(path), QByteArray("old"));
        QCOMPARE(QDir(env.folder()).entryList({u("x.csv*")}, QDir::Files | QDir::Hidden), QStringList{u("x.csv")});
    }

    // The path box refuses, as they are typed, the characters no file name
    // holds; "/" and ":" are path characters.
    void pathBoxKeys() {
        TestEnv env;
        env.connect();
        Dialog d;
        QApplication::setActiveWindow(d.dlg.get());
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(d.dlg->imText2));
        QTest::keyClick(d.dlg->imText2, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), u("C:/a*b?c|d<e>f;g\"h.csv"));
        QCOMPARE(d.dlg->imText2->text(), u("C:/abcdefgh.csv"));
        // Esc closes it and writes nothing
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!d.dlg->isVisible());
        QVERIFY(env.boxes.isEmpty());
    }
};

QTEST_MAIN(TestCompareCsv)
#include "tst_compare_csv.moc"
