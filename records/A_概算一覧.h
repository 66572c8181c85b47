#pragma once
#include "core/NumberedListReport.h"

class QWidget;
class Spread;

// The template-list report: the template list as the screen shows it, one
// line a template, 35 lines a page; the last page is filled with numbered
// empty lines.
class A_概算一覧 : public NumberedListReport {
public:
    // `list` is the template list's Spread_A; it is read while the report runs.
    explicit A_概算一覧(const Spread &list);

    // The list's print command: the print-date question, then the preview.
    static void printList(QWidget *owner, const Spread &list);
};
