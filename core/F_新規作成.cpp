#include "core/F_新規作成.h"
#include "core/FormParts.h"
#include "core/SheetKeys.h"
#include "core/Commands.h"
#include "core/M_DB_Open.h"
#include "core/AppState.h"
#include "core/M_新規作成.h"
#include "core/M_排他処理.h"
#include "platform/Db.h"
#include "platform/InputBoxes.h"
#include "platform/Modal.h"
#include "platform/MsgBox.h"
#include "platform/QrtError.h"
#include "core/RecordSheets.h"
#include "platform/Placement.h"
#include "platform/WindowFrame.h"

#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QVBoxLayout>


F_新規作成::F_新規作成(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("F_新規作成"));
    setWindowTitle(QStringLiteral("新規作成"));
    setWindowFrame(this, {});
    setModal(true);
    static_cast<NoNameEntry &>(*this) = addNoNameEntry(this, 70);
    // characters a file name cannot carry; the full-width space is refused at ＯＫ
    txtName->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^[^ \"'*,./:;<>?\\\\|\\x{00A0}]*$")), txtName));
    connect(cmdOK, &QPushButton::clicked, this, &F_新規作成::okClicked);
    textNo->installEventFilter(this);
    txtName->installEventFilter(this);
    resize(420, 150);
    centerOnScreen(this);
}

namespace {
const bool registered =
    Commands::add({{"menuNew"}, Right::None, Haita::None, [](MainList &l) { F_新規作成::run(l.window()); }});
}

void F_新規作成::run(QWidget *parent) {
    if (RecordSheets::visitInProgress()) {
        // one visit at a time: bring the sheet that is up forward
        RecordSheets::raiseVisit();
        return;
    }
    F_新規作成 dlg(parent);
    Modal::exec(dlg);
}

bool F_新規作成::eventFilter(QObject *o, QEvent *e) {
    if (e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        if (isEnterKey(k->key())) {
            if (o == textNo)
                txtName->setFocus();
            else
                focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void F_新規作成::okClicked() {
    AppState &g = G();
    g.New_KojiNO = withoutLeadingBlanks(textNo->text());
    g.New_KojiMeisyo = withoutLeadingBlanks(txtName->text());
    try {
        const NewProjectCheck c = Chk_NewProject(dbData(), g.New_KojiNO, g.New_KojiMeisyo);
        if (!c.ok) {
            MsgBox::show(c.message, c.icon);
            return;
        }
        // the number is held like an opened project until the overview is left,
        // so that nobody else creates or opens it meanwhile
        Set_Haita(1, g.New_KojiNO, QString());
        if (g.HaitaResult == Haita::ProjectInUse)
            return;
    } catch (const QrtError &e) {
        MsgBox::error(e, false);
        return;
    }
    g.Cur_KojiNO = g.New_KojiNO;
    g.Cur_KojiMeisyo = g.New_KojiMeisyo;
    g.Open_State = OpenState::NewProject;
    accept();
    g.Edit_Mode = EditMode::Edit;
    g.Open_From = OpenFrom::NewProject;
    g.GaiyoMente_Flag = 1;
    g.GaiyoMente_KojiNO = g.New_KojiNO;
    // the project's code lists and its overview row are written together
    // by the overview's first save
    if (RecordSheet *sheet = RecordSheets::load(QStringLiteral("F_工事概要")))
        sheet->Display();
    else
        g.Open_State = OpenState::Existing;   // nothing opened: a later opener must not take this for a new project
}
