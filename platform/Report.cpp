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

namespace {

// A run that never ends (a detail that always asks for more) stops here.
constexpr int MaxPages = 10000;
constexpr int TextInset = 30;   // twips

}  // namespace

// A text wider than its control is printed whole in a smaller font, never cut.
QFont fittedFont(const ReportFont &font, const QString &text, double width) {
    QFont f = reportQFont(font);
    int px = f.pixelSize();
    qreal w = QFontMetricsF(f).horizontalAdvance(text);
    if (w <= width || width <= 0)
        return f;
    px = qMax(1, int(px * width / w));
    for (;;) {
        f.setPixelSize(px);
        if (px == 1 || QFontMetricsF(f).horizontalAdvance(text) <= width)
            return f;
        --px;
    }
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

const ReportPage &Report::page(int number) const {
    if (number < 1 || number > pageCount())
        throw QrtError(QrtError::General, QStringLiteral("ページ %1 はありません。").arg(number));
    return m_pages[size_t(number - 1)];
}

void Report::place(const ReportSection &s, int y) {
    ReportPage &p = m_pages.back();
    for (ReportControl c : s.controls()) {
        if (!c.visible)
            continue;
        if (c.kind == ReportControl::Line)
            c.line.translate(0, y);
        else
            c.rect.translate(0, y);
        p.items.push_back(std::move(c));
    }
}

void Report::run() {
    WaitCursor wait;
    m_pages.clear();
    reportStart();
    const int bodyEnd = printableSize().height() - pageFooter.height;
    int y = 0;
    bool pageHasDetail = false;
    auto startPage = [&] {
        if (m_pages.size() >= size_t(MaxPages))
            throw QrtError(QrtError::General, QStringLiteral("ページ数が多すぎます。"));
        m_pages.emplace_back();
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
    startPage();
    bool breakPending = false;
    bool tentative = false;
    for (;;) {
        if (pageHasDetail && (breakPending || y + detail.height > bodyEnd)) {
            endPage();
            startPage();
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
        m_pages.pop_back();
    else
        endPage();
    reportEnd();
}

// ---- painting ----

void Report::drawPage(QPainter &p, int number, double unitsPerTwip) const {
    const ReportPage &pg = page(number);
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
        case ReportControl::Field: {
            if (c.text.isEmpty())
                break;
            QRectF r(c.rect);
            // keep a flush text off the rules beside it
            if (c.align & Qt::AlignRight)
                r.adjust(0, 0, -TextInset, 0);
            else if (!(c.align & Qt::AlignHCenter))
                r.adjust(TextInset, 0, 0, 0);
            const QFont f = fittedFont(c.font, c.text, r.width());
            p.setFont(f);
            p.setPen(Qt::black);
            // a control lower than the font still shows whole glyphs
            const qreal grow = QFontMetricsF(f).height() - r.height();
            if (grow > 0) {
                if (c.align & Qt::AlignVCenter)
                    r.adjust(0, -grow / 2, 0, grow / 2);
                else if (c.align & Qt::AlignBottom)
                    r.adjust(0, -grow, 0, 0);
                else
                    r.adjust(0, 0, 0, grow);
            }
            Qt::Alignment a = c.align;
            if (!(a & Qt::AlignVertical_Mask))
                a |= Qt::AlignTop;
            // a text printed smaller stays on the line of its neighbours
            if (a & Qt::AlignTop) {
                const QFont own = reportQFont(c.font);
                if (f.pixelSize() < own.pixelSize())
                    r.translate(0, QFontMetricsF(own).ascent() - QFontMetricsF(f).ascent());
            }
            p.drawText(r, int(a) | Qt::TextSingleLine, c.text);
            break;
        }
        }
    }
    p.restore();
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
