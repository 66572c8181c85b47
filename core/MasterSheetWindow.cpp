/*
 * Builds the common frame of a master sheet dialog and sends its buttons and back menu through the
 * derived window's save(). ｾｯﾄ saves and stays open; 戻る and the back menu close the dialog only
 * after a successful save. The edit menu is added separately by buildEditMenu, which needs the
 * menu bar and the sheet made in the constructor.
 */
#include "core/MasterSheetWindow.h"
#include "core/FormParts.h"
#include "core/M_物件管理.h"
#include "core/SheetEditMenu.h"
#include "platform/MsgBox.h"
#include "platform/QrtError.h"
#include "platform/Spread.h"
#include "platform/WindowFrame.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

MasterSheetWindow::MasterSheetWindow(QWidget *parent, const QString &objectName) : QDialog(parent) {
    setObjectName(objectName);
    setWindowTitle(QStringLiteral("ﾏｽﾀﾒﾝﾃﾅﾝｽ"));
    setWindowFrame(this, {});
    setModal(true);
    resize(480, 600);
    auto *v = new QVBoxLayout(this);
    QAction *back = addBackMenu(this, v, &m_bar);
    t_title = addTitleBox(this, v, QString());
    Mst_spread = new Spread(this);
    Mst_spread->setObjectName(QStringLiteral("Mst_spread"));
    v->addWidget(Mst_spread, 1);
    auto *h = new QHBoxLayout;
    CMD_Kousin = new QPushButton(QStringLiteral("ｾｯﾄ"), this);
    CMD_Kousin->setObjectName(QStringLiteral("CMD_Kousin"));
    CMD_Return = new QPushButton(QStringLiteral("戻る"), this);
    CMD_Return->setObjectName(QStringLiteral("CMD_Return"));
    for (QPushButton *b : {CMD_Kousin, CMD_Return}) {
        // Push buttons in a QDialog are auto-default, so Enter could otherwise press one and save
        // or close the window in the middle of an entry.
        b->setAutoDefault(false);
        h->addWidget(b);
    }
    v->addLayout(h);
    // The virtual save() is called on the click, not during construction, so the derived window's
    // override runs.
    connect(CMD_Kousin, &QPushButton::clicked, this, [this] { save(); });
    // A failed save leaves the dialog open with the user's entries still in the sheet.
    auto saveAndClose = [this] {
        if (save())
            accept();
    };
    connect(CMD_Return, &QPushButton::clicked, this, saveAndClose);
    connect(back, &QAction::triggered, this, saveAndClose);
}

void MasterSheetWindow::buildEditMenu(EditMenuDef menuDef) {
    // The caller's definition keeps its other settings, but its items, target and the two flags
    // below are overwritten, so a window cannot add items of its own through them.
    menuDef.items = {
        {EditCommand::Cut, QStringLiteral("mnu_Edit_Cut"), QStringLiteral("切り取り"), true, {}},
        {EditCommand::Copy, QStringLiteral("mnu_Edit_Copy"), QStringLiteral("コピー"), true, {}},
        {EditCommand::Paste, QStringLiteral("mnu_Edit_Put"), QStringLiteral("貼り付け"), true, {}},
        {EditCommand::Clear, QStringLiteral("mnu_Edit_Clear"), QStringLiteral("クリア"), true, {}},
        {EditCommand::DeleteRows, QStringLiteral("mnu_Edit_Delete"), QStringLiteral("行削除"), true, {}},
        {EditCommand::InsertCopied, QStringLiteral("mnu_edit_G_In_Cp"), QStringLiteral("行挿入"), true, {}},
    };
    menuDef.target = [this] { return Mst_spread; };
    menuDef.deleteRowsAnySelection = true;
    menuDef.insertCopiedIsBlankNoGrow = true;
    editMenu = new SheetEditMenu(this, m_bar, std::move(menuDef));
    editMenu->attach(Mst_spread);
}
