#pragma once
#include <QAbstractScrollArea>
#include <QImage>
#include <deque>
#include <utility>

class Report;

// The pages of a report one under the other, each drawn when it comes into
// sight: a list of a thousand pages shows its first at once. The last few
// pages drawn are kept, so scrolling within them draws nothing again. Zoom
// 1 shows the paper at its own size on the screen.
class ReportPageView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit ReportPageView(const Report &report, QWidget *parent = nullptr);

    int pageCount() const;
    // The page that fills most of the view (the upper of two that fill it
    // alike), or the one last moved to.
    int currentPage() const { return m_current; }
    // Scrolls the page's top into view; a page outside the report is ignored.
    void setCurrentPage(int page);
    qreal zoomFactor() const { return m_zoom; }
    void setZoomFactor(qreal zoom);
    // Takes the pages of the report's latest run: the drawn ones are
    // dropped and the view goes back to the first page.
    void updatePreview();

    // The page's place in the viewport; pages are `PageGap` pixels apart.
    QRect pageRect(int page) const;
    static constexpr int PageGap = 10;
    // Pages drawn since the last updatePreview, the same page again counted
    // each time.
    int pagesDrawn() const { return m_drawn; }

signals:
    // The current page, the page count or the zoom changed.
    void previewChanged();

protected:
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    QSize pageSize() const;   // pixels at the zoom
    int pageTop(int page) const;
    void updateScrollBars();
    void updateCurrentPage();
    const QImage &pageImage(int page);
    void dropImages() { m_images.clear(); }

    const Report &m_report;
    qreal m_zoom = 1;
    int m_current = 1;
    int m_drawn = 0;
    bool m_moving = false;   // the view is being moved to a page of its own choosing
    // the pages drawn last, newest at the back
    std::deque<std::pair<int, QImage>> m_images;
};
