#include "core/F_新規作成.h"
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
#include "records/F_工事概要.h"
#include "records/RecordSheets.h"
#include "platform/Placement.h"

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

namespace {
QString withoutLeadingBlanks(const QString &s) {
    qsizetype i = 0;
    while (i < s.size() && (s[i] == u' ' || s[i] == QChar(0x3000)))
        ++i;
    return s.mid(i);
}
}  // namespace

F_新規作成::F_新規作成(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("F_新規作成"));
    setWindowTitle(QStringLiteral("新規作成"));
    setModal(true);
    auto *v = new QVBoxLayout(this);
    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFrameShape(QFrame::StyledPanel);
    auto *grid = new QGridLayout(Frame1);
    Label1 = new QLabel(QStringLiteral("工事NO"), Frame1);
    Label1->setObjectName(QStringLiteral("Label1"));
    textNo = new CodeBox(Frame1, 12);
    textNo->setObjectName(QStringLiteral("textNo"));
    lblName = new QLabel(QStringLiteral("工事名称"), Frame1);
    lblName->setObjectName(QStringLiteral("lblName"));
    txtName = new TextBox(Frame1, 70);
    txtName->setObjectName(QStringLiteral("txtName"));
    // characters a file name cannot carry; the full-width space is refused at ＯＫ
    txtName->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^[^ \"'*,./:;<>?\\\\|\\x{00A0}]*$")), txtName));
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(textNo, 0, 1);
    grid->addWidget(lblName, 1, 0);
    grid->addWidget(txtName, 1, 1);
    v->addWidget(Frame1);
    auto *h = new QHBoxLayout;
    cmdOK = new QPushButton(QStringLiteral("ＯＫ"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    h->addStretch();
    for (QPushButton *b : {cmdOK, cmdCancel}) {
        b->setAutoDefault(false);
        h->addWidget(b);
    }
    v->addLayout(h);
    connect(cmdOK, &QPushButton::clicked, this, &F_新規作成::okClicked);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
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
    if (auto *sheet = static_cast<F_工事概要 *>(RecordSheets::load(QStringLiteral("F_工事概要"))))
        sheet->Display();
    else
        g.Open_State = OpenState::Existing;   // nothing opened: a later opener must not take this for a new project
}
