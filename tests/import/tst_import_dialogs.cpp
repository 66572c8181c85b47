/*
 * Checks the import file dialogs by driving them from inside: Modal::setHandler installs a lambda
 * that receives each dialog as it opens, reads its widgets, types a name or rejects it. A refused
 * name brings the dialog up again, so the lambdas count rounds and must end by rejecting. The
 * messages shown between rounds collect in env, where the tests read them afterwards. init builds
 * a new TestEnv before each test or data row, while the folder in dir is shared by the whole run
 * and keeps its files.
 */
#include "TestSupport.h"
#include "platform/Utf8.h"
#include "core/AppState.h"
#include "core/F_物件一覧.h"
#include "core/M_排他処理.h"
#include "import/ImportCommands.h"
#include "platform/Db.h"
#include "platform/FileDialogs.h"
#include "platform/Modal.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QRegularExpression>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTreeView>
#include <QtTest>

// The file dialogs of the version-2 and standard-text imports as the user
// meets them: Japanese, sized to read, listing the files their filter
// names, and telling why a choice is asked again.
namespace {

// The file holds exactly one byte, which detailsJapanese relies on when it expects a size of "1
// バイト". A QVERIFY that fails in here returns from this helper alone; the calling test goes on with
// the failure recorded.
void touch(const QString &path) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("x");
}

// What the dialog's detail view lists in its folder, once it has read it.
QStringList listed(QFileDialog &fd) {
    // "treeView" is the object name inside Qt's own widget dialog. A native dialog has no such
    // child, and the list then comes back empty instead of crashing.
    auto *view = fd.findChild<QTreeView *>(QStringLiteral("treeView"));
    if (!view || !view->model())
        return {};
    QStringList names;
    // The view's root is the folder on show, so counting rows under it leaves out the parent
    // folders the model also holds. The model fills in the background, so callers poll this
    // function with QTRY_COMPARE rather than call it once.
    const QModelIndex root = view->rootIndex();
    for (int r = 0; r < view->model()->rowCount(root); ++r)
        names << view->model()->index(r, 0, root).data().toString();
    // Sorted so that the result does not hang on the view's own order; capitals and small letters
    // compare by code, and "a.R22" comes before "b.r22".
    names.sort();
    return names;
}

// A name in the dialog's file name box, then Enter, as a user would (the
// name set whole: the box's completer would take Enter otherwise).
void typeName(QFileDialog &fd, const QString &name) {
    auto *edit = fd.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    QVERIFY(edit);
    edit->setFocus();
    edit->setText(name);
    QTest::keyClick(edit, Qt::Key_Return);
}
}  // namespace

class TstImportDialogs : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env;
    // Qt Test runs all tests on one object, so files made for one data row are still here for the
    // next. chooser depends on the filter to hide them, and on running before extensionCase, which
    // adds x.r22: the other way round its RC row would list three files.
    QTemporaryDir dir;

