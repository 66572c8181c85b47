#pragma once
#include "compare/M_比較表表示.h"

#include <QMainWindow>
#include <array>

class MainList;
class QBoxLayout;
class QPushButton;
class Spread;

// The three comparison windows (F_RC数量比較, F_躯体数量比較, F_見積金額比較):
// modeless, filled once when opened, they open the compared projects'
// record sheets and return to the main list.
class F_比較表 : public QMainWindow {
public:
    // The main window's comparison command of `kind` (1 to 3): fills the
    // comparison from the list, shows the window and hides the list. A fill
    // error is shown and the list stays.
    static void open(MainList &list, int kind);
    // The open comparison window of `kind`, or nullptr.
    static F_比較表 *current(int kind);

    F_比較表(int kind, Comparison c);
    ~F_比較表() override;
    const Comparison &comparison() const { return m_c; }
    Spread *sheetA() const { return m_a; }
    Spread *sheetB() const { return m_b; }
    // The record-sheet commands: the active project's sheet `name`.
    void openRecord(const QString &name);
    // 印刷: the print-date question, then the comparison's report.
    void print();
    // 戻る: the active project into Last_KojiNO (kinds 2, 3), then close.
    void back();

protected:
    void closeEvent(QCloseEvent *e) override;
    // A right click on the tool bar offers no menu to hide it (and its 戻る).
    QMenu *createPopupMenu() override { return nullptr; }

private:
    // The window built part by part: the title row, the sheets (returns the
    // structure sheet's frozen frame, kind 2), the amount sheets scrolling
    // together (kind 3), the buttons, the menus and tool bar over them, the
    // height.
    void buildTitle(QWidget *central, QBoxLayout *v);
    QWidget *buildSheets(QWidget *central, QBoxLayout *v);
    void linkAmountSheets();
    using Buttons = std::array<QPushButton *, 9>;
    Buttons buildButtons(QWidget *central, QBoxLayout *v);
    void buildMenus(const Buttons &made);
    void fitHeight(QWidget *structureFrame);
    void show(Spread *s, const CmpSheet &m);
    // Column widths: the layout's, widened so no figure is cut.
    void sizeColumns();
    // The blue and silver rules between projects and their columns.
    void rules();
    // Whether a cell's text must show whole (a name may be cut).
    bool whole(const Spread *s, int row, int col) const;
    // The width that shows every such text of a column whole.
    int fit(const Spread *s, int col) const;
    // The active project's number and name; empty when none.
    bool activeProject(QString *no, QString *name) const;

    int m_kind;
    Comparison m_c;
    int m_bLeft = 0;   // the amount sheet's first column in view (scroll value)
    Spread *m_a = nullptr, *m_b = nullptr;
};
