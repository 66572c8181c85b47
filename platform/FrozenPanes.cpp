/*
 * Keeps leading rows and columns of a sheet in view by laying extra table views around it in a
 * two-by-two grid. freezePanes() builds the panes from the sheet's current sizes and hidden
 * sections, then hides the frozen part in the sheet, moves the sheet into the lower right cell and
 * ties the scroll bars together. The panes share the sheet's model, so changed cell contents show
 * in both, but sizes are copied once and later changes to them are not followed.
 */
#include "platform/FrozenPanes.h"
#include "platform/Spread.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// A pane showing rows [r1, r2) and columns [c1, c2) of the sheet's cells
// (0-based; -1: to the end), with the sheet's sizes.
QTableView *pane(Spread *s, const QString &name, int r1, int r2, int c1, int c2) {
    auto *v = new QTableView;
    v->setObjectName(s->objectName() + name);
    // Model and delegate stay the sheet's: the view takes ownership of neither, so both must live
    // as long as the pane.
    v->setModel(s->model());
    v->setItemDelegate(s->itemDelegate());
    v->setFocusPolicy(Qt::NoFocus);
    v->setAttribute(Qt::WA_TransparentForMouseEvents);
    v->setSelectionMode(QAbstractItemView::NoSelection);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    v->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    v->setFrameShape(QFrame::NoFrame);
    v->setWordWrap(false);
    v->setShowGrid(s->showGrid());
    v->setFont(s->font());
    v->horizontalHeader()->hide();
    v->verticalHeader()->hide();
    v->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    v->verticalHeader()->setDefaultSectionSize(s->verticalHeader()->defaultSectionSize());
    // A minimum of zero lets the pane take over rows and columns smaller than a header would
    // otherwise allow.
    v->horizontalHeader()->setMinimumSectionSize(0);
    v->verticalHeader()->setMinimumSectionSize(0);
    const int rows = s->model()->rowCount(), cols = s->model()->columnCount();
    if (r2 < 0)
        r2 = rows;
    if (c2 < 0)
        c2 = cols;
    int w = 0, h = 0;
    for (int c = 0; c < cols; ++c) {
        // Columns outside the range are hidden rather than left out of the model, so column
        // numbers mean the same in pane and sheet. Columns hidden in the sheet stay hidden and add
        // nothing to the width.
        const bool shown = c >= c1 && c < c2 && !s->isColumnHidden(c);
        v->setColumnWidth(c, s->columnWidth(c));
        v->setColumnHidden(c, !shown);
        if (shown)
            w += s->columnWidth(c);
    }
    for (int r = 0; r < rows; ++r) {
        const bool shown = r >= r1 && r < r2 && !s->isRowHidden(r);
        v->setRowHeight(r, s->rowHeight(r));
        v->setRowHidden(r, !shown);
        if (shown)
            h += s->rowHeight(r);
    }
    // Only a pane that ends before the last column is fixed: two frozen columns of 60 pixels give
    // 120. One that runs to the end stays free to stretch and scroll, while an empty range is
    // pinned to zero.
    if (c2 < cols || c1 == c2)
        v->setFixedWidth(w);
    if (r2 < rows || r1 == r2)
        v->setFixedHeight(h);
    return v;
}

// A heading wider than its cell runs on into the empty cells to its right,
// as the grid lets a caption overflow.
void overflow(QTableView *v, int r1, int r2, int c1) {
    const QAbstractItemModel *m = v->model();
    const QFontMetrics fm(v->font());
    auto text = [m](int r, int c) { return m->index(r, c).data().toString(); };
    for (int r = r1; r < r2; ++r)
        for (int c = c1; c < m->columnCount(); ++c) {
            const QString t = text(r, c);
            if (t.isEmpty() || v->isColumnHidden(c))
                continue;
            // With columns of 50 pixels, a text of 110 needs 118, so the width grows 50, 100, 150
            // and the span becomes 3 if both neighbours are empty. A filled or hidden neighbour,
            // or the last column, stops the growth even when the text is still too wide.
            const int need = fm.horizontalAdvance(t) + 8;
            int width = v->columnWidth(c), span = 1;
            while (width < need && c + span < m->columnCount() && !v->isColumnHidden(c + span) && text(r, c + span).isEmpty())
                width += v->columnWidth(c + span++);
            if (span > 1)
                v->setSpan(r, c, 1, span);
        }
}

// A pane beside a scroll bar of the sheet ends where the sheet's view
// ends: the bar is always shown and the pane gets a gap of its size.
QWidget *withGap(QWidget *p, Qt::Orientation o, int gap) {
    auto *box = new QWidget;
    QBoxLayout *l = o == Qt::Horizontal ? static_cast<QBoxLayout *>(new QHBoxLayout(box)) : new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(p, 1);
    if (gap)
        l->addSpacing(gap);
    return box;
}

}  // namespace

QWidget *freezePanes(Spread *s, int rows, int cols) {
    auto *frame = new QFrame(s->parentWidget());
    frame->setObjectName(s->objectName() + QStringLiteral("_Frame"));
    frame->setFrameShape(QFrame::StyledPanel);
    auto *grid = new QGridLayout(frame);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    const int extent = s->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, s);
    QTableView *top = nullptr, *left = nullptr;
    if (rows > 0 && cols > 0)
        grid->addWidget(pane(s, QStringLiteral("_Corner"), 0, rows, 0, cols), 0, 0);
    if (rows > 0) {
        top = pane(s, QStringLiteral("_Top"), 0, rows, cols, -1);
        overflow(top, 0, rows, cols);
        // A bar shown only as needed would change the size of the sheet's view while the gap
        // beside the pane stays fixed, and the two would no longer line up. A sheet whose bar is
        // always off needs no gap.
        const bool bar = s->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
        if (bar)
            s->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        grid->addWidget(withGap(top, Qt::Horizontal, bar ? extent : 0), 0, 1);
    }
    if (cols > 0) {
        left = pane(s, QStringLiteral("_Left"), rows, -1, 0, cols);
        const bool bar = s->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
        if (bar)
            s->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        grid->addWidget(withGap(left, Qt::Vertical, bar ? extent : 0), 1, 0);
    }
    // Hiding comes after the panes are built, because pane() copies the sheet's hidden state; done
    // earlier, the frozen rows and columns would be missing from the panes as well.
    for (int r = 0; r < rows; ++r)
        s->setRowHidden(r, true);
    for (int c = 0; c < cols; ++c)
        s->setColumnHidden(c, true);
    // Must run before the sheet is added to the grid, which changes its parent. replaceWidget()
    // hands back the old layout item for the caller to delete; the sheet itself is not deleted.
    // Without a parent layout the caller places the returned frame.
    if (QLayout *l = s->parentWidget() ? s->parentWidget()->layout() : nullptr)
        delete l->replaceWidget(s, frame);
    s->setFrameShape(QFrame::NoFrame);
    grid->addWidget(s, 1, 1);
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(1, 1);
    // the panes follow the sheet: the same first column or row in view
    if (top)
        QObject::connect(s->horizontalScrollBar(), &QScrollBar::valueChanged, top->horizontalScrollBar(), &QScrollBar::setValue);
    // The link runs one way, from the sheet to the pane. The left pane follows vertical movement
    // only, the top pane horizontal only, and the corner never moves.
    if (left)
        QObject::connect(s->verticalScrollBar(), &QScrollBar::valueChanged, left->verticalScrollBar(), &QScrollBar::setValue);
    return frame;
}
