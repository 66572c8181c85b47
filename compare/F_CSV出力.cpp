/*
 * Asks for a file and writes one comparison to it as CSV. Display runs the dialog modally; browse
 * only changes the text of the path field, and ok does the checking and writing. ok gets its path
 * from finalPath, asks before replacing a file, and closes the dialog only after the export has
 * gone through. The comparison is held by reference, so it must outlive the dialog.
 */
#include "compare/F_CSV出力.h"
#include "compare/M_CSV出力.h"
#include "compare/M_比較表表示.h"
#include "platform/InputBoxes.h"
#include "platform/FileDialogs.h"
#include "platform/Modal.h"
#include "platform/MsgBox.h"
#include "platform/Placement.h"
#include "platform/QrtError.h"
#include "platform/Utf8.h"
#include "platform/WaitCursor.h"
#include "platform/WindowFrame.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStandardPaths>

QString F_CSV出力::defaultFolder() {
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The empty test comes first because a QDir made from an empty path means the current
    // directory, which exists and would pass for the documents folder.
    return docs.isEmpty() || !QDir(docs).exists() ? QDir::homePath() : docs;
}

F_CSV出力::F_CSV出力(const Comparison &c, QWidget *parent) : QDialog(parent), m_c(c) {
    setObjectName(u("F_CSV出力"));
    setWindowTitle(u("CSV出力"));
    setWindowFrame(this, {});
    auto *g = new QGridLayout(this);
    auto *label = new QLabel(u("出力ﾌｧｲﾙ名"), this);
    label->setObjectName(QStringLiteral("Label2"));
    imText2 = new TextBox(this);
    imText2->setObjectName(QStringLiteral("imText2"));
    imText2->setText(QDir(defaultFolder()).filePath(csvDefaultName(c.kind)));
    imText2->setMinimumWidth(480);
    // characters no file name holds cannot be typed; "/" and ":" are path characters
    imText2->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^\"*;<>?|]*")), imText2));
    label->setBuddy(imText2);
    Command2 = new QPushButton(u("参照"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command3 = new QPushButton(u("OK"), this);
    Command3->setObjectName(QStringLiteral("Command3"));
    Command3->setDefault(true);
    Command4 = new QPushButton(u("ｷｬﾝｾﾙ"), this);
    Command4->setObjectName(QStringLiteral("Command4"));
    g->addWidget(label, 0, 0);
    g->addWidget(imText2, 0, 1);
    g->addWidget(Command2, 0, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command3);
    buttons->addWidget(Command4);
    g->addLayout(buttons, 1, 0, 1, 3);
    setTabOrder(imText2, Command2);
    setTabOrder(Command2, Command3);
    setTabOrder(Command3, Command4);
    connect(Command2, &QPushButton::clicked, this, &F_CSV出力::browse);
    connect(Command3, &QPushButton::clicked, this, &F_CSV出力::ok);
    connect(Command4, &QPushButton::clicked, this, &QDialog::reject);
    imText2->setFocus();
    centerOnScreen(this, parent);
}

void F_CSV出力::Display(const Comparison &c, QWidget *parent) {
    F_CSV出力 dlg(c, parent);
    Modal::exec(dlg);
}

void F_CSV出力::browse() {
    QFileDialog dlg(this, u("CSVﾌｧｲﾙ"), defaultFolder(), u("出力ﾌｧｲﾙ(*.csv)"));
    dlg.setObjectName(QStringLiteral("CommonDialog1"));
    // the open form, taking a name not yet there too; the overwrite question is OK's
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setOptions(QFileDialog::DontUseNativeDialog);
    prepareFileDialog(dlg);
    // The name is selected without a folder, so it lands in the directory given to the
    // constructor. Cancelling leaves the path field as it was.
    dlg.selectFile(csvDefaultName(m_c.kind));
    if (Modal::exec(dlg) == QDialog::Accepted && !dlg.selectedFiles().isEmpty())
        imText2->setText(QDir::toNativeSeparators(dlg.selectedFiles().first()));
}

// Empty means refused, and the message has then been shown. With the documents folder as base,
// "sub\a" becomes "sub/a", then "sub/a.csv", then a full path below that folder.
QString F_CSV出力::finalPath() {
    if (imText2->text().trimmed().isEmpty()) {
        MsgBox::show(u("ファイル名を入力してください。"), MsgBox::Icon::Exclamation);
        return QString();
    }
    QString path = imText2->text();
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // The extension is looked for behind the last slash only, so the dot in "v1.2/out" is not
    // taken for one and ".csv" is still added.
    const QString file = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const int dot = file.lastIndexOf(QLatin1Char('.'));
    const QString ext = dot < 0 ? QString() : file.mid(dot + 1);
    // The comparison ignores case, so "A.CSV" passes and keeps its spelling, while "a.txt" is
    // refused.
    if (!ext.isEmpty() && ext.toLower() != QLatin1String("csv")) {
        MsgBox::show(u("ﾌｧｲﾙ ") + imText2->text() + u(" は正しくありません。"), MsgBox::Icon::Information);
        return QString();
    }
    if (ext.isEmpty())
        path += QStringLiteral(".csv");
    // a bare name, or a folder below it, goes to the documents folder
    if (QDir::isRelativePath(path))
        path = QDir(defaultFolder()).filePath(path);
    return QDir::cleanPath(path);
}

void F_CSV出力::ok() {
    const QString path = finalPath();
    if (path.isEmpty())
        return;
    // No is the default answer, so pressing Enter at the question keeps the existing file and
    // returns to the dialog.
    if (QFileInfo(path).isFile()
        && MsgBox::show(u("このﾌｧｲﾙは存在します。上書きしますか"), MsgBox::Icon::Question, MsgBox::Buttons::YesNo,
                        MsgBox::AppTitle, MsgBox::No) != MsgBox::Yes)
        return;
    // The wait cursor object lives inside the try block and is gone before the error or the
    // closing message appears.
    try {
        WaitCursor wait;
        Hikaku_CSV_Out(m_c, path);
    } catch (const QrtError &e) {
        // the old file stays as it was; the dialog stays for another name
        MsgBox::error(e, false);
        return;
    }
    MsgBox::show(u("ＣＳＶファイル出力終了"));
    accept();
}
