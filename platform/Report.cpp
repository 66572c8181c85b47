#include "platform/Report.h"
#include "platform/WaitCursor.h"
#include "platform/QrtError.h"

#include <QFontMetricsF>
#include <QCursor>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QTextBoundaryFinder>

namespace {

// A run that never ends (a detail that always asks for more) stops here.
constexpr int MaxPages = 10000;
// kept between a text and the sides of its cell, so figures stay off the
// rules; two lines keep off the rules above and below, by less where the
// cell is otherwise too low for them
constexpr int TextInset = 50, TextInsetV = 15, LeastInsetV = 5;   // twips
// the smallest text still read without effort on paper
constexpr int MinPixels = 6 * TwipsPerInch / 72;

double advance(const QFont &f, const QString &text) { return QFontMetricsF(f).horizontalAdvance(text); }

QFont sized(QFont f, int px) {
    f.setPixelSize(qMax(1, px));
    return f;
}

// Where a text may go on to a second line: between ideographs, at blanks;
// never inside a number or a Latin word.
QList<int> breaks(const QString &text) {
    QList<int> out;
    QTextBoundaryFinder f(QTextBoundaryFinder::Line, text);
    for (qsizetype at = f.toNextBoundary(); at > 0 && at < text.size(); at = f.toNextBoundary())
        out << int(at);
    return out;
}

// The two lines of a text broken at `at`, blanks at the break dropped (an
// indent at the start stays).
QStringList splitAt(const QString &text, int at) {
    int end = at, start = at;
    while (end > 0 && text[end - 1].isSpace())
        --end;
    while (start < text.size() && text[start].isSpace())
        ++start;
    return {text.left(end), text.mid(start)};
}

double widest(const QFont &f, const QStringList &lines) {
    double w = 0;
    for (const QString &l : lines)
        w = qMax(w, advance(f, l));
    return w;
}

// The break that makes the longer of the two lines shortest.
int balancedBreak(const QFont &f, const QString &text, const QList<int> &at) {
    int best = -1;
    double bestW = 0;
    for (int b : at) {
        const double w = widest(f, splitAt(text, b));
        if (best < 0 || w < bestW)
            best = b, bestW = w;
    }
    return best;
}

// The first line as full as the width allows, the rest on the second.
int greedyBreak(const QFont &f, double stretch, double width, const QString &text, const QList<int> &at) {
    int best = at.first();
    for (int b : at)
        if (advance(f, splitAt(text, b)[0]) * stretch <= width)
            best = b;
    return best;
}

}  // namespace

// A text too wide for its box is printed whole: smaller on one line, or on
// two lines when that keeps it larger; below the smallest readable size it
// keeps that size and is printed narrower instead.
ReportTextFit fitReportText(const ReportFont &font, const QString &text, const QSizeF &box) {
    const QFont own = reportQFont(font);
    ReportTextFit fit{own, 1.0, {text}};
    const double W = box.width() - 2 * TextInset, w1 = advance(own, text);
    if (w1 <= W || W <= 0)
        return fit;
    const int P = own.pixelSize(), floor = qMin(P, MinPixels);

    // one line: the size at which it fits
    const double s1 = P * W / w1;
    // two lines: as large as the box's height and width allow
    const QList<int> at = breaks(text);
    double s2 = 0, roomy = 0, w2 = 0;
    if (!at.isEmpty()) {
        w2 = widest(own, splitAt(text, balancedBreak(own, text, at)));
        // two lines a font size apart
        roomy = qMin(double(P), (box.height() - 2 * TextInsetV) / 2);
        if (roomy < floor && (box.height() - 2 * LeastInsetV) / 2 >= floor)
            roomy = floor;
        s2 = qMin(roomy, P * W / w2);
    }

    int px;
    double stretch = 1;
    bool twoLines = false;
    if (s1 >= floor && s1 * 1.15 >= s2) {
        // a line a little smaller reads better than two
        px = int(s1);
    } else if (s2 >= floor) {
        twoLines = true;
        px = int(s2);
    } else {
        // condensed: one line at the smallest size, or two lines as large as the box allows
        const double one = s1 / floor, two = roomy >= floor ? P * W / w2 / int(roomy) : 0;
        twoLines = two > one * 1.15;
        px = twoLines ? int(roomy) : floor;
        stretch = twoLines ? two : one;
    }
    fit.font = sized(own, px);
    if (twoLines)
        fit.lines = splitAt(text, greedyBreak(fit.font, stretch, W, text, at));
    else
        // a pixel smaller where rounding left the line too wide
        while (stretch >= 1 && px > floor && advance(fit.font, text) > W)
            fit.font = sized(own, --px);
    // measured at the size chosen, so no line leaves the box
    const double w = widest(fit.font, fit.lines) * stretch;
    if (w > W)
        stretch *= W / w;
    fit.stretch = qMin(stretch, 1.0);
    return fit;
}

