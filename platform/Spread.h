#pragma once
#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <QTableView>
#include <vector>

class SpreadModel;

// The grid: a table view with 1-based columns and rows, speaking in the
// grid's own terms (cell text by column and row, MaxRows, the last row
// holding data, the active cell and the selected block, cell types and
// locks). Row 0 is the caption row, column 0 the row-number column.
class Spread : public QTableView {
    Q_OBJECT
public:
    enum class Kind { Text, Number, Check, Combo };
    struct CellType {
        Kind kind = Kind::Text;
        int maxLength = 0;            // text: 0 = unlimited
        int decimals = 0;             // number
        double min = -99999999.99;
        double max = 99999999.99;
        bool separator = false;       // number: thousands separator
        QStringList items;            // combo
        Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
        bool editable = false;        // combo: any text may be typed as well
        // text: the half-width characters a code cell takes, as a character
        // class such as "[0-9]"; full-width ones are read as half-width and
        // the input method stays off. Empty: any text.
        QString chars;
    };
    static CellType codeType(int maxLength, const QString &chars) {
        CellType t;
        t.maxLength = maxLength;
        t.chars = chars;
        return t;
    }
    static CellType numberType(int decimals, double min, double max, bool separator = false) {
        CellType t;
        t.kind = Kind::Number;
        t.decimals = decimals;
        t.min = min;
        t.max = max;
        t.separator = separator;
        return t;
    }
    // One column of a sheet layout, declared next to the window that uses it.
    struct ColumnDef {
        QString caption;
        double width = 8;             // in character units
        CellType type;
        bool locked = false;
        bool hidden = false;
    };

    explicit Spread(QWidget *parent = nullptr);

    void setSheetLayout(const std::vector<ColumnDef> &cols, int rows);

    int maxCols() const;
    int maxRows() const;
    void setMaxCols(int n);
    void setMaxRows(int n);
    int dataRowCount() const;         // last row holding any text, 0 when none

    QString text(int col, int row) const;
    void setText(int col, int row, const QString &text);
    // Fast fill of a whole row from column `fromCol` on.
    void setRowTexts(int row, int fromCol, const QStringList &texts);
    // Every text of the sheet at once: maxCols() texts a row, one row after
    // another, and as many rows as they fill (rows come and go at the end:
    // the active cell, the selection and the cells' types, locks and
    // colours stay where they are). One change for the view, however long.
    void setAllTexts(std::vector<QString> texts);
    bool isChecked(int col, int row) const { return text(col, row) == QLatin1String("1"); }

    QString columnCaption(int col) const;
    void setColumnWidthChars(int col, double chars);
    void setColumnType(int col, const CellType &t);
    void setCellType(int col, int row, const CellType &t);
    const CellType &cellType(int col, int row) const;
    void setColumnLocked(int col, bool locked);
    void setLocked(int col, int row, bool locked);
    bool isLocked(int col, int row) const;
    void setBackColor(int col, int row, const QColor &c);
    void setForeColor(int col, int row, const QColor &c);
    // A thin line on the right edge of the cell; one on its lower edge.
    void setRightBorder(int col, int row, const QColor &c);
    void setBottomBorder(int col, int row, const QColor &c);
    void setBold(int col, int row, bool bold);
    // The row header's text (default: the row number).
    void setRowCaption(int row, const QString &caption);

    int activeCol() const;
    int activeRow() const;
    void setActiveCell(int col, int row);

    struct Block { int col = 0, row = 0, col2 = 0, row2 = 0; };  // col -1: whole rows
    Block selectedBlock() const;
    void setSelectedBlock(int col, int row, int col2, int row2);   // col -1: whole rows

    // The selection as the edit commands read it. Whole rows (columns) are
    // those selected through their headers (or selectRows/selectCols); a
    // cell block as wide as the grid is still a cell block.
    bool isRowSelected(int row) const;
    bool rowsSelected() const;        // the selected block is whole rows
    bool colsSelected() const;        // the selected block is whole columns
    bool allSelected() const;         // whole rows and whole columns at once
    bool activeRowWhole() const;
    // The active cell lies inside a selected block (a lone selected active
    // cell, as a plain click leaves it, is no block).
    bool activeCellInside() const;
    void selectRows(int row, int row2);               // keeps the active cell
    void selectCols(int col, int col2);
    void setActiveCellOnly(int col, int row);         // keeps the selection
    bool isEditing() const;
    // Ends the cell edit under way and keeps what was typed (a number that
    // cannot be read keeps the old value). What the screen shows is then
    // what the sheet holds: the sheet's readers run it first, and so does
    // every menu, accelerator and click outside the grid (Spread.cpp).
    void commitEdit();
    // The grid that holds `w` (an open editor included), or nullptr.
    static Spread *holding(const QObject *w);

