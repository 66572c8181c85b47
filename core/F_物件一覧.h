#pragma once
#include "core/MainList.h"

#include <QHash>
#include <QMainWindow>
#include <array>
#include <functional>
#include <initializer_list>

struct Command;
struct ProjectList;
class Spread;
class QAction;
class QLabel;
class QMenu;
class QPushButton;

// The main window: the project register and the hub of every command. It
// knows no other window: each registers its commands (core/Commands.h).
// (Windows named in Japanese carry no Q_OBJECT: moc cannot read such class
// names. They need none: they connect through member pointers and lambdas.)
class F_物件一覧 : public QMainWindow, public MainList {
public:
    // `user` is the user who logged in.
    explicit F_物件一覧(const QString &user, QWidget *parent = nullptr);

    void Data_Display();
    void allDisplay();                // 全件表示
    void captionClicked(int col);     // sort by a caption click
    void checkClear();                // ﾁｪｯｸｸﾘｱ
    void blockSelected(int col, int row, int col2, int row2);
    void enableKanriItems();
    void closeWindow() { close(); }   // 終了
    void printList();                 // 一覧印刷
    void haitaClear();                // 物件排他情報ｸﾘｱ (right checked by the runner)
    void kanriDelete();               // 物件管理 › 削除 (right and lock by the runner)

    // MainList
    QWidget *window() override { return this; }
    int currentRow() const override;
    QString currentKojiNo() const override;
    QString currentKojiMeisyo() const override;
    QStringList comparedKojiNos(int *excluded) const override;
    void refresh() override;
    void projectChanged(const QString &kojiNo, const QString &was = QString()) override;
    void showRows(const std::vector<QStringList> &rows) override;

    Spread *Spread_A;
    QAction *action(const QString &name) const { return m_actions.value(name); }
    QMenu *menu(const QString &name) const { return m_menus.value(name); }
    QPushButton *button(const QString &name) const { return m_buttons.value(name); }
    QLabel *panel(int i) const { return m_panels[size_t(i - 1)]; }
    bool loaded() const { return m_loaded; }

protected:
    void closeEvent(QCloseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void buildMenus();
    void buildButtons(QWidget *host);
    void wireCommands();
    void wireCommand(const Command &c);
    void writeListRow(int row, const QStringList &cols);
    // rows 1..n holding a project
    int projectRows() const;
    // What the list shows once `list` fills it.
    void filled(const ProjectList &list);
    void applyRights();
    // projectChanged on a list that shows what a fill shows: false when the
    // rows cannot be placed as a fill would place them (the list is then
    // to be filled).
    bool changeRowsInPlace(const QString &key, const QString &old, const QString &follow, int activeCol);
    // The row of a project, 0 when it is not listed.
    int rowOf(const QString &kojiNo) const;

    QHash<QString, QAction *> m_actions;
    QHash<QString, QMenu *> m_menus;
    QHash<QString, QPushButton *> m_buttons;
    std::array<QLabel *, 6> m_panels{};
    std::array<quint8, 13> m_sortDir{};   // per column: 0 never, 1 ascending, 2 descending
    // What the list shows: rows 1..m_projects as a fill reads them, in its
    // order, and one blank row below (a sort or a search shows otherwise);
    // their numbers ascending as texts compare (the engine's order mostly
    // is); a 除外 box the user may have ticked since.
    bool m_filled = false;
    bool m_textOrder = false;
    bool m_ticked = false;
    int m_projects = 0;
    int m_lastSortCol = 0;
    bool m_lastSortAsc = true;
    bool m_loaded = false;
    bool m_closing = false;
};

// "gggee年mm月dd日" for a date.
QString eraDateText(const QDate &d);
