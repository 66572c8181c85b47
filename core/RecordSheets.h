#pragma once
// The record-sheet family. A new sheet is its own files plus, in its .cpp,
// one registration line (name, factory, the project lock it takes, and the
// main window's menu items and buttons that open it):
//
//     #include "core/RecordSheets.h"
//     namespace {
//     const bool registered = RecordSheets::registerSheet(
//         QStringLiteral("F_Gaiyo_Bowling"), [] { return new F_Gaiyo_Bowling; }, Haita::Bowling,
//         {"menu_ment_BOWLING", "Command8"});
//     }
//
// and, in its constructor, its navigation as data; the base builds the 表示
// menu (every family member in the family's order, its own entry disabled)
// and the sibling buttons:
//
//     addBackMenu(bar);
//     static const Navigation nav{"Hyoji", "　表示(&H)",
//         {{"F_工事概要", "Hyouji_Gaiyo", "Command1"}, {"F_Gaiyo_Bowling", "Hyouji_bowling", nullptr},
//          {"F_躯体数量", "Hyouji_Kutai", "Command4"}, {"F_仕上数量", "Hyouji_Siage", "Command7"},
//          {"F_見積金額", "Hyouji_Mitumori", "Command5"}}};
//     QMenu *hyoji = buildNavigation(bar, buttonRow, nav);
//
// A sheet then declares only its own controls. It never includes a core
// window: the main list is reached through MainList.
#include "core/M_排他処理.h"

#include <QDialog>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class MainList;
class QAbstractButton;
class QAction;
class QBoxLayout;
class QMenu;
class QMenuBar;
class QPushButton;
class RecordSheet;
class Spread;

namespace RecordSheets {
void showModal(RecordSheet *sheet);
void renameVisit(const QString &kojiMeisyo);
}

// One sheet of a project's record family (overview, boring log, amounts,
// structure and finishing quantities). The sheets are opened for one
// project, move between each other (save, hide, show the sibling) and are
// left together through 戻る, which unloads every loaded sheet and returns
// to whoever opened the family. A sheet asks for no close box; one that a
// window manager shows all the same runs 戻る.
class RecordSheet : public QDialog {
public:
    explicit RecordSheet(const QString &formName, QWidget *parent = nullptr);
    ~RecordSheet() override;

    // The sheet's save before it moves to a sibling; false stays on the sheet.
    virtual bool saveForMove(const QString &target) = 0;
    // The sheet's save on 戻る; false stays and nothing is unloaded.
    virtual bool saveForBack() = 0;
    // Unloading: releases the user's per-project locks of Cur_KojiNO.
    virtual void queryUnload();
    // Before a move shows the sheet: what it shows from its siblings' data
    // (areas typed on the overview meanwhile) is worked out again, so that
    // nothing stale is shown or saved.
    virtual void refreshFromSiblings() {}
    // Shown modeless, as a new project's first sheet is.
    virtual void Display() { show(); }

    // Whether the sheet's load succeeded; a sheet that failed is not shown.
    bool loadedOk() const { return m_loadedOk; }
    bool inModalDisplay() const { return m_modalDepth > 0; }
    // The project of the visit the sheet belongs to, and the name (工事名称)
    // the visit knows it by: the list's, or what its overview last stored.
    // A save writes only while the number still names that project.
    const QString &visitKojiNo() const { return m_kojiNo; }
    const QString &visitKojiMeisyo() const { return m_kojiMeisyo; }

    // A sheet's names for its navigation: per family member the 表示 entry's
    // objectName and the button's (nullptr: no button, as for the sheet
    // itself); captions default to the family's.
    struct Navigation {
        const char *menu;          // the 表示 menu's objectName
        const char *menuCaption;
        struct Entry {
            const char *sheet, *action, *button;
            const char *buttonCaption = nullptr;
            const char *caption = nullptr;   // of the 表示 entry
        };
        std::vector<Entry> entries;
        int buttonWidth = 60;
        const char *buttonColor = "#C0FFFF";
    };

protected:
    // "　戻る(&B)" (`menu_back`) in the sheet's menu bar.
    QAction *addBackMenu(QMenuBar *bar, const QString &name = QStringLiteral("menu_back"),
                         const QString &caption = QStringLiteral("　戻る(&B)"));
    // The 表示 menu in `bar` and the sibling buttons appended to `buttons`,
    // both in the family's order and wired to the moves; returns the menu.
    QMenu *buildNavigation(QMenuBar *bar, QBoxLayout *buttons, const Navigation &nav);
    // A navigation button built by buildNavigation, by its objectName.
    QPushButton *navButton(const char *name) const;
    // A navigation button or 表示 entry: enabled while the target sheet exists.
    void wireMove(QAbstractButton *button, const QString &target);
    void wireMove(QAction *action, const QString &target);

