/*
 * Edits one record made up of five headings, each with five pairs of item and content, in 55 text
 * boxes. The constructor creates the boxes, collects them in m_walk for the Enter key and then
 * loads the record. save gathers the boxes under the same field names that were used for loading
 * and writes them as one map. 戻る and the back menu save first and keep the window open when that
 * fails.
 */
#include "core/F_工事概要マスタ.h"
#include "core/SheetKeys.h"
#include "core/M_DB_Open.h"
#include "core/AppState.h"
#include "core/Commands.h"
#include "core/FormParts.h"
#include "core/M_物件管理.h"
#include "core/M_マスタメンテ.h"
#include "core/M_工事概要マスタ.h"
#include "platform/ButtonKeys.h"
#include "platform/Db.h"
#include "platform/InputBoxes.h"
#include "platform/Modal.h"
#include "platform/MsgBox.h"
#include "platform/QrtError.h"
#include "platform/Placement.h"
#include "platform/WindowFrame.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

F_工事概要マスタ::F_工事概要マスタ(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("F_工事概要マスタ"));
    setWindowTitle(QStringLiteral("工事概要メンテマスタ"));
    setWindowFrame(this, {});
    setModal(true);
    auto *v = new QVBoxLayout(this);
    QAction *back = addBackMenu(this, v);
    auto *grid = new QGridLayout;
    v->addLayout(grid);
    // each heading beside its five items, so that the 25 rows fit the
    // screen; a content box shows its 60 characters whole
    const auto chars = [this](int n) { return fontMetrics().horizontalAdvance(QString(n, QChar(0x6F22))) + 12; };
    for (int g = 1; g <= 5; ++g) {
        // Each group takes five grid rows: group 3 starts at row 10 and ends at row 14.
        const int top = (g - 1) * 5;
        // A reference to the pointer in the array, so that assigning the new box below fills L_20
        // itself.
        TextBox *&heading = L_20[g - 1];
        heading = new TextBox(this, 10);
        heading->setObjectName(QStringLiteral("L_20(%1)").arg(g * 100));
        heading->setFixedWidth(chars(10));
        grid->addWidget(heading, top, 0, Qt::AlignTop);
        m_walk.push_back(heading);
        for (int k = 1; k <= 5; ++k) {
            // Flat index from 0 to 24: group 3, item 2 gives 2 * 5 + 2 - 1 = 11. Loading and save
            // repeat this formula, and a change in one place alone would mix up the fields.
            const int i = (g - 1) * 5 + k - 1;
            L_201[i] = new TextBox(this, 40);
            L_201[i]->setObjectName(QStringLiteral("L_201(%1)").arg(i));
            L_201[i]->setFixedWidth(chars(12));
            T_201[i] = new TextBox(this, 60);
            T_201[i]->setObjectName(QStringLiteral("T_201(%1)").arg(i));
            T_201[i]->setMinimumWidth(chars(60));
            grid->addWidget(L_201[i], top + k - 1, 1);
            grid->addWidget(T_201[i], top + k - 1, 2);
            // The order of these calls is the order in which Enter visits the boxes: heading, then
            // item and content row by row.
            m_walk.push_back(L_201[i]);
            m_walk.push_back(T_201[i]);
        }
    }
    grid->setColumnStretch(2, 1);
    CMD_Return = new QPushButton(QStringLiteral("戻る"), this);
    CMD_Return->setObjectName(QStringLiteral("CMD_Return"));
    // Keeps Enter from pressing 戻る, which would save and close while the user is moving between
    // boxes.
    CMD_Return->setAutoDefault(false);
    v->addWidget(CMD_Return, 0, Qt::AlignRight);
    // Shared by the button and the menu entry. accept is called only after a successful save, so a
    // failure leaves the entries on the screen.
    auto saveAndClose = [this] {
        if (save())
            accept();
    };
    connect(CMD_Return, &QPushButton::clicked, this, saveAndClose);
    connect(back, &QAction::triggered, this, saveAndClose);
    keepOnEscape(this);   // the close box alone leaves without saving
    // Comes after the loops, when m_walk is complete, so that each box in it is covered.
    for (TextBox *t : m_walk)
        t->installEventFilter(this);
    packRows(this, 2);

    centerOnScreen(this);
    try {
        const QVariantMap row = readGaiyoMente(dbMaster());
        // Set only once the read has succeeded. If it failed, the boxes are empty, and save must
        // not write them over the stored record.
        m_loaded = true;
        for (int g = 1; g <= 5; ++g) {
            L_20[g - 1]->setValue(row.value(gaiyoMenteHeading(g)));
            for (int k = 1; k <= 5; ++k) {
                L_201[(g - 1) * 5 + k - 1]->setValue(row.value(gaiyoMenteItem(g, k)));
                T_201[(g - 1) * 5 + k - 1]->setValue(row.value(gaiyoMenteContent(g, k)));
            }
        }
    } catch (const QrtError &e) {
        MsgBox::error(e);
    }
}

bool F_工事概要マスタ::save() {
    // True lets the window close although nothing was written; otherwise 戻る would not work after a
    // failed load.
    if (!m_loaded)
        return true;
    QVariantMap values;
    for (int g = 1; g <= 5; ++g) {
        values.insert(gaiyoMenteHeading(g), L_20[g - 1]->text());
        for (int k = 1; k <= 5; ++k) {
            values.insert(gaiyoMenteItem(g, k), L_201[(g - 1) * 5 + k - 1]->text());
            values.insert(gaiyoMenteContent(g, k), T_201[(g - 1) * 5 + k - 1]->text());
        }
    }
    try {
        saveGaiyoMente(dbMaster(), values);
    } catch (const QrtError &e) {
        MsgBox::error(e);
        return false;
    }
    return true;
}

bool F_工事概要マスタ::eventFilter(QObject *o, QEvent *e) {
    if (e->type() != QEvent::KeyPress)
        return QDialog::eventFilter(o, e);
    const auto *k = static_cast<QKeyEvent *>(e);
    // Keys other than Enter go on to the text box untouched, so typing works as usual.
    if (!isEnterKey(k->key()))
        return false;
    const bool shift = k->modifiers() & Qt::ShiftModifier;
    // Steps forward, or backward with Shift, and wraps round at the ends of m_walk. When there is
    // no box to go to, the key is left to the box that has it.
    TextBox *to = cyclicStep(m_walk, o, shift);
    if (!to)
        return false;
    G().KeyState[16] = shift ? 0x80 : 0;
    to->setFocus(Qt::OtherFocusReason);
    // Consumes the key, so that Enter does not also reach the text box and the dialog.
    return true;
}

namespace {
const bool registered = Commands::add({{"KOJI_GAIYO_MNT"}, Right::Master, Haita::Master, [](MainList &l) { F_工事概要マスタ::open(l); }});
}

void F_工事概要マスタ::open(MainList &main) {
    // Built anew each time, so the boxes show the record as it is stored at that moment.
    F_工事概要マスタ dlg(main.window());
    Modal::exec(dlg);
}
