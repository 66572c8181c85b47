#pragma once
#include "records/M_単位単価.h"

#include "core/M_排他処理.h"
#include "records/GaisanParts.h"

#include <functional>

class QAction;
class QPushButton;
class SheetEditMenu;
class Spread;

// The unit-price template: a price per ㎡ for every item of the amount-item
// tree, rolled up the tree and times the floor area, kept under a number of
// its own. Modeless and on top of the other windows; it holds the exclusive
// lock of its kind from opening until it closes, whichever way it closes.
class F_単位単価 : public TemplateWindow<F_単位単価, Haita::TaniTanka, 2> {
public:
    // Price sheet rows: captions, the total line, then one line an item.
    static constexpr int CaptionRow = 1, TotalRow = 2, FirstLineRow = 3;
    static constexpr int LastRow = FirstLineRow + Tanka::MaxLines - 1;
    enum Col { ColName = 1, ColPrice, ColAmount, ColShare, ColLevel, ColParent, ColNo };

    Spread *Spread_C1, *Spread_C2;   // header sheet, price sheet
    QPushButton *Command1, *Command2, *Command3;   // 全件表示, 閉じる, 階入力
    QAction *Back, *Zenken, *Kai;
    SheetEditMenu *editMenu;

    // Lays the tree's names and columns 5 to 7 out again, shows the window
    // and recalculates.
    void Display();
    // Loads the stored template into the sheets (its prices onto the lines
    // by position), holds its floor counts for the next save and shows the
    // window (Display). A number without a template copies nothing; false then.
    bool openTemplate(const QString &templateNo);

    // 全件表示, 階入力, 閉じる, 戻る.
    void showList();
    void floorInput();
    void closeClicked();
    void backClicked();

    // The lines as the price sheet holds them (rows 3 to the last holding data).
    std::vector<AmountRow> lines() const;
    TankaTemplate sheetTemplate() const;
    int returnRow() const { return m_returnRow; }

private:
    friend class TemplateWindow<F_単位単価, Haita::TaniTanka, 2>;
    F_単位単価();
    void buildPrices();
    void layTree(bool markParents);
    void showLines(const std::vector<AmountRow> &l, const AmountRow &total);
    void recalc();
    void areaLeft();
    void refigure(const std::function<void(std::vector<AmountRow> &, AmountRow &, const QString &)> &rule);
    void afterClear(Spread *s);
    void enterHeader(bool shift);
    void enterPrices(bool shift);
    enum class Saved { NoNumber, Added, Asked, Failed };
    Saved save();

    bool m_recalcing = false;
    int m_returnRow = FirstLineRow;
};
