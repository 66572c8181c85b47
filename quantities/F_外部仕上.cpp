/*
 * Shows the external finishing parts of one room, with code, part name and quantity, in a modal
 * window. The room is the one named in Cur_HeyaMeisyo, which has to be set before the window is
 * created, because the constructor builds the controls and then fills the grid through Set_ss. The
 * menu entry and the button both simply accept the dialog, so edits made in the grid are not
 * written back on closing.
 */
#include "quantities/F_外部仕上.h"
#include "core/AppState.h"
#include "core/FormParts.h"
#include "core/M_DB_Open.h"
#include "core/SheetEditMenu.h"
#include "platform/MsgBox.h"
#include "platform/Placement.h"
#include "platform/QrtError.h"
#include "platform/Spread.h"
#include "platform/Variant.h"
#include "platform/WindowFrame.h"
#include "quantities/F_仕上データ.h"
#include "quantities/M_仕上数量.h"

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {
constexpr int SheetRows = 502;
}

F_外部仕上::F_外部仕上(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("F_外部仕上"));
    setWindowTitle(QStringLiteral("外部仕上"));
    setWindowFrame(this, {});
    setModal(true);

    auto *v = new QVBoxLayout(this);
    QMenuBar *bar = nullptr;
    QAction *close = addBackMenu(this, v, &bar, QStringLiteral(" 閉じる（&C）"), QStringLiteral("menu_Close"));
    connect(close, &QAction::triggered, this, &QDialog::accept);

    ss1 = new Spread(this);
    ss1->setObjectName(QStringLiteral("ss1"));
    Spread::CellType text;
    ss1->setSheetLayout({{QStringLiteral("コード"), 6, text, false, false},
                         {QStringLiteral("部位名称"), 26, text, false, false},
                         {QStringLiteral("数量"), 10, Spread::numberType(2, -1e12, 1e12), false, false}},
                        SheetRows);
    int width = 2 * ss1->frameWidth() + ss1->verticalScrollBar()->sizeHint().width() + 60;
    for (int c = 0; c < ss1->maxCols(); ++c)
        width += ss1->columnWidth(c);
    ss1->setMinimumWidth(width);
    v->addWidget(ss1, 1);

    Command1 = new QPushButton(QStringLiteral("閉じる"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    // Keeps Enter in the dialog from pressing this button and closing the window.
    Command1->setAutoDefault(false);
    // a button captioned 閉じる closes, as the menu does
    connect(Command1, &QPushButton::clicked, this, &QDialog::accept);
    v->addWidget(Command1, 0, Qt::AlignRight);

    EditMenuDef def;
    def.menuObjectName = QStringLiteral("mnu_edit");
    def.menuCaption = QStringLiteral(" 編集（&E）");
    def.items = fullWidthEditItems(true);
    // Relies on the order of fullWidthEditItems: entry 1 must remain the copy command, or another
    // command would get this caption.
    def.items[1].caption = QStringLiteral("ｺﾋﾟｰ");
    def.target = [this] { return ss1; };
    def.deleteKeyClears = false;
    def.cutMode = EditMenuDef::CutMode::CopyThenDeleteOrClear;
    editMenu = new SheetEditMenu(this, bar, std::move(def));
    editMenu->attach(ss1);

    resize(width + 30, 560);
    // Centring depends on the window's size, so it follows the resize.
    centerOnScreen(this);
    // Without a room name the window opens with an empty grid. This leaves the constructor, so any
    // setup the empty window also needs belongs above.
    if (vText(G().Cur_HeyaMeisyo).isEmpty())
        return;
    WaitCursor wait;
    try {
        // A database error is reported here and the constructor still finishes, leaving a window
        // that can be shown and closed.
        Set_ss();
    } catch (const QrtError &e) {
        MsgBox::error(e);
    }
}

void F_外部仕上::Set_ss() {
    const std::vector<QStringList> rows = Takeoff_RoomParts(dbData(), vText(G().Cur_HeyaMeisyo));
    // The grid only ever grows: 510 parts raise it to 510 rows, while 40 parts leave it at 502.
    // Nothing is cleared first, as the constructor calls this on a fresh grid.
    if (int(rows.size()) > ss1->maxRows())
        ss1->setMaxRows(int(rows.size()));
    int r = 1;
    for (const QStringList &cells : rows)
        ss1->setRowTexts(r++, 1, cells);
}
