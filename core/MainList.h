#pragma once
#include <QString>
#include <QStringList>
#include <vector>

class QWidget;

// What windows and the record sheets need of the project list: the project
// picked, a refresh, and rows to show. The main window implements it;
// nothing else includes the main window's class.
class MainList {
public:
    // Parent of the windows a command opens.
    virtual QWidget *window() = 0;
    // The active row (0 when none) and its project; "" when the row is empty.
    virtual int currentRow() const = 0;
    virtual QString currentKojiNo() const = 0;
    virtual QString currentKojiMeisyo() const = 0;
    // The projects a comparison takes, in list order: the numbers of the
    // rows whose 除外 box is clear, up to the first row without a number;
    // `excluded` gets the number of ticked rows. Read before any sort, so a
    // tick always leaves out its own project.
    virtual QStringList comparedKojiNos(int *excluded) const = 0;
    // Reads every project again (Data_Display). Throws QrtError.
    virtual void refresh() = 0;
    // The project numbered `kojiNo` was written (made, copied, loaded,
    // imported, changed on its sheets, or renumbered from `was`): the list
    // becomes what reading every project again makes of it (every project
    // in number order, no 除外 tick). When it shows that already, but for
    // these numbers, only their rows change; else (a search or a sort is
    // shown) every project is read again. The active row stays with its
    // project (a renumbered one's goes to its new number). Throws QrtError.
    virtual void projectChanged(const QString &kojiNo, const QString &was = QString()) = 0;
    // The same on the list on screen, if any; a failure is shown.
    static void showProjectChanged(const QString &kojiNo, const QString &was = QString());
    // Shows these rows (the list's columns from 工事NO on) from row 1: the
    // list is cleared first, its length follows the rows, and (2, 1)
    // becomes active.
    virtual void showRows(const std::vector<QStringList> &rows) = 0;

    // The list on screen, or nullptr.
    static MainList *current();

protected:
    MainList();
    virtual ~MainList();
    MainList(const MainList &) = delete;
    MainList &operator=(const MainList &) = delete;
};

// A logout or a shutdown (SIGTERM, SIGHUP) ends the program as 終了 does:
// the main window closes, releasing the user's locks, every other window
// goes with it and the program quits. Installed once by the program.
void quitOnTerminationSignals();
