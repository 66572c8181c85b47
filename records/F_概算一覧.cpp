/*
 * Shows the stored estimate templates in a modal list, where one can be opened, deleted or
 * printed. At start-up each template window registers an opener under its kind and gets showFor()
 * as its list command. showFor() fills the list, runs it and, if a row was chosen, passes that
 * number to the opener of the same kind. The choice travels in m_chosen, and openRow() also puts
 * the project number and name into the shared AppState.
 */
#include "records/F_概算一覧.h"
#include "core/AppState.h"
#include "core/M_DB_Open.h"
#include "core/SheetKeys.h"
#include "platform/Modal.h"
#include "platform/MsgBox.h"
#include "platform/QrtError.h"
#include "platform/Spread.h"
#include "platform/Utf8.h"
#include "records/A_概算一覧.h"
#include "records/F_単位単価.h"
#include "records/F_躯体歩掛.h"
#include "records/M_概算一覧.h"
#include "platform/Placement.h"
#include "platform/WindowFrame.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMap>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The sheet's fixed number of lines, and so the most templates Display() can show.
constexpr int Rows = 500;

// The entry of each template window that opens a template by number into
// it, by Gaisan_Kind.
QMap<int, std::function<void(const QString &)>> &openers() {
    // A static inside the function is created on first use, so it is ready when hook() runs during
    // static initialisation.
    static QMap<int, std::function<void(const QString &)>> o;
    return o;
}

// Makes the list the 全件表示 of template window W (Gaisan_Kind `kind`).
template <class W>
bool hook(int kind) {
    // Looks the window up when a template is opened, not when it is registered; if none is open by
    // then, nothing happens.
    openers().insert(kind, [](const QString &no) {
        if (W *w = W::current())
            w->openTemplate(no);
    });
    W::templateList() = [kind] { F_概算一覧::showFor(kind); };
    return true;
}
// hook() returns true in each case, so && runs both. The numbers are the kinds the opener is later
// looked up by, and 2 is also the kind in the base class of F_単位単価.
const bool registered = hook<F_躯体歩掛>(1) && hook<F_単位単価>(2);

std::vector<Spread::ColumnDef> listLayout() {
    const Spread::CellType text;
    const Spread::CellType area = Spread::numberType(2, -99999999.99, 99999999.99);
    // The order must match the texts of readTemplateList(), which are written from column 1 on.
    // openRow() and deleteActive() rely on the number in column 1 and the name in column 2.
    return {{u("工事NO"), 9.75, text, true, false},   {u("工　事　名　称"), 20, text, true, false},
            {u("建設地"), 9, text, true, false},      {u("用　　途"), 9, text, true, false},
            {u("構　　造"), 9, text, true, false},    {u("階構成"), 7.5, text, true, false},
            {u("建築面積"), 9, area, true, false},    {u("延床面積"), 9, area, true, false},
            {u("基礎面積"), 9, area, true, false},    {u("地下面積"), 9, area, true, false},
            {u("地上面積"), 9, area, true, false},    {u("見積日付"), 8.5, text, true, false}};
}
}  // namespace

void F_概算一覧::showFor(int kind) {
    F_概算一覧 list;
    // Display() only fills the sheet; Modal::exec() shows the dialog and returns when it closes.
    // After a failed read the list opens empty.
    list.Display();
    Modal::exec(list);
    // closed without a choice, the template window shows itself again as it was left
    if (const auto open = openers().value(kind); open && !list.chosen().isEmpty())
        open(list.chosen());
}

