#pragma once
#include "records/M_ボーリング.h"
#include "core/RecordSheets.h"

class QLineEdit;
class QMenuBar;
class QVBoxLayout;
class QPushButton;
class SheetEditMenu;
class Spread;
class TextBox;

// The boring log sheet: up to 30 borings side by side, their place, test
// depth and water levels in Spread_A, their 20 layers (depth, N value,
// soil) in Spread_B, three columns a boring.
class F_Gaiyo_Bowling : public RecordSheet {
public:
    explicit F_Gaiyo_Bowling(QWidget *parent = nullptr);

    // Spread_B's columns of boring k (1..30).
    static int depthCol(int k) { return 3 * k - 1; }
    static int nCol(int k) { return 3 * k; }
    static int soilCol(int k) { return 3 * k + 1; }

    // The sheets' borings as texts; and shown from them.
    Borings borings() const { return borings(*Spread_A, *Spread_B); }
    static Borings borings(const Spread &a, const Spread &b);
    void showBorings(const Borings &b);
    // Writes the borings; false (the error shown) leaves the stored rows as they were.
    bool Data_Save();
    void print();   // 印刷

    bool saveForMove(const QString &target) override;
    bool saveForBack() override;

    QLineEdit *Text1;
    QPushButton *Command1, *Command4, *Command7, *Command5, *Command2;
    TextBox *T_001, *T_002;
    Spread *Spread_A, *Spread_B;
    SheetEditMenu *editMenu;

private:
    void build();
    void buildEditMenu(QMenuBar *bar);
    void buildHeader(QMenuBar *bar, QVBoxLayout *outer);
    void buildBoringSheet();   // Spread_A
    void buildLayerSheet();    // Spread_B, and Spread_A's widths over it
    void connectSheets();
    void load();
    void enterWalkA(bool shift);
    void enterWalkB(bool shift);
    void clearCmd();
    void snapScroll(int value);
    QString kojiNo() const;
    int m_lastScroll = 0;
    bool m_snapping = false;
};
