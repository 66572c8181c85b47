#pragma once
#include "quantities/M_数量集計.h"

#include <QColor>
#include <QString>

class QDialog;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class Spread;
class TextBox;

// The display sheets of the structure summary and its two views: layouts,
// colours and the filling of computed figures. Every cell is display only;
// a figure is shown at full precision in its cell's decimals, an empty one
// as an empty cell.
namespace KutaiSheets {

inline const QColor Navy{0, 0, 128}, Caption{201, 255, 255}, Data{255, 255, 192}, Total{128, 255, 128}, Blue{0, 0, 255};

QString numText(const Num &v);

// RC sheets: columns 1 name, 2 C, 3 %, 4 K, 5 %, 6 T, 7 %, 8 C/S, 9 K/S,
// 10 T/S, 11 C/V, 12 K/V, 13 T/V, 14 K/C, 15 T/C, 16 N, 17 N/T, then the
// hidden columns 18 (code), 19 (S), 20 (V). `captionRows` puts the three
// caption rows on top (the class sheet and the part view).
void setupRc(Spread *s, int dataRows, bool captionRows);
void fillRc(Spread *s, int row, const RcFigures &f, bool withDivisors);
void paintRcRow(Spread *s, int row, bool total);

// Steel sheets: three caption rows (column 1 of row 2 `firstCaption`), row
// 4 the total, rows 5 on one part or floor each.
void setupSteel(Spread *s, const QString &firstCaption);
void fillSteel(Spread *s, const SteelTable &t);

// The frame of the two read-only views: 戻る (`Back`) and 閉じる (`Command1`)
// closing the window, the title box and the project number.
struct ViewFrame {
    QVBoxLayout *layout;
    QLineEdit *title;
    TextBox *no;
    QPushButton *close;
};
ViewFrame buildView(QDialog *w, const QString &formName, const QString &caption, const QString &titleName,
                    const QString &kojiNo);

// Sets the height that shows every row without scrolling.
void fitHeight(Spread *s);

}  // namespace KutaiSheets
