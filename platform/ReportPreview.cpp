/*
 * Puts a toolbar above a page view and keeps the two in step. The tools act on the view, whose
 * previewChanged signal leads back to pageChanged, which writes the page number and count into the
 * toolbar. Zoom requests pass through setZoomPercent, which also sets the zoom box. Buttons added
 * by the program only emit toolClick.
 */
#include "platform/ReportPreview.h"
#include "platform/Report.h"
#include "platform/ReportPageView.h"
#include "platform/WindowFrame.h"

#include <QComboBox>
#include <QScreen>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

ReportPreview::ReportPreview(const Report &report, QWidget *parent)
    : QDialog(parent), m_report(report) {
    setObjectName(report.name());
    setWindowTitle(report.caption());
    setWindowFrame(this, {.minButton = true, .maxButton = true});
    setModal(true);

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    m_bar = new QToolBar(this);
    m_bar->setObjectName(QStringLiteral("Toolbar"));
    m_bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    v->addWidget(m_bar);
    m_view = new ReportPageView(m_report, this);
    m_view->setObjectName(QStringLiteral("Viewer"));
    v->addWidget(m_view, 1);

    // the viewer's own tools: paging and zoom
    auto addNav = [this](const char *name, const QString &tip, QStyle::StandardPixmap icon, auto go) {
        QAction *a = m_bar->addAction(style()->standardIcon(icon), tip);
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(tip);
        connect(a, &QAction::triggered, this, go);
    };
    addNav("firstPage", QStringLiteral("先頭ページ"), QStyle::SP_MediaSkipBackward, [this] { m_view->setCurrentPage(1); });
    // On page 1 this asks for page 0, which the view ignores, so the paging buttons need no range
    // checks.
    addNav("previousPage", QStringLiteral("前ページ"), QStyle::SP_MediaSeekBackward,
           [this] { m_view->setCurrentPage(m_view->currentPage() - 1); });
    m_pageBox = new QSpinBox(m_bar);
    m_pageBox->setObjectName(QStringLiteral("pageBox"));
    m_pageBox->setMinimum(1);
    m_bar->addWidget(m_pageBox);
    m_pageCount = new QLabel(m_bar);
    m_pageCount->setObjectName(QStringLiteral("pageCount"));
    m_bar->addWidget(m_pageCount);
    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int n) {
        // pageChanged also sets this box while the user scrolls; without the test, each new
        // current page would jump to the top of the view.
        if (n != m_view->currentPage())
            m_view->setCurrentPage(n);
    });
    addNav("nextPage", QStringLiteral("次ページ"), QStyle::SP_MediaSeekForward,
           [this] { m_view->setCurrentPage(m_view->currentPage() + 1); });
    addNav("lastPage", QStringLiteral("最終ページ"), QStyle::SP_MediaSkipForward,
           [this] { m_view->setCurrentPage(m_view->pageCount()); });
    m_bar->addSeparator();
    // Rounded because 0.29 * 100 comes out just under 29 and would be cut to 28.
    addNav("zoomOut", QStringLiteral("縮小"), QStyle::SP_ArrowDown, [this] { setZoomPercent(qRound(m_view->zoomFactor() * 100) - 10); });
    m_zoomBox = new QComboBox(m_bar);
    m_zoomBox->setObjectName(QStringLiteral("zoomBox"));
    m_zoomBox->setEditable(true);
    for (int z : {25, 50, 75, 85, 100, 125, 150, 200, 300})
        m_zoomBox->addItem(QStringLiteral("%1%").arg(z));
    m_bar->addWidget(m_zoomBox);
    connect(m_zoomBox, &QComboBox::textActivated, this, [this](const QString &t) {
        bool ok = false;
        // Both "85%" and "85" give 85; text that is no whole number leaves the zoom alone.
        const int z = QString(t).remove(QLatin1Char('%')).trimmed().toInt(&ok);
        if (ok)
            setZoomPercent(z);
    });
    addNav("zoomIn", QStringLiteral("拡大"), QStyle::SP_ArrowUp, [this] { setZoomPercent(qRound(m_view->zoomFactor() * 100) + 10); });
    connect(m_view, &ReportPageView::previewChanged, this, &ReportPreview::pageChanged);

    // shown maximised; restored, it still fits the screen (less its frame)
    const QSize fits = screen()->availableSize() - QSize(16, 40);
    resize(QSize(1200, 860).boundedTo(fits));
    refresh();
}

QAction *ReportPreview::addTool(const QString &caption) {
    m_bar->addSeparator();
    QAction *a = m_bar->addAction(caption);
    // Only the object name is trimmed; toolClick and tool use the caption exactly as given, blanks
    // included.
    a->setObjectName(caption.trimmed());
    connect(a, &QAction::triggered, this, [this, caption] { emit toolClick(caption); });
    m_added << a;
    return a;
}

QAction *ReportPreview::tool(const QString &caption) const {
    for (QAction *a : m_added)
        if (a->text() == caption)
            return a;
    return nullptr;
}

void ReportPreview::refresh() {
    m_view->updatePreview();
    setZoomPercent(m_report.zoom());
    // Needed although updatePreview already went to page 1: if the page box showed 10 and the new
    // run has 3 pages, the lower maximum pushes the box to 3 and the view follows it there.
    m_view->setCurrentPage(1);
    pageChanged();
}

void ReportPreview::setZoomPercent(int percent) {
    // Zooming out from 10 asks for 0 and stays at 10. The box is filled with the clamped number,
    // so typing 999 shows 400%.
    percent = qBound(10, percent, 400);
    m_view->setZoomFactor(percent / 100.0);
    m_zoomBox->setEditText(QStringLiteral("%1%").arg(percent));
}

void ReportPreview::pageChanged() {
    const int n = qMax(1, m_report.pageCount());
    // The maximum goes first, since setValue would clamp a higher page to the old one. An empty
    // report counts as one page here, which keeps the range valid.
    m_pageBox->setMaximum(n);
    m_pageBox->setValue(qBound(1, m_view->currentPage(), n));
    m_pageCount->setText(QStringLiteral(" / %1 ").arg(n));
}
