/*
 * Asks for the project an import writes to and settles what may be overwritten there. ask seeds
 * the dialog, runs it and hands the answers out only on Accepted. The OK button leads through a
 * confirmation to Check_Input, which collects the replies in a local target and stores it in
 * answers once no check has refused. Check_Input also puts the number and name in the shared
 * application state, where the menu command later reads the number.
 */
#include "import/F_QRT取込.h"
#include "core/AppState.h"
#include "core/FormParts.h"
#include "core/M_DB_Open.h"
#include "core/M_物件管理.h"
#include "core/MainList.h"
#include "core/SheetKeys.h"
#include "platform/Db.h"
#include "platform/InputBoxes.h"
#include "platform/Modal.h"
#include "platform/MsgBox.h"
#include "platform/Placement.h"
#include "platform/QrtError.h"
#include "platform/Schema.h"
#include "platform/Utf8.h"
#include "platform/Variant.h"
#include "platform/WindowFrame.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>

namespace {
const QString Title = QStringLiteral("QRT 取込");

// The kind's data table and its question.
struct DataQuestion {
    QString table, text;
};
// The table named here is the one whose rows show that the project already holds data of this
// kind.
DataQuestion dataQuestion(Import::Kind k) {
    switch (k) {
    case Import::Kind::RC:
    case Import::Kind::RC2:
        return {u("RC階部位材料別"), u("RCデータが存在します。上書きしてよろしいですか？")};
    case Import::Kind::ST:
        return {u("鉄骨階別部位別"), u("既に鉄骨データが存在します。上書きしてよろしいですか？")};
    case Import::Kind::FN:
        return {u("仕上部位別資料"), u("既にFNデータが存在します。上書きしてよろしいですか？")};
    case Import::Kind::UN:
        return {u("VERIDAN内訳"), u("既にVERIDANデータが存在します。上書きしてよろしいですか？")};
    }
    return {};
}

// Fetches a constant instead of a column: a value means at least one row exists, an empty result
// means none.
bool hasRows(Db &db, const QString &table, const QString &no) {
    const Schema::Condition same = Schema::sameKojiNo(table, no);
    return !isVEmpty(db.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE %2").arg(Db::quoted(table), same.sql), {same.value}));
}

// A Yes / No / Cancel overwrite question, No the default.
int overwriteQuestion(const QString &text) {
    return MsgBox::show(text, MsgBox::Icon::Question, MsgBox::Buttons::YesNoCancel, Title, MsgBox::No);
}
}  // namespace

F_QRT取込::F_QRT取込(QWidget *parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("F_QRT取込"));
    // no caption and no box: no title bar at all
    setWindowFrame(this, {.border = WindowFrame::Untitled, .closeBox = false});
    setModal(true);
    // Creates the entry controls and copies their pointers into the dialog's own base part. This
    // has to come before the lines below, which use those pointers.
    static_cast<NoNameEntry &>(*this) = addNoNameEntry(this, 0);
    txtName->setStyleSheet(QStringLiteral("QLineEdit { background-color: rgb(192, 255, 255); }"));
    txtName->setMinimumWidth(330);
    connect(cmdOK, &QPushButton::clicked, this, &F_QRT取込::okClicked);
    textNo->installEventFilter(this);
    txtName->installEventFilter(this);
    // the number of the project picked in the main list
    if (MainList *list = MainList::current())
        textNo->setText(list->currentKojiNo());
    centerOnScreen(this);
}

