#pragma once
#include <QDialog>

class MainList;
class QLineEdit;
class QPushButton;
class Spread;

// Projects counted by use (rows) and client class (columns); a double click
// on a cell, or 表示 on the active cell, lists the projects behind it in
// the main list and closes the window.
class F_検索2 : public QDialog {
public:
    explicit F_検索2(MainList &main);
    static void open(MainList &main);   // 検　索２

    void Data_Display();                  // the headings
    void listCell(int col, int row);      // the projects behind a cell

    QLineEdit *t_title;
    Spread *Spread_A;
    QPushButton *Command1, *Command2;

    // The active cell kept between openings (0: none yet).
    static int Search2_Col, Search2_Row;

private:
    void fillCounts();
    void back();
    int totalCol() const;
    MainList &m_main;
};
