#pragma once
#include "quantities/M_数量集計.h"
#include "core/RecordSheets.h"

class QLineEdit;
class QMenuBar;
class QVBoxLayout;
class QPushButton;
class Spread;
class TextBox;

// The structure-quantity sheet of the record family: RC by floor class and
// by floor with their ratios, reinforcement by diameter and steel by part,
// all computed from the stored quantities. It opens the two entry windows,
// the steel-by-floor view and (double click) the part breakdown; 戻る stores
// the 20 structure ratios into the project's overview.
class F_躯体数量 : public RecordSheet {
public:
    explicit F_躯体数量(QWidget *parent = nullptr);

    // Recomputes every sheet of the project shown.
    void Data_Display();

    bool saveForMove(const QString &target) override;
    bool saveForBack() override;
    void refreshFromSiblings() override;

    // The figures last shown (the ratios 戻る stores come from here).
    const KutaiSummary &summary() const { return m_summary; }

    void openRcEntry();      // RC部位階別
    void openSteelEntry();   // 鉄骨部位階別
    void openSteelByFloor(); // 鉄骨階別集計

    QLineEdit *Text1;
    TextBox *T_001, *T_002;
    Spread *Spread_A, *Spread_A2, *Spread_B, *Spread_C;
    QPushButton *Command1, *Command2, *Command3, *Command4, *Command5, *Command6, *Command8;

private:
    void build();
    void buildTop(QMenuBar *bar, QVBoxLayout *outer);
    void buildRcSheets();
    void buildSteelSheets();
    void showDesignZeros();
    void fill();
    void breakdownOfClass(int row);
    void breakdownOfFloor(int row);
    void recomputeAfter(int result);
    KutaiSummary m_summary;
};
