/*
 * Ties the life of a template window to its exclusive lock and moves the header between sheet and
 * template record. openWindow takes the lock before the window is built; TemplateWindowBase starts
 * out as locked and gives it back once, at the first of close, destruction or program end. Floor
 * counts bypass the sheet: showHeader puts them into the application state, the floor input
 * changes them there, and readHeader collects them for the save.
 */
#include "records/GaisanParts.h"
#include "core/AppState.h"
#include "core/M_DB_Open.h"
#include "core/M_マスタメンテ.h"
#include "core/M_物件一覧.h"
#include "core/M_排他処理.h"
#include "core/SheetEditMenu.h"
#include "platform/MsgBox.h"
#include "platform/QrtError.h"
#include "platform/Spread.h"
#include "platform/WindowFrame.h"
#include "records/M_躯体歩掛.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QHeaderView>
#include <QPointer>
#include <QPushButton>

namespace GaisanParts {

namespace {
// The index is the row less 1, so buildHeader can be asked for at most 11 captions.
const char *const Captions[11] = {"工事NO", "工事名称", "建設地", "用途", "構造", "階構成",
                                  "建築面積", "延床面積", "基礎面積", "地下面積", "地上面積"};
// the masters of the list cells of rows 3 to 5
const char *const ListMasters[3] = {"建設地ﾏｽﾀ", "用途ﾏｽﾀ", "構造ﾏｽﾀ"};
}  // namespace

QWidget *openWindow(QWidget *loaded, int kind, const std::function<QWidget *()> &make) {
    QWidget *w = loaded;
    if (!w) {
        // The lock must come before make: the window's base class takes it as held and would
        // otherwise give back a lock that was never taken.
        if (!takeLock(kind))
            return nullptr;
        w = make();
    }
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

bool takeLock(int kind) {
    try {
        Set_Haita(kind, QStringLiteral("0"), QString());
    } catch (const QrtError &e) {
        MsgBox::error(e);
        return false;
    }
    // A refusal is not an exception. Set_Haita leaves it in HaitaResult, so both ways of failing
    // have to be checked.
    return G().HaitaResult != Haita::Refused;
}

// Errors are shown and not passed on, because this also runs from the window's destructor, which
// must not throw. While DbData is unset nothing is requested.
void releaseLock() {
    try {
        if (G().DbData)
            Reset_Haita(QStringLiteral("0"), true, QString());
    } catch (const QrtError &e) {
        MsgBox::error(e);
    }
}

void buildHeader(Spread *s, int rows, int captions) {
    s->setSheetLayout({{QString(), 9, {}, true, false}, {QString(), 22, {}, false, false}}, rows);
    for (int r = 1; r <= captions; ++r)
        s->setText(1, r, QString::fromUtf8(Captions[r - 1]));
    s->setCellType(ValueCol, 1, Spread::codeType(12, QStringLiteral("[A-Za-z0-9]")));
    for (int i = 0; i < 3; ++i) {
        Spread::CellType list;
        list.kind = Spread::Kind::Combo;
        list.editable = true;
        // Each master has its own try, so one that cannot be read leaves only its own list empty;
        // text can still be typed in that cell.
        try {
            for (const QString &name : masterNames(dbMaster(), QString::fromUtf8(ListMasters[i])))
                list.items << name.trimmed();
        } catch (const QrtError &e) {
            MsgBox::error(e);
        }
        s->setCellType(ValueCol, 3 + i, list);
    }
    s->setLocked(ValueCol, FloorRow, true);
    // With 11 captions rows 7 to 11 become number cells; with 8 only rows 7 and 8 do, and the rows
    // after them are locked below.
    for (int r = 7; r <= captions; ++r)
        s->setCellType(ValueCol, r, Spread::numberType(2, -999999.99, 999999.99, true));
    for (int r = captions + 1; r <= rows; ++r)
        s->setLocked(ValueCol, r, true);
    fitSheet(s, rows);
}

void enterHeader(Spread *header, bool shift, Spread *sheet, int row) {
    G().KeyState[16] = shift ? 0x80 : 0;
    const int at = header->activeRow();
    if (shift) {
        // Row 5 goes to 4, while row 2 stays at 2 and row 1 at 1.
        header->setActiveCell(ValueCol, at > 2 ? at - 1 : at);
    } else if (at < header->maxRows()) {
        header->setActiveCell(ValueCol, at + 1);
    } else {
        sheet->setActiveCell(ValueCol, row);
        sheet->setFocus();
    }
}

void fitSheet(Spread *s, int rows) {
    s->horizontalHeader()->hide();
    s->verticalHeader()->hide();
    // The fixed height below relies on this row height: 11 rows need 11 * 19 = 209 pixels plus the
    // frame at top and bottom.
    s->verticalHeader()->setDefaultSectionSize(RowHeight);
    s->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    s->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    int width = 2 * s->frameWidth();
    for (int c = 0; c < s->maxCols(); ++c)
        width += s->columnWidth(c);
    s->setFixedSize(width, rows * RowHeight + 2 * s->frameWidth());
}

Buttons addButtons(QWidget *window, QBoxLayout *row) {
    auto button = [window, row](const char *caption, const char *name) {
        auto *b = new QPushButton(QString::fromUtf8(caption), window);
        b->setObjectName(QString::fromUtf8(name));
        b->setAutoDefault(false);
        row->addWidget(b);
        return b;
    };
    Buttons b;
    b.list = button("全件表示", "Command1");
    b.floors = button("階入力", "Command3");
    b.close = button("閉じる", "Command2");
    return b;
}

SheetEditMenu *clearOnlyMenu(QWidget *window, Spread *header, Spread *sheet) {
    EditMenuDef def;
    def.items = {{EditCommand::Clear, QStringLiteral("mnu_Edit_Clear"), QStringLiteral("ｸﾘｱ(&K)"), false, {}}};
    // Focus is looked up each time the target is asked for, which lets one menu serve both sheets.
    def.target = [header, sheet] { return header->hasFocus() ? header : sheet; };
    def.allowPopup = [](Spread *, int, int) { return false; };
    def.mayClear = [](Spread *s, int col, int row) { return !s->isLocked(col, row); };
    auto *menu = new SheetEditMenu(window, nullptr, def);
    menu->attach(header);
    menu->attach(sheet);
    return menu;
}

bool refuseNumber(Db &data, const QString &no, Spread *header) {
    const QString refusal = Bukake_CheckNo(data, no);
    if (refusal.isEmpty())
        return false;
    MsgBox::show(refusal, MsgBox::Icon::Exclamation);
    header->setActiveCell(ValueCol, 1);
    header->setFocus();
    return true;
}

void showListBehind(QWidget *window, const std::function<void()> &list) {
    // The window stays on top and could cover the list, so it is hidden first. It may be closed,
    // and so deleted, while the list runs; the QPointer then turns null and it is not touched
    // again.
    window->hide();
    QPointer<QWidget> self(window);
    list();
    if (self && !self->isVisible())
        self->show();
}

void readHeader(const Spread *header, size_t areas, BukakeTemplate &t) {
    t.no = header->text(ValueCol, 1).trimmed();
    t.name = header->text(ValueCol, 2);
    t.site = header->text(ValueCol, 3);
    t.use = header->text(ValueCol, 4);
    t.structure = header->text(ValueCol, 5);
    // Row 6 is passed over because it holds only display text. Area 0 comes from row 7 and area 4
    // from row 11; `areas` must not exceed the size of t.areas.
    for (size_t i = 0; i < areas; ++i)
        t.areas[i] = header->text(ValueCol, 7 + int(i));
    const AppState &g = G();
    t.kaisuU = g.Kaisu_U;
    t.kaisuO = g.Kaisu_O;
    t.kaisuPH = g.Kaisu_PH;
}

void showHeader(Spread *header, size_t areas, const BukakeTemplate &t) {
    AppState &g = G();
    g.Kaisu_U = t.kaisuU;
    g.Kaisu_O = t.kaisuO;
    g.Kaisu_PH = t.kaisuPH;
    // The order is that of rows 1 to 6.
    const QString texts[] = {t.no, t.name, t.site, t.use, t.structure, floorText(t.kaisuU, t.kaisuO, t.kaisuPH)};
    for (int r = 1; r <= 6; ++r)
        header->setText(ValueCol, r, texts[r - 1]);
    for (size_t i = 0; i < areas; ++i)
        header->setText(ValueCol, 7 + int(i), t.areas[i]);
}

}  // namespace GaisanParts

TemplateWindowBase::TemplateWindowBase(const QString &objectName, const QString &title)
    : QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(objectName);
    setWindowTitle(title);
    setWindowFrame(this, {});
    // a window still loaded when the program ends gives its lock back
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { releaseLock(); });
}

// Covers a window deleted without a close event; after a normal close there is nothing left to
// release.
TemplateWindowBase::~TemplateWindowBase() { releaseLock(); }

// Released here and not left to the destructor, because WA_DeleteOnClose deletes the window later,
// from the event loop, and the lock would be held until then.
void TemplateWindowBase::closeEvent(QCloseEvent *e) {
    releaseLock();
    e->accept();
}

void TemplateWindowBase::releaseLock() {
    if (!m_locked)
        return;
    // Cleared before the request, so that an event handled while an error box is open cannot
    // release a second time. A failed release is not repeated.
    m_locked = false;
    GaisanParts::releaseLock();
}
