/*
 * Stacks a report's pages in one vertical strip and paints those that meet the exposed part of the
 * viewport. The geometry comes from pageSize at the current zoom, and the scroll bar ranges are
 * worked out from it, so a new zoom, run or viewport size has to pass through updateScrollBars
 * before a position is set. Scrolling by hand lets updateCurrentPage pick the current page by
 * visible area; moves made in code set m_moving to silence that and choose the page themselves.
 * Drawn pages wait in m_images, which paintEvent trims once it has painted.
 */
#include "platform/ReportPageView.h"
#include "platform/Report.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QtMath>

namespace {
// pages drawn and kept ready: enough for the pages in sight and the ones
// just left, within a bound a large zoom does not blow up
constexpr int KeptPages = 8;
constexpr qint64 KeptBytes = 64 << 20;
}  // namespace

ReportPageView::ReportPageView(const Report &report, QWidget *parent) : QAbstractScrollArea(parent), m_report(report) {
    setFrameShape(QFrame::NoFrame);
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(false);
    // Qt no longer clears the viewport before painting, so paintEvent has to fill the whole
    // exposed rectangle itself.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    updateScrollBars();
}

int ReportPageView::pageCount() const { return m_report.pageCount(); }

QSize ReportPageView::pageSize() const {
    const QSize paper = Report::paperSize();
    // Pixels per twip: 96 dpi at zoom 1 gives 1/15, so a paper 16800 twips wide becomes 1120
    // pixels. The floor of 1 below keeps later divisions by the page height valid.
    const double px = logicalDpiX() / double(TwipsPerInch) * m_zoom;
    return QSize(qMax(1, qRound(paper.width() * px)), qMax(1, qRound(paper.height() * px)));
}

// Measured from the top of the strip, not the viewport. With pages 800 pixels high, page 1 starts
// at 10 and page 2 at 820.
int ReportPageView::pageTop(int page) const { return PageGap + (page - 1) * (pageSize().height() + PageGap); }

QRect ReportPageView::pageRect(int page) const {
    const QSize s = pageSize();
    const int contentWidth = s.width() + 2 * PageGap;
    // A page that fits with its gaps is centred; a wider one follows the horizontal scroll bar.
    const int x = contentWidth <= viewport()->width() ? (viewport()->width() - s.width()) / 2
                                                      : PageGap - horizontalScrollBar()->value();
    return QRect(QPoint(x, pageTop(page) - verticalScrollBar()->value()), s);
}

void ReportPageView::updateScrollBars() {
    const QSize s = pageSize(), view = viewport()->size();
    const int n = pageCount();
    const int width = s.width() + 2 * PageGap;
    const int height = n * s.height() + (n + 1) * PageGap;
    horizontalScrollBar()->setRange(0, qMax(0, width - view.width()));
    horizontalScrollBar()->setPageStep(view.width());
    horizontalScrollBar()->setSingleStep(qMax(20, s.width() / 20));
    verticalScrollBar()->setRange(0, qMax(0, height - view.height()));
    verticalScrollBar()->setPageStep(view.height());
    verticalScrollBar()->setSingleStep(qMax(20, s.height() / 20));
}

void ReportPageView::updateCurrentPage() {
    const int n = pageCount();
    if (n < 1 || m_moving)
        return;
    const QRect view = viewport()->rect();
    const int step = pageSize().height() + PageGap;
    // The inverse of pageTop: at scroll value 1700 with a step of 810, 1690 / 810 + 1 gives page
    // 3, whose top is at 1630. Pages above it need no look.
    const int first = qBound(1, (verticalScrollBar()->value() - PageGap) / step + 1, n);
    int best = m_current, bestArea = 0;
    for (int p = first; p <= n; ++p) {
        const QRect r = pageRect(p);
        if (r.top() >= view.bottom())
            break;
        const QRect o = r & view;
        const int area = o.isEmpty() ? 0 : o.width() * o.height();
        // Strictly greater, so of two equal areas the upper page wins; with nothing visible the
        // current page stays.
        if (area > bestArea)
            best = p, bestArea = area;
    }
    if (best != m_current) {
        m_current = best;
        emit previewChanged();
    }
}

void ReportPageView::setCurrentPage(int page) {
    if (page < 1 || page > pageCount())
        return;
    // setValue reaches updateCurrentPage through scrollContentsBy before it returns, and near the
    // end of the strip that would choose a page by area instead of the one asked for.
    m_moving = true;
    verticalScrollBar()->setValue(pageTop(page) - PageGap);
    m_moving = false;
    // the last pages cannot be scrolled to the top: the page moved to is the current one all the same
    if (m_current != page) {
        m_current = page;
        emit previewChanged();
    }
}

