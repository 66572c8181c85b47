#pragma once
#include "platform/Report.h"

#include <memory>

class ReportPreview;

// A report printed the program's way: its owner has asked the print-date
// question (F_日付選択); Display runs the report and shows it in the
// preview, whose " 印  刷 " asks for the page range (F_ページ選択) and prints
// that range without the printer dialog, and whose " ｷｬﾝｾﾙ " closes it.
class PrintReport : public Report {
public:
    explicit PrintReport(const QString &name);
    ~PrintReport() override;

    static const QString PrintTool;    // " 印  刷 "
    static const QString CancelTool;   // " ｷｬﾝｾﾙ "

    // Runs the report and shows its preview modally; returns when it closes.
    // Throws QrtError when the report cannot run.
    void Display();
    virtual void ActiveReport_ToolbarClick(const QString &caption);
    // Prints PageFrom..PageTo, or nothing (resetting PageAll) when the
    // page-range dialog was not closed with ＯＫ.
    void Print_Pages();

    ReportPreview *viewer() const { return m_viewer.get(); }

    // The header's date: today as "yyyy. m. d" when PrintDateFlag, else "".
    static QString printDateText();
    // The print-date question (F_日付選択) over `owner`; true when answered
    // with ＯＫ. Windows of other folders ask it here, not through the dialog.
    static bool askPrintDate(QWidget *owner);
    // An owner window's print command: the print-date question, then
    // Display; a report that cannot run is shown as an error.
    void askDateAndDisplay(QWidget *owner);

protected:
    // The overview report prints all its pages without asking and closes.
    bool m_askPageRange = true;
    bool m_closeAfterPrint = false;

private:
    std::unique_ptr<ReportPreview> m_viewer;
};

// A list cell's number text in a report pattern ("#,0.00", "#,0"); a text
// that is not a number prints as it is, an empty one empty.
QString reportNumber(const QString &text, const QString &pattern);
