#pragma once
#include "platform/ReportPageView.h"

#include <QDialog>

class QAction;
class QComboBox;
class QLabel;
class QSpinBox;
class QToolBar;
class Report;

// The preview window of a report that has run: its pages at the report's
// zoom, each drawn when it comes into sight, with the viewer's own tools
// for paging and zooming. The program adds
// its tools with addTool and reacts to toolClick, which names the clicked
// tool by its caption. The window's objectName is the report's name.
class ReportPreview : public QDialog {
    Q_OBJECT
public:
    explicit ReportPreview(const Report &report, QWidget *parent = nullptr);

    // Appends a separator and a button captioned `caption`.
    QAction *addTool(const QString &caption);
    QAction *tool(const QString &caption) const;   // a tool added by addTool, or null
    QList<QAction *> addedTools() const { return m_added; }

    ReportPageView *view() const { return m_view; }
    // Shows the pages of the report's latest run at the report's zoom.
    void refresh();

signals:
    void toolClick(const QString &caption);

private:
    void setZoomPercent(int percent);
    void pageChanged();

    const Report &m_report;
    QToolBar *m_bar;
    ReportPageView *m_view;
    QSpinBox *m_pageBox;
    QLabel *m_pageCount;
    QComboBox *m_zoomBox;
    QList<QAction *> m_added;
};