    void closeEvent(QCloseEvent *e) override;
    void reject() override;     // Esc leaves nothing

    // Runs the sheet's load; a failure is shown and marks the sheet not loaded.
    void loadShowingError(const std::function<void()> &load);

    bool m_loadedOk = true;

private:
    friend void RecordSheets::showModal(RecordSheet *);
    friend void RecordSheets::renameVisit(const QString &);
    int m_modalDepth = 0;
    QString m_kojiNo;   // the project of the visit the sheet belongs to
    QString m_kojiMeisyo;
    QHash<QString, QPushButton *> m_navButtons;
};

namespace RecordSheets {

// The family in unload order.
const QStringList &familyNames();

// The family as its 表示 menus list it: form name and caption.
struct Member {
    QString name;
    QString caption;
};
const std::vector<Member> &family();

// Sheets make themselves known here; the moves to a sheet that is not
// registered are disabled.
using Factory = std::function<RecordSheet *()>;
void registerSheet(const QString &name, Factory make);
// A sheet the main window opens: `triggers` (its menu items and buttons)
// open it for the list's active project under the project lock `lock`.
// Returns true (for a registration at static initialisation).
bool registerSheet(const QString &name, Factory make, Haita::Kind lock, const QStringList &triggers);
void unregisterSheet(const QString &name);
// A window above this folder that opens the sheets (a comparison) makes
// itself known by its Open_From value: 戻る then runs `showAgain`. Returns
// true (for a registration at static initialisation).
bool registerReturn(int openFrom, std::function<void()> showAgain);
bool isAvailable(const QString &name);

RecordSheet *loaded(const QString &name);     // nullptr when not loaded
// The loaded sheet, or a new one loading from the shared state (nullptr
// when its load failed; it has then been unloaded).
RecordSheet *load(const QString &name);
bool visitInProgress();
// Brings the shown sheet of the visit going on to the front.
void raiseVisit();

// Opening from the main list: the project into Cur_KojiNO / Cur_KojiMeisyo,
// Edit_Mode 1, Open_From 0, the project lock of `kind`; the sheet modally.
// While a visit is going on (a new project's overview is up) it only
// brings that sheet to the front.
void openFromList(const QString &name, long kind, const QString &kojiNo, const QString &kojiMeisyo);
// Opening from a comparison window: the same, with Open_From `openFrom`
// (2, 3 or 4) so that the sheets' 戻る shows that window again; the lock is
// the one the sheet takes from the main list.
void openFromComparison(const QString &name, const QString &kojiNo, const QString &kojiMeisyo, int openFrom);
void openSheet(const QString &name, long kind, const QString &kojiNo, const QString &kojiMeisyo, int openFrom);
// The same for a row of the main list (column 2 the number, 3 the name):
// nothing for row 0 or less or a row without a number.
void openFromRow(const Spread &list, int row, const QString &name, long kind);
// The same for the main list's active row.
void openFromMainList(MainList &list, const QString &name, long kind);

// Shows the sheet modally, or shows it again when it is already in its
// modal display further down (hidden by a move).
void showModal(RecordSheet *sheet);
// A move: the sheet's save rule, hide it, show the target.
void moveTo(RecordSheet *from, const QString &target);
// 戻る: the sheet's save rule, unload the family, return by Open_From.
void back(RecordSheet *from);
// The overview stored a new name for the visit's project: the sheets'
// saves expect that name from now on.
void renameVisit(const QString &kojiMeisyo);
// The name of the visit going on (Cur_KojiMeisyo when no sheet is
// loaded), for the windows a sheet opens.
QString visitKojiMeisyo();
// Unloads every loaded sheet of the family, each releasing its lock.
void unloadAll();
void unload(RecordSheet *sheet);

// Reads the main list whole again when it is up (an error is shown).
void refreshMainList();

}  // namespace RecordSheets
