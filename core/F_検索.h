#pragma once
#include <QDialog>
#include <QStringList>
#include <initializer_list>
#include <vector>

class MainList;
class NumberBox;
class QAction;
class QComboBox;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class TextBox;
class DateBox;

// The project search: eighteen conditions on the overview; 表示 writes the
// projects found into the main list. The window stays loaded, hidden,
// between searches and offers the last conditions again; its close box
// unloads it.
class F_検索 : public QDialog {
public:
    explicit F_検索(MainList &main);

    // 検　索１: shows the window modally (loading it the first time).
    static void open(MainList &main);
    // The loaded window, if any.
    static F_検索 *loadedWindow();

    void search();    // 表示
    void clear();     // クリア

    QLineEdit *t_title;
    TextBox *T_001[2], *T_002, *T_017;
    QComboBox *T_003, *T_004, *T_005, *T_006, *T_018, *T_007, *T_008, *T_013, *T_014, *T_015;
    NumberBox *T_009[4], *T_010[2], *T_011[2], *T_012[2];
    DateBox *T_016[2];
    QPushButton *Command1, *Command2, *Command3;

protected:
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    struct Grid;
    struct ComboRow {
        QComboBox **box;
        const char *name, *caption;
    };
    void buildTextConditions(Grid &g);     // 1 to 10
    void buildFigureConditions(Grid &g);   // 11 to 18
    void addCombos(Grid &g, std::initializer_list<ComboRow> rows);
    void buildButtons(QVBoxLayout *v, QAction *back);
    void buildEnterWalk();
    void fillCombos();
    MainList &m_main;
    bool m_unload = false;
    std::vector<QWidget *> m_chain;   // the Enter walk
};
