#pragma once
#include "platform/Spread.h"
#include "quantities/M_部位階別データ.h"

#include <QDialog>
#include <vector>

class QLineEdit;
class QMenuBar;
class QTabWidget;
class SheetEditMenu;
class TextBox;

// What the RC and the steel entry windows share: a project's quantities by
// floor and part on one sheet per material, the code lists as drop-down
// cells, the load when the window opens and the save on 戻る (the only way
// out; a failed save asks whether to leave unsaved), the edit menu and the Enter walk over each sheet's columns.
class QuantityEntryWindow : public QDialog {
public:
    struct Sheet {
        QString caption;                       // the tab's caption
        std::vector<Spread::ColumnDef> columns;
        int lastWalkCol = 0;                   // Enter walks columns 1 .. lastWalkCol
    };
    struct Design {
        QString formName, caption, title;
        QString backName;                      // the 戻る command's objectName
        QString tabName;                       // the tab control's objectName
        QColor background;
        int firstSheetIndex = 0;               // Spread_A(index) of the first tab
        EntryDef entry;
        std::vector<Sheet> sheets;
    };

    TextBox *T_001, *T_002;
    QLineEdit *Text1;
    QTabWidget *tabs;
    SheetEditMenu *editMenu;

    Spread *sheet(int tab) const { return m_sheets[size_t(tab)]; }
    Spread *currentSheet() const;
    bool loadedOk() const { return m_loadedOk; }
    const EntryLists &lists() const { return m_lists; }

    // Saves the sheets; false (the error shown) keeps the window open.
    bool Save_Data();
    // 戻る: save, then close; after a failed save, close only when the user
    // answers the question to leave without saving.
    void back();
    // The sheets as saved: per tab, rows 1..MaxRows.
    std::vector<std::vector<EntryRow>> sheetRows() const;

protected:
    explicit QuantityEntryWindow(Design design, QWidget *parent = nullptr);
    // Builds the lists and loads the sheets; run by the window's constructor.
    void init();
    // The project's lookups and the drop-down items of each sheet column.
    virtual EntryLists Set_Combo(const QString &kojiNo) = 0;
    // Runs as 戻る closes the window, saved or not.
    virtual void afterBack() {}
    void setListColumn(int tab, int col, const QStringList &items, Qt::Alignment align = Qt::AlignCenter);

    void reject() override;        // Esc leaves nothing: 戻る saves and closes
    void closeEvent(QCloseEvent *e) override;   // a close box runs 戻る

private:
    void Load_Data();
    void enterWalk(Spread *s, int lastCol, bool shift);
    int idCol(int tab) const { return int(m_design.sheets[size_t(tab)].columns.size()) + 1; }
    Design m_design;
    std::vector<Spread *> m_sheets;
    EntryLists m_lists;
    EntryData m_loaded;
    bool m_loadedOk = true;
};