QFont reportQFont(const ReportFont &f) {
    QFont font;
    switch (f.face) {
    case ReportFont::Mincho:
        font.setFamilies({QStringLiteral("IPAMincho"), QStringLiteral("IPAexMincho")});
        break;
    case ReportFont::PMincho:
        font.setFamilies({QStringLiteral("IPAexMincho"), QStringLiteral("IPAPMincho"), QStringLiteral("IPAMincho")});
        break;
    case ReportFont::Gothic:
        font.setFamilies({QStringLiteral("IPAGothic"), QStringLiteral("IPAexGothic")});
        break;
    case ReportFont::PGothic:
        font.setFamilies({QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic")});
        break;
    }
    font.setPixelSize(qMax(1, qRound(f.points * TwipsPerInch / 72.0)));
    font.setBold(f.bold);
    // the same glyph widths on screen, paper and PDF
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// ---- sections ----

ReportControl &ReportSection::add(ReportControl c) {
    if (!c.name.isEmpty())
        m_index.insert(c.name, int(m_controls.size()));
    m_controls.push_back(std::move(c));
    return m_controls.back();
}

ReportControl &ReportSection::label(const QString &name, const QRect &r, const QString &text, Qt::Alignment align,
                                    const ReportFont &font) {
    ReportControl c;
    c.kind = ReportControl::Label;
    c.name = name;
    c.rect = r;
    c.text = text;
    c.align = align;
    c.font = font;
    return add(std::move(c));
}

ReportControl &ReportSection::field(const QString &name, const QRect &r, Qt::Alignment align, const ReportFont &font) {
    ReportControl &c = label(name, r, QString(), align, font);
    c.kind = ReportControl::Field;
    return c;
}

void ReportSection::line(int x1, int y1, int x2, int y2, int penWidth) {
    ReportControl c;
    c.kind = ReportControl::Line;
    c.line = QLine(x1, y1, x2, y2);
    c.penWidth = penWidth;
    add(std::move(c));
}

void ReportSection::box(const QRect &r, int penWidth) {
    ReportControl c;
    c.kind = ReportControl::Box;
    c.rect = r;
    c.penWidth = penWidth;
    add(std::move(c));
}

ReportControl &ReportSection::operator[](const QString &name) {
    const auto it = m_index.constFind(name);
    if (it == m_index.constEnd())
        throw QrtError(QrtError::General, QStringLiteral("レポートに ") + name + QStringLiteral(" がありません。"));
    return m_controls[size_t(*it)];
}

QString ReportSection::text(const QString &name) const { return const_cast<ReportSection &>(*this)[name].text; }

void ReportSection::clearFields() {
    for (ReportControl &c : m_controls)
        if (c.kind == ReportControl::Field)
            c.text.clear();
}

QStringList ReportPage::texts(const QString &name) const {
    QStringList out;
    for (const ReportControl &c : items)
        if (c.name == name)
            out << c.text;
    return out;
}

QString ReportPage::text(const QString &name) const {
    for (const ReportControl &c : items)
        if (c.name == name)
            return c.text;
    return {};
}

// ---- the report ----

Report::Report(const QString &name) : m_name(name), m_caption(name) {}
Report::~Report() = default;

QSize Report::paperSize() {
    const QSizeF mm = QPageSize(QPageSize::A4).size(QPageSize::Millimeter).transposed();
    return QSize(qRound(mm.width() * TwipsPerInch / 25.4), qRound(mm.height() * TwipsPerInch / 25.4));
}

QSize Report::printableSize() const {
    const QSize p = paperSize();
    return QSize(p.width() - m_margins.left() - m_margins.right(), p.height() - m_margins.top() - m_margins.bottom());
}

QPageLayout Report::pageLayout() {
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(0, 0, 0, 0));
}

namespace {
// The same controls but for their texts: a layout kept from an earlier
// place serves again.
bool sameLayout(const std::vector<ReportControl> &a, const std::vector<ReportControl> &b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const ReportControl &x = a[i], &y = b[i];
        if (x.kind != y.kind || x.rect != y.rect || x.line != y.line || x.align != y.align || x.penWidth != y.penWidth ||
            x.visible != y.visible || x.font.face != y.font.face || x.font.points != y.font.points ||
            x.font.bold != y.font.bold || (x.name.constData() != y.name.constData() && x.name != y.name))
            return false;
    }
    return true;
}

bool hasText(const ReportControl &c) { return c.kind == ReportControl::Label || c.kind == ReportControl::Field; }
}  // namespace

ReportPage Report::page(int number) const {
    if (number < 1 || number > pageCount())
        throw QrtError(QrtError::General, QStringLiteral("ページ %1 はありません。").arg(number));
    const size_t from = m_pageStarts[size_t(number - 1)];
    const size_t to = number < pageCount() ? m_pageStarts[size_t(number)] : m_placed.size();
    ReportPage out;
    for (size_t k = from; k < to; ++k) {
        const Placed &at = m_placed[k];
        const Layout &l = m_layouts[size_t(at.layout)];
        size_t text = at.firstText;
        for (const ReportControl &placed : l.controls) {
            if (!placed.visible)
                continue;
            ReportControl c = placed;
            if (c.kind == ReportControl::Line)
                c.line.translate(0, at.y);
            else
                c.rect.translate(0, at.y);
            if (hasText(c))
                c.text = m_texts[text++];
            out.items.push_back(std::move(c));
        }
    }
    return out;
}

void Report::place(const ReportSection &s, int y) {
    int &last = m_lastLayout[&s == &pageHeader ? 0 : &s == &detail ? 1 : 2];
    if (last < 0 || !sameLayout(m_layouts[size_t(last)].controls, s.controls())) {
        Layout l;
        l.controls = s.controls();
        for (size_t i = 0; i < l.controls.size(); ++i) {
            ReportControl &c = l.controls[i];
            c.text.clear();   // each place keeps its own
            if (c.visible && hasText(c))
                l.texts.push_back(int(i));
        }
        m_layouts.push_back(std::move(l));
        last = int(m_layouts.size() - 1);
    }
    m_placed.push_back({last, y, m_texts.size()});
    for (int i : m_layouts[size_t(last)].texts)
        m_texts.push_back(s.controls()[size_t(i)].text);
}

void Report::startPage() {
    if (m_pageStarts.size() >= size_t(MaxPages))
        throw QrtError(QrtError::General, QStringLiteral("ページ数が多すぎます。"));
    m_pageStarts.push_back(m_placed.size());
}

void Report::dropLastPage() {
    const size_t from = m_pageStarts.back();
    if (from < m_placed.size())
        m_texts.resize(m_placed[from].firstText);
    m_placed.resize(from);
    m_pageStarts.pop_back();
}

void Report::run() {
    WaitCursor wait;
    m_layouts.clear();
    m_placed.clear();
    m_texts.clear();
    m_pageStarts.clear();
    m_lastLayout.fill(-1);
    reportStart();
    const int bodyEnd = printableSize().height() - pageFooter.height;
    int y = 0;
    bool pageHasDetail = false;
    auto newPage = [&] {
        startPage();
        pageHeaderFormat(pageNumber());
        place(pageHeader, 0);
        y = pageHeader.height;
        pageHasDetail = false;
    };
    auto endPage = [&] {
        pageFooterFormat(pageNumber());
        place(pageFooter, bodyEnd);
    };

    // The first page always prints, with its header, even without details.
    // A later page is started before the detail that goes on it is
    // formatted (its header comes first, as on paper) and dropped again
    // when that detail ends the report, so a break after the last detail
    // leaves no empty page.
    newPage();
    bool breakPending = false;
    bool tentative = false;
    for (;;) {
        if (pageHasDetail && (breakPending || y + detail.height > bodyEnd)) {
            endPage();
            newPage();
            tentative = true;
        }
        m_breakAfter = false;
        if (!detailFormat())
            break;
        place(detail, y);
        y += detail.height;
        pageHasDetail = true;
        tentative = false;
        breakPending = m_breakAfter;
    }
    if (tentative)
        dropLastPage();
    else
        endPage();
    reportEnd();
}

// ---- painting ----

void Report::drawPage(QPainter &p, int number, double unitsPerTwip) const {
    const ReportPage pg = page(number);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.scale(unitsPerTwip, unitsPerTwip);
    p.translate(m_margins.left(), m_margins.top());
    p.setBrush(Qt::NoBrush);
    for (const ReportControl &c : pg.items) {
        switch (c.kind) {
        case ReportControl::Line:
        case ReportControl::Box:
            p.setPen(QPen(Qt::black, c.penWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
            if (c.kind == ReportControl::Line)
                p.drawLine(c.line);
            else
                p.drawRect(c.rect);
            break;
        case ReportControl::Label:
        case ReportControl::Field:
            if (!c.text.isEmpty())
                drawText(p, c);
            break;
        }
    }
    p.restore();
}

// A text inside its control, clear of the control's sides.
void Report::drawText(QPainter &p, const ReportControl &c) {
    const QRectF r = QRectF(c.rect).adjusted(TextInset, 0, -TextInset, 0);
    const ReportTextFit fit = fitReportText(c.font, c.text, QSizeF(c.rect.size()));
    const QFontMetricsF m(fit.font);
    // two lines stand a font size apart: ideographs keep inside their em
    const qreal lineHeight = fit.lines.size() > 1 ? fit.font.pixelSize() : m.height();
    const qreal block = lineHeight * fit.lines.size();
    Qt::Alignment a = c.align;
    if (!(a & Qt::AlignVertical_Mask))
        a |= Qt::AlignTop;
    qreal top;
    if (a & Qt::AlignVCenter)
        top = r.center().y() - block / 2;
    else if (a & Qt::AlignBottom)
        top = r.bottom() - (fit.lines.size() > 1 ? qMin(qreal(TextInsetV), (r.height() - block) / 2) : 0) - block;
    else if (fit.lines.size() > 1)
        top = r.top() + qMin(qreal(TextInsetV), (r.height() - block) / 2);
    else
        // a text printed smaller stays on the line of its neighbours
        top = r.top() + QFontMetricsF(reportQFont(c.font)).ascent() - m.ascent();
    p.setFont(fit.font);
    p.setPen(Qt::black);
    for (const QString &line : fit.lines) {
        const qreal w = m.horizontalAdvance(line) * fit.stretch;
        qreal x = r.left();
        if (a & Qt::AlignRight)
            x = r.right() - w;
        else if (a & Qt::AlignHCenter)
            x = r.center().x() - w / 2;
        p.save();
        p.translate(x, top + m.ascent());
        p.scale(fit.stretch, 1);
        p.drawText(QPointF(0, 0), line);
        p.restore();
        top += lineHeight;
    }
}

bool Report::paintPages(QPagedPaintDevice &device, int from, int to) const {
    from = qMax(from, 1);
    to = qMin(to, pageCount());
    QPainter p;
    if (!p.begin(&device))
        return false;
    const double unitsPerTwip = device.logicalDpiX() / double(TwipsPerInch);
    for (int n = from; n <= to; ++n) {
        if (n > from)
            device.newPage();
        drawPage(p, n, unitsPerTwip);
    }
    return p.end();
}

void Report::writePdf(const QString &path, int from, int to) const {
    if (qMax(from, 1) > qMin(to, pageCount()))
        return;
    QPdfWriter pdf(path);
    pdf.setPageLayout(pageLayout());
    pdf.setResolution(1200);
    pdf.setTitle(m_caption);
    pdf.setCreator(QStringLiteral("QRTYV"));
    if (!paintPages(pdf, from, to))
        throw QrtError(QrtError::General, QStringLiteral("PDFファイルを作成できません。") + path);
}

void Report::print(int from, int to) const {
    const QString pdf = qEnvironmentVariable("QRTYV_PRINT_TO_PDF");
    if (!pdf.isEmpty()) {
        writePdf(pdf, from, to);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    // without a system printer Qt falls back to PDF output with no file
    if (printer.outputFormat() != QPrinter::NativeFormat || printer.printerName().isEmpty())
        throw QrtError(QrtError::General, QStringLiteral("プリンタが見つかりません。"));
    printer.setDocName(m_caption);
    printer.setFullPage(true);
    printer.setPageLayout(pageLayout());
    if (qMax(from, 1) <= qMin(to, pageCount()) && !paintPages(printer, from, to))
        throw QrtError(QrtError::General, QStringLiteral("印刷できません。"));
}
