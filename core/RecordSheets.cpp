#include "core/RecordSheets.h"
#include "core/AppState.h"
#include "core/Commands.h"
#include "core/M_DB_Open.h"
#include "core/M_排他処理.h"
#include "core/M_物件管理.h"
#include "core/MainList.h"
#include "platform/Modal.h"
#include "platform/MsgBox.h"
#include "platform/QrtError.h"
#include "platform/Spread.h"
#include "platform/WindowFrame.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QHash>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>

namespace {
QHash<QString, RecordSheets::Factory> &factories() {
    static QHash<QString, RecordSheets::Factory> f;
    return f;
}
QHash<QString, QPointer<RecordSheet>> &loadedSheets() {
    static QHash<QString, QPointer<RecordSheet>> l;
    return l;
}

// The windows above that the sheets return to, by Open_From.
QHash<int, std::function<void()>> &returns() {
    static QHash<int, std::function<void()>> r;
    return r;
}

// `kojiNo`, `kojiMeisyo`: the project of the visit that ends.
void returnByOpenFrom(const QString &kojiNo, const QString &kojiMeisyo) {
    AppState &g = G();
    if (const auto r = returns().constFind(g.Open_From); r != returns().cend()) {
        r.value()();
        return;
    }
    switch (g.Open_From) {
    case OpenFrom::NewProject:
        // the new project's row, if its overview was saved
        MainList::showProjectChanged(kojiNo);
        g.Open_State = OpenState::Existing;
        break;
    default:
        g.Open_State = OpenState::Start;
        try {
            // the visit wrote this project's rows alone, unless another
            // workstation deleted or renumbered it meanwhile: then more changed
            if (!projectStillListed(dbData(), kojiNo, kojiMeisyo)) {
                RecordSheets::refreshMainList();
                break;
            }
        } catch (const QrtError &e) {
            MsgBox::error(e);
        }
        MainList::showProjectChanged(kojiNo);
        break;
    }
}
}  // namespace

// ---------------------------------------------------------------- the sheet

RecordSheet::RecordSheet(const QString &formName, QWidget *parent)
    : QDialog(parent), m_kojiNo(G().Cur_KojiNO), m_kojiMeisyo(G().Cur_KojiMeisyo) {
    setObjectName(formName);
    // no close box: a visit is left through 戻る
    setWindowFrame(this, {.closeBox = false});
    for (const QPointer<RecordSheet> &s : loadedSheets())
        if (s) {
            m_kojiNo = s->m_kojiNo;
            m_kojiMeisyo = s->m_kojiMeisyo;
            break;
        }
}

RecordSheet::~RecordSheet() {
    auto &l = loadedSheets();
    const auto it = l.find(objectName());
    if (it != l.end() && (it->isNull() || it->data() == this))
        l.erase(it);
}

void RecordSheet::queryUnload() {
    // A new project's overview is modeless: the main list may have moved
    // Cur_KojiNO meanwhile, and the visit's lock must go all the same.
    AppState &g = G();
    const QString current = g.Cur_KojiNO;
    g.Cur_KojiNO = m_kojiNo;
    try {
        Reset_Haita(QStringLiteral("1"), true, QString());
    } catch (...) {
        g.Cur_KojiNO = current;
        throw;
    }
    g.Cur_KojiNO = current;
}

QAction *RecordSheet::addBackMenu(QMenuBar *bar, const QString &name, const QString &caption) {
    QAction *a = bar->addAction(caption);
    a->setObjectName(name);
    connect(a, &QAction::triggered, this, [this] { RecordSheets::back(this); });
    return a;
}

QMenu *RecordSheet::buildNavigation(QMenuBar *bar, QBoxLayout *buttons, const Navigation &nav) {
    QMenu *menu = bar->addMenu(QString::fromUtf8(nav.menuCaption));
    menu->setObjectName(QString::fromUtf8(nav.menu));
    for (const RecordSheets::Member &m : RecordSheets::family()) {
        const auto e = std::find_if(nav.entries.begin(), nav.entries.end(),
                                    [&m](const Navigation::Entry &x) { return m.name == QString::fromUtf8(x.sheet); });
        if (e == nav.entries.end())
            continue;
        const QString caption = e->caption ? QString::fromUtf8(e->caption) : m.caption;
        QAction *a = menu->addAction(caption);
        a->setObjectName(QString::fromUtf8(e->action));
        if (m.name == objectName()) {
            a->setEnabled(false);   // the sheet itself
            continue;
        }
        wireMove(a, m.name);
        if (!e->button)
            continue;
        auto *b = new QPushButton(e->buttonCaption ? QString::fromUtf8(e->buttonCaption) : caption, this);
        b->setObjectName(QString::fromUtf8(e->button));
        b->setAutoDefault(false);
        b->setFixedSize(nav.buttonWidth, 25);
        if (nav.buttonColor)
            b->setStyleSheet(QStringLiteral("background-color: %1").arg(QString::fromUtf8(nav.buttonColor)));
        wireMove(b, m.name);
        buttons->addWidget(b);
        m_navButtons.insert(b->objectName(), b);
    }
    return menu;
}

