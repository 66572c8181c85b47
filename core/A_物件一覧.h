#pragma once
#include "core/NumberedListReport.h"

class QWidget;
class Spread;

// The project-list report: the main list as the screen shows it, one line a
// project, 35 lines a page; the last page is filled with numbered empty lines.
class A_物件一覧 : public NumberedListReport {
public:
    // `list` is the main window's Spread_A; it is read while the report runs.
    explicit A_物件一覧(const Spread &list);

    // The main window's print command: the print-date question, then the
    // preview of the list.
    static void printList(QWidget *owner, const Spread &list);
};
