#pragma once
#include <QString>
#include <QStringList>
#include <vector>

class Db;

// The three comparison tables as sheet models (values and formats, no
// widgets): 1 躯体数量比較１ (a project per row), 2 躯体数量比較２ (a project
// per column), 3 工事金額比較 (a header sheet and an amount sheet with a
// column pair per project). The windows, the reports and the CSV export
// all read these models.

// One cell. A number cell holds its value as plain decimal text (no
// thousands separator) and is shown with `decimals` places.
struct CmpCell {
    QString text;
    int decimals = -1;        // -1: a text cell
    bool thousands = false;   // shown with a thousands separator
    bool bold = false, centred = false;
    bool average = false;     // a cell of the average row or column
};

// Rows and columns count from 1, as on the sheets.
class CmpSheet {
public:
    CmpSheet() = default;
    CmpSheet(int rows, int cols) { resize(rows, cols); }
    void resize(int rows, int cols);
    int rows() const { return m_rows; }
    int cols() const { return m_cols; }
    CmpCell &at(int row, int col) { return m_cells[size_t((row - 1) * m_cols + (col - 1))]; }
    const CmpCell &at(int row, int col) const { return m_cells[size_t((row - 1) * m_cols + (col - 1))]; }
    QString text(int row, int col) const { return at(row, col).text; }
    // The cell as shown: numbers at their decimals, with separators if set.
    QString display(int row, int col) const;
    // Inserts `count` empty columns before `col`.
    void insertCols(int col, int count);

    int activeRow = 1, activeCol = 1;

private:
    int m_rows = 0, m_cols = 0;
    std::vector<CmpCell> m_cells;
};

struct Comparison {
    int kind = 0;
    CmpSheet a;               // kind 1 and 2: the sheet; kind 3: the header sheet
    CmpSheet b;               // kind 3: the amount sheet
    QStringList levels;       // kind 3: 合計区分 of each item row (from row 3)
    QStringList kojiNos;      // the compared projects, in sheet order
    bool averaged = false;
};

// Fills the comparison of `kind` for the projects `compared` (construction
// numbers in list order, excluded rows already left out). Records are found
// by trimmed construction number; a number without a project row (deleted
// meanwhile) is left out. The project named `lastKojiNo` becomes the active
// cell, else the first project. A fixed number of statements, whatever the
// number of projects. Throws QrtError on a database error.
Comparison Hikaku_Display(Db &data, Db &master, int kind, const QStringList &compared, const QString &lastKojiNo);

// Adds the averages; nothing when
// the comparison holds no project. The active cell stays on its project.
void Hikaku_Heikin(Comparison &c);

// The project of the active cell, "" when it is no project (an average, a
// caption).
QString Hikaku_ActiveKojiNo(const Comparison &c);

// Plain decimal text of a number: no exponent, no thousands separator, no
// trailing zeros.
QString cmpNumber(double v);
// The number rounded half away from zero to `decimals`, as plain decimal
// text of those digits at most.
QString cmpRounded(double v, int decimals);