QPushButton *RecordSheet::navButton(const char *name) const { return m_navButtons.value(QString::fromUtf8(name)); }

void RecordSheet::wireMove(QAbstractButton *button, const QString &target) {
    button->setEnabled(RecordSheets::isAvailable(target));
    connect(button, &QAbstractButton::clicked, this, [this, target] { RecordSheets::moveTo(this, target); });
}

void RecordSheet::wireMove(QAction *action, const QString &target) {
    action->setEnabled(RecordSheets::isAvailable(target));
    connect(action, &QAction::triggered, this, [this, target] { RecordSheets::moveTo(this, target); });
}

void RecordSheet::closeEvent(QCloseEvent *e) {
    // The sheet asks for no close box; a window manager that shows one all
    // the same gets 戻る from it, with its save rule.
    if (e->spontaneous()) {
        e->ignore();
        if (RecordSheets::loaded(objectName()) == this)
            RecordSheets::back(this);
        return;
    }
    if (RecordSheets::loaded(objectName()) == this)
        RecordSheets::unload(this);
    e->accept();
}

void RecordSheet::reject() {}

// ---------------------------------------------------------------- the family

namespace RecordSheets {

const QStringList &familyNames() {
    static const QStringList n{QStringLiteral("F_Gaiyo_Bowling"), QStringLiteral("F_躯体数量"), QStringLiteral("F_工事概要"),
                               QStringLiteral("F_見積金額"), QStringLiteral("F_仕上数量")};
    return n;
}

const std::vector<Member> &family() {
    static const std::vector<Member> f{{QStringLiteral("F_工事概要"), QStringLiteral("工事概要")},
                                       {QStringLiteral("F_Gaiyo_Bowling"), QStringLiteral("ﾎﾞｰﾘﾝｸﾞ")},
                                       {QStringLiteral("F_躯体数量"), QStringLiteral("躯体数量")},
                                       {QStringLiteral("F_仕上数量"), QStringLiteral("仕上数量")},
                                       {QStringLiteral("F_見積金額"), QStringLiteral("工事金額")}};
    return f;
}

void registerSheet(const QString &name, Factory make) { factories().insert(name, std::move(make)); }

QHash<QString, long> &sheetLocks() {
    static QHash<QString, long> l;
    return l;
}

bool registerSheet(const QString &name, Factory make, Haita::Kind lock, const QStringList &triggers) {
    registerSheet(name, std::move(make));
    sheetLocks().insert(name, lock);
    return Commands::add({triggers, Right::None, Haita::None,
                          [name, lock](MainList &list) { openFromMainList(list, name, lock); }});
}
void unregisterSheet(const QString &name) { factories().remove(name); }
bool registerReturn(int openFrom, std::function<void()> showAgain) {
    returns().insert(openFrom, std::move(showAgain));
    return true;
}
bool isAvailable(const QString &name) { return factories().contains(name); }

RecordSheet *loaded(const QString &name) {
    const auto it = loadedSheets().constFind(name);
    return it == loadedSheets().constEnd() ? nullptr : it->data();
}

RecordSheet *load(const QString &name) {
    if (RecordSheet *s = loaded(name))
        return s;
    const auto it = factories().constFind(name);
    if (it == factories().constEnd())
        return nullptr;
    RecordSheet *s = (*it)();
    loadedSheets().insert(name, s);
    if (!s->loadedOk()) {
        unload(s);
        return nullptr;
    }
    return s;
}

bool visitInProgress() {
    for (const QPointer<RecordSheet> &s : loadedSheets())
        if (s)
            return true;
    return false;
}

void raiseVisit() {
    for (const QPointer<RecordSheet> &s : loadedSheets())
        if (s && s->isVisible()) {
            s->raise();
            s->activateWindow();
        }
}

void openFromList(const QString &name, long kind, const QString &kojiNo, const QString &kojiMeisyo) {
    openSheet(name, kind, kojiNo, kojiMeisyo, OpenFrom::List);
}

void openFromComparison(const QString &name, const QString &kojiNo, const QString &kojiMeisyo, int openFrom) {
    // the same project lock as from the main list: a comparison is no way
    // round another user's edit
    openSheet(name, sheetLocks().value(name, Haita::None), kojiNo, kojiMeisyo, openFrom);
}

void openSheet(const QString &name, long kind, const QString &kojiNo, const QString &kojiMeisyo, int openFrom) {
    if (visitInProgress()) {
        // one visit at a time: a new project's overview (modeless) is still up
        raiseVisit();
        return;
    }
    if (!isAvailable(name))
        return;
    AppState &g = G();
    g.Cur_KojiNO = kojiNo;
    g.Cur_KojiMeisyo = kojiMeisyo;
    g.Edit_Mode = EditMode::Edit;
    g.Open_From = std::uint8_t(openFrom);
    try {
        Set_Haita(kind, kojiNo, QString());
    } catch (const QrtError &e) {
        MsgBox::error(e);
        return;
    }
    if (g.HaitaResult == Haita::ProjectInUse)
        return;
    // checked under the lock: the list may be older than another user's
    // delete or renumber, and a sheet of a project that is gone would
    // write its rows back
    auto releaseLock = [] {
        try {
            Reset_Haita(QStringLiteral("1"), true, QString());
        } catch (const QrtError &e) {
            MsgBox::error(e);
        }
    };
    try {
        // a number given meanwhile to a new project is as gone as a deleted one
        if (!projectStillListed(dbData(), kojiNo, kojiMeisyo)) {
            releaseLock();
            MsgBox::show(projectGoneText(kojiNo, kojiMeisyo), MsgBox::Icon::Exclamation);
            // the list is older than another user's change: read whole again
            refreshMainList();
            return;
        }
    } catch (const QrtError &e) {
        MsgBox::error(e);
        releaseLock();
        return;
    }
    if (RecordSheet *s = load(name))
        showModal(s);
}

void openFromRow(const Spread &list, int row, const QString &name, long kind) {
    if (row <= 0 || list.text(2, row).isEmpty())
        return;
    openFromList(name, kind, list.text(2, row), list.text(3, row));
}

void openFromMainList(MainList &list, const QString &name, long kind) {
    if (list.currentRow() <= 0 || list.currentKojiNo().isEmpty())
        return;
    openFromList(name, kind, list.currentKojiNo(), list.currentKojiMeisyo());
}

void showModal(RecordSheet *sheet) {
    if (sheet->m_modalDepth > 0) {
        // its modal display is still running beneath the sheet that was left
        sheet->show();
        sheet->raise();
        sheet->activateWindow();
        return;
    }
    QPointer<RecordSheet> p(sheet);
    ++sheet->m_modalDepth;
    // A move hides the sheet, which ends its display once the sibling's
    // display is over; when a move came back to it meanwhile, it is shown
    // modally again.
    while (Modal::exec(*sheet) >= 0 && p && loaded(p->objectName()) == p && p->isVisible()) {
    }
    if (p)
        --p->m_modalDepth;
}

void moveTo(RecordSheet *from, const QString &target) {
    if (!isAvailable(target) || loaded(target) == from)
        return;
    try {
        if (!from->saveForMove(target))
            return;
    } catch (const QrtError &e) {
        MsgBox::error(e);
        return;
    }
    RecordSheet *t = load(target);
    if (!t)
        return;
    try {
        t->refreshFromSiblings();
    } catch (const QrtError &e) {
        MsgBox::error(e);
    }
    from->hide();
    showModal(t);
}

void back(RecordSheet *from) {
    try {
        if (!from->saveForBack())
            return;
    } catch (const QrtError &e) {
        MsgBox::error(e);
        return;
    }
    const QString kojiNo = from->visitKojiNo(), kojiMeisyo = from->visitKojiMeisyo();
    unloadAll();
    returnByOpenFrom(kojiNo, kojiMeisyo);
}

void unload(RecordSheet *sheet) {
    auto &l = loadedSheets();
    for (auto it = l.begin(); it != l.end();) {
        if (it->isNull() || it->data() == sheet)
            it = l.erase(it);
        else
            ++it;
    }
    try {
        sheet->queryUnload();
    } catch (const QrtError &e) {
        MsgBox::error(e);
    }
    // ends its modal display, if any; deleted once the event loops unwind
    sheet->done(QDialog::Rejected);
    sheet->deleteLater();
}

void renameVisit(const QString &kojiMeisyo) {
    for (const QPointer<RecordSheet> &s : loadedSheets())
        if (s)
            s->m_kojiMeisyo = kojiMeisyo;
}

QString visitKojiMeisyo() {
    for (const QPointer<RecordSheet> &s : loadedSheets())
        if (s)
            return s->visitKojiMeisyo();
    return G().Cur_KojiMeisyo;
}

void unloadAll() {
    for (const QString &name : familyNames())
        if (RecordSheet *s = loaded(name))
            unload(s);
}

void refreshMainList() {
    MainList *main = MainList::current();
    if (!main)
        return;
    try {
        main->refresh();
    } catch (const QrtError &e) {
        MsgBox::error(e);
    }
}

}  // namespace RecordSheets

void RecordSheet::loadShowingError(const std::function<void()> &load) {
    try {
        load();
    } catch (const QrtError &e) {
        MsgBox::error(e);
        m_loadedOk = false;
    }
}
