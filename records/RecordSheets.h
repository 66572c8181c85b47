#pragma once
#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>

class QAbstractButton;
class QAction;
class QMenuBar;
class RecordSheet;
class Spread;

namespace RecordSheets {
void showModal(RecordSheet *sheet);
}

// One sheet of a project's record family (overview, boring log, amounts,
// structure and finishing quantities). The sheets are opened for one
// project, move between each other (save, hide, show the sibling) and are
// left together through 戻る, which unloads every loaded sheet and returns
// to whoever opened the family. A sheet has no close box.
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

    // Whether the sheet's load succeeded; a sheet that failed is not shown.
    bool loadedOk() const { return m_loadedOk; }
    bool inModalDisplay() const { return m_modalDepth > 0; }

protected:
    // "　戻る(&B)" (`menu_back`) in the sheet's menu bar.
    QAction *addBackMenu(QMenuBar *bar);
    // A navigation button or 表示 entry: enabled while the target sheet exists.
    void wireMove(QAbstractButton *button, const QString &target);
    void wireMove(QAction *action, const QString &target);

    void closeEvent(QCloseEvent *e) override;
    void reject() override;     // Esc leaves nothing

    bool m_loadedOk = true;

private:
    friend void RecordSheets::showModal(RecordSheet *);
    int m_modalDepth = 0;
    QString m_kojiNo;   // the project of the visit the sheet belongs to
};

namespace RecordSheets {

// The family in unload order.
const QStringList &familyNames();

// Sheets make themselves known here; a sheet not registered is not built
// yet and its moves stay disabled.
using Factory = std::function<RecordSheet *()>;
void registerSheet(const QString &name, Factory make);
void unregisterSheet(const QString &name);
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
// The same for a row of the main list (column 2 the number, 3 the name):
// nothing for row 0 or less or a row without a number.
void openFromRow(const Spread &list, int row, const QString &name, long kind);

// Shows the sheet modally, or shows it again when it is already in its
// modal display further down (hidden by a move).
void showModal(RecordSheet *sheet);
// A move: the sheet's save rule, hide it, show the target.
void moveTo(RecordSheet *from, const QString &target);
// 戻る: the sheet's save rule, unload the family, return by Open_From.
void back(RecordSheet *from);
// Unloads every loaded sheet of the family, each releasing its lock.
void unloadAll();
void unload(RecordSheet *sheet);

// Refreshes the main list (F_物件一覧) when it is up.
void refreshMainList();

}  // namespace RecordSheets
