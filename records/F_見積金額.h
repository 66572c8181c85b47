#pragma once
#include "records/M_見積金額.h"
#include "core/RecordSheets.h"
#include <array>
#include <vector>

class QLineEdit;
class QMenuBar;
class QVBoxLayout;
class QPushButton;
class SheetEditMenu;
class Spread;
class TextBox;

// The amount sheet: the amount-item tree as rows, an amount typed for each
// item without sub-items, rolled up the tree, per ㎡ of the legal floor area
// and as a share of the total; beside it, read only, the breakdown taken over
// from VERIDAN with its three amounts.
class F_見積金額 : public RecordSheet {
public:
    explicit F_見積金額(QWidget *parent = nullptr);

    // Sheet rows of the amount tree (the heading and total rows first).
    static constexpr int HeadRow = 1, TotalRow = 2, FirstItemRow = 3;
    enum Col { ColNo = 1, ColLevel, ColParent, ColName, ColAmount, ColUnit, ColShare, ColId };

    // Fills the breakdown sheet.
    void Set_UNDATA();
    // Shows breakdown amount n (0, 1, 2).
    void showAmount(int n);
    // Roll-up, per ㎡ and shares on the sheet.
    void recalc();
    // Writes the amounts; false (the error shown) leaves the stored rows as they were.
    bool Data_Save();

    bool saveForMove(const QString &target) override;
    bool saveForBack() override;
    void refreshFromSiblings() override;

    // The item rows as the sheet holds them.
    std::vector<AmountRow> itemRows() const;

    QLineEdit *Text1, *Text2, *Text3;
    QPushButton *Command5, *Command1, *Command4, *Command2;
    std::array<QPushButton *, 3> Chk_Cur{};
    TextBox *T_001, *T_002;
    Spread *Spread_A, *ss;
    SheetEditMenu *editMenu;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void fitColumns();
    void build();
    void buildEditMenu(QMenuBar *bar);
    void buildHeader(QMenuBar *bar, QVBoxLayout *outer);
    void buildSheets(QVBoxLayout *outer);
    void buildAmountSheet();   // and the breakdown's columns
    void connectSheets();
    void load();
    void Data_Read();
    void writeRows(const std::vector<AmountRow> &rows, const AmountRow &total);
    void enterWalkA(bool shift);
    void enterWalkSs(bool shift);
    void plus();      // 合算
    void clearCmd();  // ｸﾘｱ
    int lastItemRow() const;
    QString kojiNo() const;

    int m_shownAmount = 0;
    Spread *m_popupGrid = nullptr;
    bool m_plusOnA = false;
    bool m_recalcing = false;
};