void ReportPageView::setZoomFactor(qreal zoom) {
    if (zoom <= 0 || qFuzzyCompare(zoom, m_zoom))
        return;
    // the current page keeps its place in the view
    const int page = m_current;
    const QSize before = pageSize();
    // Kept as a share of the page height: halfway down an 800 pixel page is 0.5, which becomes 400
    // pixels at 800 and 800 at 1600.
    const double down = double(verticalScrollBar()->value() - pageTop(page)) / before.height();
    const double across = horizontalScrollBar()->maximum() > 0
                              ? double(horizontalScrollBar()->value() + viewport()->width() / 2) / (before.width() + 2 * PageGap)
                              : 0.5;
    m_zoom = zoom;
    dropImages();
    m_moving = true;
    // The ranges must be renewed before the values are set, since a scroll bar clamps a value to
    // its present range.
    updateScrollBars();
    const QSize after = pageSize();
    verticalScrollBar()->setValue(pageTop(page) + qRound(down * after.height()));
    horizontalScrollBar()->setValue(qRound(across * (after.width() + 2 * PageGap)) - viewport()->width() / 2);
    m_moving = false;
    m_current = qBound(1, page, qMax(1, pageCount()));
    viewport()->update();
    emit previewChanged();
}

void ReportPageView::updatePreview() {
    dropImages();
    m_drawn = 0;
    m_moving = true;
    updateScrollBars();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    m_moving = false;
    m_current = 1;
    viewport()->update();
    emit previewChanged();
}

// The reference points into m_images, so use it before the next call or trim can remove the image.
const QImage &ReportPageView::pageImage(int page) {
    const qreal dpr = devicePixelRatioF();
    const QSize s = pageSize();
    for (auto it = m_images.begin(); it != m_images.end(); ++it)
        if (it->first == page) {
            // A changed device pixel ratio also makes an image stale. At 1.5 a page 1123 wide is
            // stored 1685 pixels wide, and 1685 / 1.5 rounds back to 1123.
            if (it->second.devicePixelRatio() == dpr && it->second.deviceIndependentSize().toSize() == s) {
                // the newest again, so the pages in sight are the last to go
                auto kept = std::move(*it);
                m_images.erase(it);
                m_images.push_back(std::move(kept));
                return m_images.back().second;
            }
            m_images.erase(it);
            break;
        }
    QImage img(QSize(qCeil(s.width() * dpr), qCeil(s.height() * dpr)), QImage::Format_RGB32);
    img.setDevicePixelRatio(dpr);
    img.fill(Qt::white);
    {
        // The painter must end before the image is moved into the list.
        QPainter p(&img);
        m_report.drawPage(p, page, s.width() / double(Report::paperSize().width()));
    }
    ++m_drawn;
    m_images.emplace_back(page, std::move(img));
    return m_images.back().second;
}

void ReportPageView::paintEvent(QPaintEvent *e) {
    QPainter p(viewport());
    p.fillRect(e->rect(), palette().brush(QPalette::Dark));
    const int n = pageCount();
    if (n < 1)
        return;
    const int step = pageSize().height() + PageGap;
    const int first = qBound(1, (verticalScrollBar()->value() - PageGap) / step + 1, n);
    int inSight = 0;
    for (int page = first; page <= n; ++page) {
        const QRect r = pageRect(page);
        if (r.top() >= viewport()->height())
            break;
        if (!r.intersects(e->rect()) && !r.translated(3, 3).intersects(e->rect()))
            continue;
        ++inSight;
        p.fillRect(r.translated(3, 3), palette().color(QPalette::Shadow));
        p.drawImage(r.topLeft(), pageImage(page));
    }
    // the pages drawn longest ago go first; the ones in sight stay
    const qint64 bytes = qMax<qint64>(1, m_images.empty() ? 1 : m_images.back().second.sizeInBytes());
    // The newest image stands for the size of all. At 28,160,000 bytes a page two fit the
    // 67,108,864 allowed, yet three painted in this event are all kept.
    const size_t keep = size_t(qMax<qint64>(inSight, qMin<qint64>(KeptPages, KeptBytes / bytes)));
    while (m_images.size() > keep)
        m_images.pop_front();
}

void ReportPageView::resizeEvent(QResizeEvent *e) {
    QAbstractScrollArea::resizeEvent(e);
    updateScrollBars();
    updateCurrentPage();
}

// The offsets are not needed, because pageRect reads the scroll bars afresh at each paint.
void ReportPageView::scrollContentsBy(int, int) {
    viewport()->update();
    updateCurrentPage();
}
