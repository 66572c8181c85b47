/*
 * Keeps a single small window for typing three floor counts and passes them on when 更新 is pressed.
 * The counts go into the application state first, then as text into a header sheet found through a
 * table of callbacks keyed by template kind. Closing without 更新 leaves both as they were.
 */
#include "records/F_階構成入力.h"
#include "core/AppState.h"
#include "core/M_物件一覧.h"
#include "core/FormParts.h"
#include "core/SheetKeys.h"
#include "platform/Spread.h"
#include "platform/Placement.h"
#include "platform/WindowFrame.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMap>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QPointer<F_階構成入力> &opened() {
    static QPointer<F_階構成入力> w;
    return w;
}
// A function-local static is built on first use. TemplateWindow registers its callbacks during
// static initialisation, when a map at namespace scope might not exist yet.
QMap<int, std::function<Spread *()>> &targets() {
    static QMap<int, std::function<Spread *()>> t;
    return t;
}
// The 階構成 cell of a template window's header sheet.
constexpr int FloorCol = 2, FloorRow = 6;
}  // namespace

// A new window enters itself in opened() from its constructor; one that is already open comes
// forward with the counts typed so far.
F_階構成入力 *F_階構成入力::open() {
    F_階構成入力 *w = opened();
    if (!w)
        w = new F_階構成入力;
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

F_階構成入力 *F_階構成入力::current() { return opened(); }

// The callback is stored, not a sheet pointer, so the sheet is looked up at each update.
// Registering a kind again replaces its earlier callback.
void F_階構成入力::setTarget(int kind, std::function<Spread *()> headerSheet) { targets().insert(kind, std::move(headerSheet)); }

F_階構成入力::F_階構成入力() : QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint) {
    opened() = this;
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("F_階構成入力"));
    setWindowTitle(QStringLiteral("階入力"));
    setWindowFrame(this, {});

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(4, 2, 4, 4);
    QMenuBar *bar = nullptr;
    QAction *back = addBackMenu(this, v, &bar, QStringLiteral("閉じる(&B)"), QStringLiteral("Back"));
    connect(back, &QAction::triggered, this, &QWidget::close);

    Spread_KAI = new Spread(this);
    Spread_KAI->setObjectName(QStringLiteral("Spread_KAI"));
    Spread_KAI->setSheetLayout({{QStringLiteral("階"), 5, Spread::numberType(0, -9, 9), false, false}}, 3);
    // The layout above gives the whole column the range -9 to 9, so the wider range for row 2 has
    // to be set after it.
    Spread_KAI->setCellType(1, 2, Spread::numberType(0, -99, 99));
    const char *const rows[] = {"地下", "地上", "PH"};
    for (int r = 1; r <= 3; ++r) {
        Spread_KAI->setRowCaption(r, QString::fromUtf8(rows[r - 1]));
        // The cells start at 0 and not at the counts now held, so 更新 pressed at once sets all
        // three counts to 0.
        Spread_KAI->setText(1, r, QStringLiteral("0"));
    }
    Spread_KAI->verticalHeader()->setDefaultSectionSize(20);
    Spread_KAI->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Spread_KAI->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const int width = Spread_KAI->verticalHeader()->sizeHint().width() + Spread_KAI->columnWidth(0) + 2 * Spread_KAI->frameWidth();
    // 3 * 20 stands for three rows of the section size set above. The two must change together,
    // because there is no scroll bar to reach a row that is cut off.
    const int height = Spread_KAI->horizontalHeader()->sizeHint().height() + 3 * 20 + 2 * Spread_KAI->frameWidth();
    Spread_KAI->setFixedSize(width, height);
    installEnterWalk(Spread_KAI, EnterWalk::Rows);

    Command2 = new QPushButton(QStringLiteral("更新"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command1 = new QPushButton(QStringLiteral("閉じる"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    auto *h = new QHBoxLayout;
    h->addWidget(Spread_KAI);
    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {Command2, Command1}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    h->addLayout(buttons);
    v->addLayout(h);
    connect(Command2, &QPushButton::clicked, this, &F_階構成入力::update);
    connect(Command1, &QPushButton::clicked, this, &QWidget::close);

    // beside the template window, which stands further right
    placeFrame(this, {667, 67});
    Spread_KAI->setActiveCell(1, 1);
    Spread_KAI->setFocus();
}

// The entry is cleared only if it still names this window, so a newer one would keep its place.
F_階構成入力::~F_階構成入力() {
    if (opened() == this)
        opened() = nullptr;
}

// Hides QWidget::update(), so a repaint of this window must be asked for as QWidget::update().
void F_階構成入力::update() {
    AppState &g = G();
    g.Kaisu_U = Spread_KAI->text(1, 1);
    g.Kaisu_O = Spread_KAI->text(1, 2);
    g.Kaisu_PH = Spread_KAI->text(1, 3);
    // An unregistered kind yields an empty function, and a registered one yields nullptr while its
    // window is not open. Either way the counts stay held and only the text is not written.
    const auto target = targets().value(g.Gaisan_Kind);
    if (Spread *header = target ? target() : nullptr)
        header->setText(FloorCol, FloorRow, floorText(g.Kaisu_U, g.Kaisu_O, g.Kaisu_PH));
    close();
}