void F_QRT取込::paintEvent(QPaintEvent *e) {
    QDialog::paintEvent(e);
    QPainter p(this);
    p.setPen(palette().color(QPalette::Dark));
    // A one-pixel outline is drawn on the right and bottom edges just outside the given rectangle,
    // so it is made one smaller to stay visible.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

F_QRT取込::Result F_QRT取込::ask(Import::Kind kind, const QString &defaultName, Import::Target &out, QWidget *parent) {
    F_QRT取込 dlg(parent);
    dlg.txtName->setText(defaultName);
    // Check_Input picks its questions by kind, so it must be set before the dialog runs.
    dlg.kind = kind;
    dlg.QRT_SystemStr = Import::kindText(kind);
    dlg.textNo->setFocus();
    Modal::exec(dlg);
    // the window manager gives the focus back to no window by itself; the
    // end message and any error are then shown over the caller
    if (parent)
        parent->activateWindow();
    // result starts as Cancelled and changes only in okClicked and Check_Input, so closing the
    // dialog in another way counts as a cancel and leaves out untouched.
    if (dlg.result == Accepted)
        out = dlg.answers;
    return dlg.result;
}

// Enter goes from the number to the name and from there to the OK button. Returning true keeps the
// key from the dialog, which would otherwise press its default button.
bool F_QRT取込::eventFilter(QObject *o, QEvent *e) {
    if (e->type() == QEvent::KeyPress && isEnterKey(static_cast<QKeyEvent *>(e)->key())) {
        if (o == textNo)
            txtName->setFocus();
        else
            cmdOK->setFocus();
        return true;
    }
    return QDialog::eventFilter(o, e);
}

void F_QRT取込::okClicked() {
    if (MsgBox::show(u("QRT から ") + txtName->text() + u(" のﾃﾞｰﾀをﾛｰﾄﾞします"), MsgBox::Icon::Information,
                     MsgBox::Buttons::OkCancel, Title) != MsgBox::Ok)
        return;
    if (Check_Input()) {
        result = Accepted;
        accept();
    }
}

bool F_QRT取込::Check_Input() {
    AppState &g = G();
    // Written before any check, so the shared number and name hold the last entry even when it is
    // then refused.
    g.New_KojiNO = withoutLeadingBlanks(textNo->text());
    g.New_KojiMeisyo = withoutLeadingBlanks(txtName->text());
    Import::Target t;
    t.kojiNo = g.New_KojiNO;
    t.kojiMeisyo = g.New_KojiMeisyo;
    // Trimming serves only this test for blank entries; the target keeps the text as entered, less
    // its leading blanks.
    if (t.kojiNo.trimmed().isEmpty() || t.kojiMeisyo.trimmed().isEmpty()) {
        MsgBox::show(u("工事NOと物件名称を入力してください。"), MsgBox::Icon::Exclamation);
        return false;
    }
    const QString reserved = Chk_ReservedKojiNo(t.kojiNo);
    if (!reserved.isEmpty()) {
        MsgBox::show(reserved, MsgBox::Icon::Exclamation);
        return false;
    }
    try {
        Db &db = dbData();
        // The existence checks and the question use the stored form of the number, the form in
        // which the rows are written.
        const QString no = t.storedNo();
        t.newKoji = !kojiNoExists(db, no);
        // A new number has nothing to overwrite, so no questions are asked.
        if (!t.newKoji) {
            if (kind != Import::Kind::UN) {
                const int a = overwriteQuestion(u("工事NO [") + no + u("] は既に存在します。工事概要を上書きしてよろしいですか？"));
                if (a == MsgBox::Cancel)
                    return false;
                // No goes on with the import but keeps the present overview; only Cancel goes back
                // to the dialog. The floor question below works the same way.
                t.gaiyoUwagaki = a != MsgBox::No;
            }
            // Only the RC, RC2 and ST kinds ask about floors.
            if (kind != Import::Kind::UN && kind != Import::Kind::FN && hasRows(db, u("物件用階"), no)) {
                const int a = overwriteQuestion(u("既に階構成データが存在します。上書きしてよろしいですか？"));
                if (a == MsgBox::Cancel)
                    return false;
                t.kaiUwagaki = a != MsgBox::No;
            }
            // There is no choice of keeping this data: either the user agrees to replace it or the
            // import does not start.
            const DataQuestion q = dataQuestion(kind);
            if (hasRows(db, q.table, no)
                && MsgBox::show(q.text, MsgBox::Icon::Question, MsgBox::Buttons::OkCancel, Title) != MsgBox::Ok)
                return false;
        }
    } catch (const QrtError &e) {
        MsgBox::error(e, false);
        // Set before the dialog closes, so ask reports Failed and not Cancelled. The false
        // returned below keeps okClicked from accepting the dialog.
        result = Failed;
        reject();
        return false;
    }
    // Reached only when every check passed, so a cancelled question never leaves half-filled
    // answers behind.
    answers = t;
    return true;
}
