#pragma once
#include "quantities/M_仕上数量.h"
#include "core/RecordSheets.h"
#include <array>

class QLineEdit;
class QMenuBar;
class QVBoxLayout;
class QPushButton;
class SheetEditMenu;
class Spread;
class TextBox;

// The finishing-quantity sheet of a project: the internal and external
// finishing parts (code, name, quantity, two ratios) and the internal and
// external fittings, rows of 仕上部位別資料. Loads from the shared state.
class F_仕上数量 : public RecordSheet {
public:
    explicit F_仕上数量(QWidget *parent = nullptr);

    void Set_ss();
    // Both part grids pass the code check; otherwise the sheet word and the
    // message are kept for the question.
    bool Check_Code();
    // Writes the sheet; false (the error shown, nothing changed) on failure.
    bool Save_Data();
    SiageSheet sheetData() const;

    bool saveForMove(const QString &target) override;
    bool saveForBack() override;
    void refreshFromSiblings() override;
    // 仕上データ: check or save, hide, show the take-off view, come back.
    void showSiageData();
    // 行追加: ten more rows on the part grid that has the focus.
    void addRows();

    QLineEdit *Text1, *Text2, *Text3, *Text4, *Text5;
    TextBox *T_001 = nullptr, *T_002 = nullptr;
    QPushButton *Command1, *Command2, *Command3, *Command4, *Command5;
    std::array<Spread *, 4> ss{};   // ss(1) … ss(4)
    SheetEditMenu *editMenu = nullptr;
    QString checkWord, checkMessage;
    SiageDivisors divisors;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void build();
    void buildTop(QMenuBar *bar, QVBoxLayout *outer);
    void buildGrids(QVBoxLayout *outer);
    void buildEditMenu(QMenuBar *bar);
    void load();
    // Check, then save or ask whether to go on without saving.
    // leaving: a save that fails may then be left without saving
    bool checkSaveOrAsk(const QString &question, bool withWord, bool leaving = false);
    void sheetChanged(int grid, int col, int row);
    void recompute(int grid, int row);
    // After an edit command: the ratios follow the quantities it changed.
    void recomputeSelection();
    void keyDown(int grid, int key, Qt::KeyboardModifiers mods, bool *handled);
    bool isPartGrid(const Spread *s) const { return s && (s == ss[0] || s == ss[1]); }
    int gridIndex(const Spread *s) const;
    Spread *focusGrid() const;
    QString kojiNo() const;
    Spread *m_focus = nullptr;
};