F_概算一覧::F_概算一覧(QWidget *parent) : QDialog(parent) {
    setObjectName(u("F_概算一覧"));
    setWindowTitle(u("概算一覧"));
    setWindowFrame(this, {});
    setModal(true);
    auto *v = new QVBoxLayout(this);
    auto *bar = new QMenuBar(this);
    menu_back = bar->addAction(u("　戻る（&B）"));
    menu_back->setObjectName(QStringLiteral("menu_back"));
    G_delete = bar->addAction(u("　概算削除(&D)"));
    G_delete->setObjectName(QStringLiteral("G_delete"));
    QMenu *print = bar->addMenu(u("　印刷（&P）"));
    print->setObjectName(QStringLiteral("Print"));
    Print_Itiran = print->addAction(u("概算一覧"));
    Print_Itiran->setObjectName(QStringLiteral("Print_Itiran"));
    v->setMenuBar(bar);

    Spread_A = new Spread(this);
    Spread_A->setObjectName(QStringLiteral("Spread_A"));
    Spread_A->setSheetLayout(listLayout(), Rows);
    v->addWidget(Spread_A, 1);

    auto *h = new QHBoxLayout;
    Command1 = new QPushButton(u("開く"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command3 = new QPushButton(u("印刷"), this);
    Command3->setObjectName(QStringLiteral("Command3"));
    Command2 = new QPushButton(u("閉じる"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    h->addStretch();
    for (QPushButton *b : {Command1, Command3, Command2}) {
        // Keeps Enter for walking the sheet's rows instead of pressing a button.
        b->setAutoDefault(false);
        h->addWidget(b);
    }
    v->addLayout(h);

    // The button opens the active row, a double click the row under the mouse; both end in
    // openRow(), which checks the row.
    connect(Command1, &QPushButton::clicked, this, [this] { openRow(Spread_A->activeRow()); });
    connect(Spread_A, &Spread::cellDoubleClicked, this, [this](int, int row) { openRow(row); });
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);
    connect(menu_back, &QAction::triggered, this, &QDialog::reject);
    connect(G_delete, &QAction::triggered, this, &F_概算一覧::deleteActive);
    connect(Command3, &QPushButton::clicked, this, &F_概算一覧::printList);
    connect(Print_Itiran, &QAction::triggered, this, &F_概算一覧::printList);
    installEnterWalk(Spread_A, EnterWalk::Rows);

    // 13300 x 10500 twips with its frame, at 50, 100 twips
    placeFrame(this, {3, 7});
    resize(887, 670);
    Spread_A->setActiveCell(1, 1);
    Spread_A->setFocus();
}

// Also called after a deletion. A failed read shows the error and leaves both sheet and shared
// state as they were.
void F_概算一覧::Display() {
    std::vector<QStringList> rows;
    try {
        rows = readTemplateList(dbData());
    } catch (const QrtError &e) {
        MsgBox::error(e);
        return;
    }
    Spread_A->setRedraw(false);
    // Clears the whole sheet first, or a shorter list would leave old rows below its end.
    Spread_A->clearRange(1, 1, Spread_A->maxCols(), Rows);
    // Rows beyond the sheet's 500 lines are not shown: 620 templates give n = 500.
    const int n = std::min(int(rows.size()), Rows);
    for (int r = 1; r <= n; ++r)
        Spread_A->setRowTexts(r, 1, rows[size_t(r - 1)]);
    Spread_A->setRedraw(true);
    if (n > 0) {
        AppState &g = G();
        // The last row shown becomes the current project: with three rows that is rows[2]. An
        // empty list keeps the previous one.
        g.Cur_KojiNO = rows[size_t(n - 1)].at(0);
        g.Cur_KojiMeisyo = rows[size_t(n - 1)].at(1);
    }
}

// Ignores the captions and the blank lines below the list, so the dialog stays open. m_chosen is
// set nowhere else, which is how showFor() tells a choice from a plain close.
void F_概算一覧::openRow(int row) {
    if (row < 1 || Spread_A->text(1, row).isEmpty())
        return;
    AppState &g = G();
    g.Cur_KojiNO = Spread_A->text(1, row);
    g.Cur_KojiMeisyo = Spread_A->text(2, row);
    m_chosen = g.Cur_KojiNO;
    accept();
}

// No is the preset answer, and a line without a number deletes nothing even on Yes.
void F_概算一覧::deleteActive() {
    const int row = Spread_A->activeRow();
    const QString no = row >= 1 ? Spread_A->text(1, row).trimmed() : QString();
    const QString name = row >= 1 ? Spread_A->text(2, row) : QString();
    if (MsgBox::show(name + u("を削除しますか？"), MsgBox::Icon::Exclamation, MsgBox::Buttons::YesNo, u("削除"),
                     MsgBox::No) != MsgBox::Yes ||
        no.isEmpty())
        return;
    try {
        deleteTemplate(dbData(), no);
    } catch (const QrtError &e) {
        MsgBox::error(e);
        return;
    }
    // Reads the list again so that the rows below close up.
    Display();
}

void F_概算一覧::printList() { A_概算一覧::printList(this, *Spread_A); }
