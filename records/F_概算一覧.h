#pragma once
#include <QDialog>

class QAction;
class QPushButton;
class Spread;

// The template list: every rough-estimate template, whichever template
// window wrote it. 全件表示 of a template window hides that window and shows
// the list modally; a template opened from the list goes into that window.
// However else the list closes (閉じる, 戻る, its close box), the window
// shows itself again as it was left, so no hidden window keeps its lock.
class F_概算一覧 : public QDialog {
public:
    // 全件表示 of the template window of `kind` (Gaisan_Kind: 1 rate, 2 unit price).
    static void showFor(int kind);

    explicit F_概算一覧(QWidget *parent = nullptr);

    // Fills the list from the database.
    void Display();
    // 開く on the active row, or a double click on a row: chooses the row's
    // template and closes the list; a caption or an empty row does nothing.
    void openRow(int row);
    // 概算削除: the active row's template, after the question.
    void deleteActive();
    // 印刷: the print-date question, then the report of the list.
    void printList();
    // The template chosen, empty while none is.
    QString chosen() const { return m_chosen; }

    Spread *Spread_A;
    QPushButton *Command1, *Command2, *Command3;   // 開く, 閉じる, 印刷
    QAction *menu_back, *G_delete, *Print_Itiran;

private:
    QString m_chosen;
};