    // Typing never searches the rows: a letter or a committed word is input.
    void keyboardSearch(const QString &) override {}

    // Clipboard: tab-separated cells, each row ended by CR LF, the way
    // spreadsheet programs exchange cells. Texts are copied as stored, of
    // the columns the user sees: hidden ones are passed by both ways.
    QString blockText(int col, int row, int col2, int row2) const;
    static QString toClipboardText(const QList<QStringList> &rows);
    static QList<QStringList> parseClipboardText(const QString &text);
    void copyBlock(int col, int row, int col2, int row2) const;
    // Writes the rows from (col, row) on, as far as they reach, clipped to
    // the grid; locked cells stay untouched; values are fitted to the cell
    // types; a number cell keeps its value where the text is not a number
    // (one message tells so). Returns the block reached (row 0 when nothing
    // was written).
    Block pasteText(int col, int row, const QString &text);
    Block pasteClipboard(int col, int row);
    // A typed or pasted text as the cell of type `t` stores it.
    static QString fitToType(const CellType &t, const QString &text);
    // False for a text a number cell cannot read (an empty one it can), or
    // one with characters a code cell does not take: typing or pasting it
    // keeps the cell's old value.
    static bool readable(const CellType &t, const QString &text);
    // Readable, and for a number cell within its range once rounded to its
    // decimals: a typed value the cell does not hold keeps the old value.
    static bool holds(const CellType &t, const QString &text);

    void clearRange(int col, int row, int col2, int row2);  // texts only
    void clearAll();
    void insertRows(int row, int count);
    void deleteRows(int row, int count);
    // Sorts rows row..row2 by the key column, moving only columns col..col2.
    void sortRows(int col, int row, int col2, int row2, int keyCol, bool ascending);
    // Where a row whose key is `key` goes among rows row..row2 sorted so:
    // after the rows with the same key (row2 + 1 when after all).
    int sortedRow(int row, int row2, int keyCol, bool ascending, const QString &key) const;

    void setRedraw(bool on);
    bool redraw() const { return m_redraw; }

    SpreadModel *sheetModel() const { return m_model; }

signals:
    void leaveCell(int col, int row, int newCol, int newRow);
    void cellClicked(int col, int row);          // row 0: caption, col 0: row number
    void cellDoubleClicked(int col, int row);
    void rightClicked(int col, int row, const QPoint &globalPos);
    void keyDown(int key, Qt::KeyboardModifiers mods, bool *handled);
    void blockSelected(int col, int row, int col2, int row2);
    void changed(int col, int row);
    void editMode(int col, int row, bool entering);

public slots:
    void selectAll() override;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    // The input method is on over text cells only.
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void inputMethodEvent(QInputMethodEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    friend class SpreadDelegate;
    void emitBlockIfAny();
    bool composesIn(const QModelIndex &i) const;
    SpreadModel *m_model;
    bool m_redraw = true;
    bool m_selecting = false;
    // how the selection was made: by cells, row headers, column headers, all
    enum class SelKind { Cells, Rows, Cols, All } m_selKind = SelKind::Cells;
    bool m_keepSelKind = false;
    bool m_committing = false;
    bool m_handingWord = false;
};

// The cells behind a Spread: texts plus per-column and per-cell attributes.
class SpreadModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit SpreadModel(QObject *parent = nullptr);
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

    QString display(int c, int r) const;  // 0-based
    void notifyAll();

    struct Column {
        QString caption;
        Spread::CellType type;
        bool locked = false;
    };
    int rows = 0;
    std::vector<Column> cols;
    std::vector<QString> cells;            // row-major, 0-based
    std::vector<quint8> lockState;         // 0 column default, 1 locked, 2 unlocked
    QHash<quint64, Spread::CellType> cellTypes;
    QHash<quint64, QColor> back, fore, rightBorder, bottomBorder;
    QSet<quint64> bold;
    QHash<int, QString> rowCaptions;       // 0-based row
    bool quiet = false;                    // redraw off

    static quint64 key(int c, int r) { return (quint64(quint32(c)) << 32) | quint32(r); }
    QString &at(int c, int r) { return cells[size_t(r) * cols.size() + size_t(c)]; }
    const QString &at(int c, int r) const { return cells[size_t(r) * cols.size() + size_t(c)]; }
    bool locked(int c, int r) const;
    const Spread::CellType &typeOf(int c, int r) const;
    void resize(int newCols, int newRows);
    // Every text at once, as many rows as they fill (see Spread::setAllTexts).
    void replaceTexts(std::vector<QString> texts);
    void insertRowsAt(int r0, int count);   // 0-based
    void removeRowsAt(int r0, int count);
};
