/*
 * Runs a report, shows it in a preview it keeps for later displays, and answers the two tools
 * added there. The page range travels through the shared AppState: the toolbar handler presets it,
 * the page dialog may change it, and Print_Pages reads it. The print date depends on a flag there
 * too, so the date question comes before the run that makes the headers.
 */
#include "core/PrintReport.h"
#include "core/F_日付選択.h"
#include "core/AppState.h"
#include "core/F_ページ選択.h"
#include "core/M_A002.h"
#include "platform/Currency.h"
#include "platform/Modal.h"
#include "platform/MsgBox.h"
#include "platform/QrtError.h"
#include "platform/ReportPreview.h"

#include <QDate>

const QString PrintReport::PrintTool = QStringLiteral(" 印  刷 ");
const QString PrintReport::CancelTool = QStringLiteral(" ｷｬﾝｾﾙ ");

PrintReport::PrintReport(const QString &name) : Report(name) {}
PrintReport::~PrintReport() = default;

void PrintReport::Display() {
    // The run comes first, so that a new viewer or a refreshed one shows the pages just made.
    run();
    if (!m_viewer) {
        // no parent: the report owns its viewer
        m_viewer = std::make_unique<ReportPreview>(*this);
        QObject::connect(m_viewer.get(), &ReportPreview::toolClick, m_viewer.get(),
                         [this](const QString &caption) { ActiveReport_ToolbarClick(caption); });
    } else {
        m_viewer->refresh();
    }
    // the program's two tools, once per report object
    if (!m_viewer->tool(PrintTool)) {
        m_viewer->addTool(PrintTool);
        m_viewer->addTool(CancelTool);
    }
    m_viewer->setWindowState(m_viewer->windowState() | Qt::WindowMaximized);
    Modal::exec(*m_viewer);
}

void PrintReport::ActiveReport_ToolbarClick(const QString &caption) {
    if (caption == CancelTool) {
        if (m_viewer)
            m_viewer->reject();
        return;
    }
    if (caption != PrintTool)
        return;
    AppState &g = G();
    // These presets stand when no range is asked: a report of 12 pages then prints 1 to 12.
    g.PageAll = false;
    g.PageFrom = 1;
    g.PageTo = pageCount();
    if (m_askPageRange) {
        F_ページ選択 dlg(m_viewer.get());
        dlg.Display();
    }
    try {
        Print_Pages();
    } catch (const QrtError &e) {
        MsgBox::error(e, false);
    }
    // This is reached after a failed print too, once the error has been shown.
    if (m_closeAfterPrint && m_viewer)
        m_viewer->reject();
}

void PrintReport::Print_Pages() {
    AppState &g = G();
    if (g.PageAll) {
        g.PageAll = false;
        return;
    }
    print(int(g.PageFrom), int(g.PageTo));
}

QString PrintReport::printDateText() {
    // Single M and d give no leading zero, so March 5th ends in "3. 5".
    return G().PrintDateFlag ? QDate::currentDate().toString(QStringLiteral("yyyy. M. d")) : QString();
}

QString reportNumber(const QString &text, const QString &pattern) {
    double n = 0;
    // A blank or non-numeric cell returns before the conversion, so it never prints as a zero.
    if (text.trimmed().isEmpty() || !isVNumeric(text, &n))
        return text;
    try {
        return Format_Right(Currency::fromDouble(n), pattern).trimmed();
    } catch (const QrtError &) {
        return text;   // beyond the fixed-point range: as it stands
    }
}

bool PrintReport::askPrintDate(QWidget *owner) { return F_日付選択::ask(owner); }

void PrintReport::askDateAndDisplay(QWidget *owner) {
    if (!askPrintDate(owner))
        return;
    try {
        Display();
    } catch (const QrtError &e) {
        MsgBox::error(e);
    }
}