private slots:
    void init() {
        // cleanup has already emptied env. Without that the new TestEnv would be built while the
        // old one still stood, as the assignment destroys the old one last.
        env = std::make_unique<TestEnv>();
        env->connect();
        env->addUser(u("A"), u("pw"));
        takeLoginLock(u("A"));
        // A file that exists but has an extension no import here takes; chooser types it to get
        // the message about the extension, not the one about a missing file.
        touch(dir.filePath(u("missing-not.dat")));
    }
    void cleanup() {
        // The handlers capture locals of the test by reference, and those are gone by now, so the
        // handler is taken out before anything else could open a dialog.
        Modal::setHandler({});
        env.reset();
    }

    // Qt's own texts speak Japanese in every dialog.
    void qtTextsJapanese() {
        QFileDialog fd(nullptr, u("t"), dir.path());
        // The named child widgets looked up below exist in Qt's own dialog but not in a native
        // one.
        fd.setOption(QFileDialog::DontUseNativeDialog);
        auto *box = fd.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        QVERIFY(box);
        QCOMPARE(box->button(QDialogButtonBox::Open)->text(), u("開く(&O)"));
        QCOMPARE(box->button(QDialogButtonBox::Cancel)->text(), u("キャンセル"));
        QCOMPARE(fd.findChild<QLabel *>(QStringLiteral("fileNameLabel"))->text(), u("ファイル名(&N):"));
        QCOMPARE(fd.findChild<QLabel *>(QStringLiteral("fileTypeLabel"))->text(), u("ファイルの種類:"));
        QMessageBox m;
        m.setStandardButtons(QMessageBox::Yes | QMessageBox::Cancel);
        QCOMPARE(m.button(QMessageBox::Yes)->text(), u("はい(&Y)"));
        QCOMPARE(m.button(QMessageBox::Cancel)->text(), u("キャンセル"));
    }

    // Each import's dialog: its title, its files listed, its columns whole,
    // a missing file and a wrong extension asked again with their messages.
    void chooser_data() {
        // submenu and trigger are handed to pickImportEntry; ext is spelled as the message must
        // show it, so VERIDAN expects "<.ud2>" in small letters though files of both spellings are
        // listed.
        QTest::addColumn<QString>("submenu");
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("ext");
        QTest::newRow("RC") << u("OutIn_R") << u("OutIn_R_2") << u("RC Ver2取り込み") << u(".R22");
        QTest::newRow("steel") << u("OutIn_u") << u("OutIn_u_2") << u("鉄骨取込") << u(".SD2");
        QTest::newRow("finishing") << u("OutIn_f") << u("OutIn_f_2") << u("Fn Ver2取り込み") << u(".FD2");
        QTest::newRow("VERIDAN") << u("OutIn_C") << u("OutIn_C_2") << u("VERIDAN Ver2取り込み") << u(".ud2");
        QTest::newRow("VERIDAN text") << u("OutIn_C") << u("In_Veridan_Txt") << u("Veridan Txt入力") << u(".TXT");
    }
    void chooser() {
        QFETCH(QString, submenu);
        QFETCH(QString, trigger);
        QFETCH(QString, title);
        QFETCH(QString, ext);
        // For ".R22" this gives b.r22 and a.R22. The base names differ so that the two stay
        // separate files even where the file system ignores case, and so that they sort as upper,
        // lower.
        const QString lower = u("b") + ext.toLower(), upper = u("a") + ext.toUpper();
        touch(dir.filePath(lower));
        touch(dir.filePath(upper));
        F_物件一覧 w(u("A"));
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QStringList titles;
        int round = 0;
        Modal::setHandler([&](QDialog &d) {
            auto *fd = qobject_cast<QFileDialog *>(&d);
            QVERIFY2(fd, qPrintable(d.objectName()));
            titles << fd->windowTitle();
            ++round;
            if (round == 1) {
                // The dialog may open in another folder; the listing is checked only after this
                // change, and the check waits for the folder to be read.
                fd->setDirectory(dir.path());
                // both spellings of the extension are listed, nothing else
                QTRY_COMPARE(listed(*fd), (QStringList{upper, lower}));
                // on a 1366x768 screen, every column as wide as what it shows
                QVERIFY(fd->width() <= 1366 && fd->height() <= 700);
                auto *view = fd->findChild<QTreeView *>(QStringLiteral("treeView"));
                const QModelIndex root = view->rootIndex();
                // Column 0, the name, is left out; the size, type and date columns must each be at
                // least as wide as the longest text they show.
                for (int c = 1; c < view->header()->count(); ++c)
                    for (int r = 0; r < view->model()->rowCount(root); ++r) {
                        const QString text = view->model()->index(r, c, root).data().toString();
                        const int need = view->fontMetrics().horizontalAdvance(text);
                        QVERIFY2(view->header()->sectionSize(c) >= need,
                                 qPrintable(QStringLiteral("column %1 '%2': %3 < %4").arg(c).arg(text)
                                                .arg(view->header()->sectionSize(c)).arg(need)));
                    }
                // Right extension, no such file: this must bring the first message and a second
                // round.
                typeName(*fd, dir.filePath(u("nothing") + ext));
            } else if (round == 2) {
                // The file is there but ends in .dat, so the second message follows, and a third
                // round.
                typeName(*fd, dir.filePath(u("missing-not.dat")));
            } else {
                fd->reject();
            }
        });
        pickImportEntry(w, submenu, trigger);
        // Three rounds are two refusals and the cancel; a dialog that did not come back would
        // leave the count short until the wait runs out.
        QTRY_COMPARE(round, 3);
        QCOMPARE(titles, (QStringList{title, title, title}));
        // Comparing the whole list also proves that cancelling in the third round shows no message
        // of its own.
        QCOMPARE(env->texts(), (QStringList{u("選択されたファイルは存在しません。フォルダを確認して下さい。"),
                                            u("拡張子が<%1>のファイルを選択してください。").arg(ext)}));
        // cancelled: the lock of the import is released, nothing more shown
        QTRY_COMPARE(lockCount(QStringLiteral(R"("処理番号" = 0 AND "工事NO" = '0')")), 0);
        w.close();
    }

    // The detail view reads in Japanese whatever the desktop's language.
    void detailsJapanese() {
        // A folder of its own, since dir already holds files of other tests and the listing is
        // compared as a whole.
        QTemporaryDir own;
        QDir(own.path()).mkdir(u("sub"));
        touch(own.filePath(u("a.R22")));
        bool seen = false;
        Modal::setHandler([&](QDialog &d) {
            auto &fd = static_cast<QFileDialog &>(d);
            fd.setDirectory(own.path());
            auto *view = fd.findChild<QTreeView *>(QStringLiteral("treeView"));
            QVERIFY(view);
            QTRY_COMPARE(listed(fd), (QStringList{u("a.R22"), u("sub")}));
            const QModelIndex root = view->rootIndex();
            // The hour may have one digit or two, while month and day must be padded to two.
            const QRegularExpression date(u("^\\d{4}/\\d{2}/\\d{2} \\d{1,2}:\\d{2}$"));
            for (int r = 0; r < view->model()->rowCount(root); ++r) {
                // The model's columns are name, size, type and date, 0 to 3. The row is told by
                // its name because the view's order is not fixed here.
                const bool folder = view->model()->index(r, 0, root).data().toString() == u("sub");
                const QString when = view->model()->index(r, 3, root).data().toString();
                QVERIFY2(date.match(when).hasMatch(), qPrintable(when));
                if (folder) {
                    QCOMPARE(view->model()->index(r, 2, root).data().toString(), u("フォルダー"));
                } else {
                    QCOMPARE(view->model()->index(r, 1, root).data().toString(), u("1 バイト"));
                    const QString type = view->model()->index(r, 2, root).data().toString();
                    QVERIFY2(type.contains(u("テキスト")), qPrintable(type));
                }
            }
            seen = true;
            fd.reject();
        });
        QCOMPARE(chooseImportFile(nullptr, u("t"), u("Ver.2 ﾃﾞｰﾀ形式のﾌｧｲﾙ(*.R22)|*.R22"), QString()), QString());
        // seen is set after the loop, so a handler that was never called, or that left early at a
        // failed check, shows up here too.
        QVERIFY(seen);
    }

    // The places beside the files show their names whole.
    void placesWhole() {
        QTemporaryDir own;
        const QString longName = own.filePath(u("見積部共有フォルダ_2026年度_第二期"));
        QVERIFY(QDir().mkpath(longName));
        QFileDialog fd(nullptr, u("t"), own.path());
        fd.setOption(QFileDialog::DontUseNativeDialog);
        fd.setSidebarUrls({QUrl::fromLocalFile(own.path()), QUrl::fromLocalFile(longName)});
        // This test builds its own dialog, so it calls prepareFileDialog itself, after the two
        // places are in the sidebar and before the dialog is shown.
        prepareFileDialog(fd);
        fd.show();
        // Widths mean something only after the window has been laid out, hence the wait before
        // they are read.
        QVERIFY(QTest::qWaitForWindowExposed(&fd));
        auto *sidebar = fd.findChild<QListView *>(QStringLiteral("sidebar"));
        QVERIFY(sidebar && sidebar->model());
        QCOMPARE(sidebar->model()->rowCount(), 2);
        for (int r = 0; r < sidebar->model()->rowCount(); ++r) {
            const QModelIndex i = sidebar->model()->index(r, 0);
            // The size hint is what the item needs with its icon, and the viewport is the room
            // left inside the frame, so this fails as soon as a name would be cut.
            QVERIFY2(sidebar->viewport()->width() >= sidebar->sizeHintForIndex(i).width(),
                     qPrintable(QStringLiteral("%1: %2 < %3").arg(i.data().toString())
                                    .arg(sidebar->viewport()->width()).arg(sidebar->sizeHintForIndex(i).width())));
        }
        // the files keep most of the dialog
        QVERIFY(fd.findChild<QTreeView *>(QStringLiteral("treeView"))->width() >= fd.width() / 2);
    }

    // The extension is taken in either case; the chosen file comes back whole.
    void extensionCase_data() {
        // The last row ends in the letters R22 but has no dot before them, so a test of the ending
        // alone would wrongly take it.
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("taken");
        QTest::newRow(".r22") << u("Ver.2 ﾃﾞｰﾀ形式のﾌｧｲﾙ(*.R22)|*.R22") << u("x.r22") << true;
        QTest::newRow(".UD2") << u("Ver.2 ﾃﾞｰﾀ形式のﾌｧｲﾙ(*.ud2)|*.ud2") << u("x.UD2") << true;
        QTest::newRow(".txt") << u("TXT|*.TXT") << u("x.txt") << true;
        QTest::newRow("R22 without dot") << u("Ver.2 ﾃﾞｰﾀ形式のﾌｧｲﾙ(*.R22)|*.R22") << u("xR22") << false;
    }
    void extensionCase() {
        QFETCH(QString, filter);
        QFETCH(QString, name);
        QFETCH(bool, taken);
        const QString path = dir.filePath(name);
        // The file is made in each case, so a refusal can come from its extension but not from its
        // absence.
        touch(path);
        int round = 0;
        Modal::setHandler([&](QDialog &d) {
            auto &fd = static_cast<QFileDialog &>(d);
            // A second round happens only if the name was refused; rejecting it then gives the
            // empty result expected for that case.
            if (++round == 1)
                typeName(fd, path);
            else
                fd.reject();
        });
        const QString chosen = chooseImportFile(nullptr, u("t"), filter, QString());
        // A taken name comes back as typed, x.r22 for the filter *.R22, and not in the filter's
        // spelling.
        QCOMPARE(chosen, taken ? QFileInfo(path).absoluteFilePath() : QString());
        QCOMPARE(env->boxes.size(), taken ? 0 : 1);
    }
};

QTEST_MAIN(TstImportDialogs)
#include "tst_import_dialogs.moc"
