#pragma once
#include "core/RecordSheets.h"
#include <QVariantMap>
#include <array>
#include <vector>

class DateBox;
class NumberBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPushButton;
class QVBoxLayout;
class TextBox;

// The overview sheet: one project's row of 工事概要, the first sheet of the
// record family. Loads from the shared state when it is built.
class F_工事概要 : public RecordSheet {
public:
    explicit F_工事概要(QWidget *parent = nullptr);

    // A new project's sheet: focus on the name, shown modeless.
    void Display() override;

    void Data_Read();
    // Saves the row; false when it failed (the message shown).
    bool Data_Save();
    void Data_Clear();
    void Set_GaiyoMente();
    void floorTable();          // 階構成

    bool saveForMove(const QString &target) override;
    bool saveForBack() override;

    // The input Enter (Shift+Enter) moves to from `from`.
    QWidget *nextInput(QWidget *from, bool shift) const;
    // The sheet's values by column of 工事概要, as a save writes them.
    QVariantMap values() const;

    QLineEdit *Text1;
    QPushButton *Command1, *Command2, *Command3, *Command4, *Command5, *Command6;
    TextBox *T_001, *T_002, *T_004, *T_222, *T_333;
    QComboBox *T_003, *T_005, *T_111, *T_006, *T_007, *T_000, *T_022, *T_023, *T_028, *T_024, *T_025, *T_026;
    DateBox *T_008_0, *T_008_2, *T_009_0;
    QLabel *Label52, *Label53, *Label54;
    std::array<NumberBox *, 5> T_010{};
    NumberBox *T_011, *T_012, *T_013, *T_014, *T_015, *T_016, *T_017, *T_018, *T_019, *T_020, *T_021, *T_027, *T_029;
    std::array<TextBox *, 3> T_030{};
    std::array<TextBox *, 5> L_20{};     // headings 100 … 500
    std::array<TextBox *, 25> L_201{};   // item names
    std::array<TextBox *, 25> T_201{};   // item contents

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    struct Binding {
        QString column;
        QWidget *input;
    };
    void build();
    void buildHeader(QMenuBar *bar, QVBoxLayout *outer);
    void buildInputs();
    void buildFreeItems();
    void layoutLeft(QGridLayout *left);
    void fitInputWidths(QGridLayout *left);
    void layoutRight(QGridLayout *right);
    void bindColumns();
    void buildEnterOrder();
    void load();
    void fillCombos();
    void dateLeft(QWidget *box);
    std::vector<Binding> m_bindings;
    std::vector<QWidget *> m_order;     // the visiting order of Enter
    bool m_newProject = false;          // no row written yet for this new project
};
