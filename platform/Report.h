#pragma once
#include <QFont>
#include <QHash>
#include <QLine>
#include <QMargins>
#include <QPageLayout>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

class QPainter;
class QPagedPaintDevice;

// Reports in place of the report designer: sections of labels, fields,
// lines and boxes placed in twips (1440 to the inch) on A4 landscape. A
// report runs once from start to end into a list of pages before anything
// is shown, so the last page number is known; the same pages are then
// painted into the preview (each page when it comes into sight), the
// printer or a PDF file. A run keeps each section's controls once and, for
// each place a section was put, only where and with which texts, so a list
// of a thousand pages runs in a moment.

constexpr int TwipsPerInch = 1440;

// Font faces of the layouts; the IPA fonts stand in for the Mincho and
// Gothic faces the reports were designed with.
struct ReportFont {
    enum Face { Mincho, PMincho, Gothic, PGothic };
    Face face = Mincho;
    double points = 9;
    bool bold = false;
};
// The font sized in twips, for a painter whose unit is the twip.
QFont reportQFont(const ReportFont &f);
// How a text is printed in a control `box` twips large: the control's own
// font on one line where it fits, else smaller, on two lines, or narrower
// (stretch below 1), never below a readable size, and always inside the box
// less the margins kept at its sides.
struct ReportTextFit {
    QFont font;
    double stretch = 1;   // horizontal scale of the characters
    QStringList lines;
};
ReportTextFit fitReportText(const ReportFont &font, const QString &text, const QSizeF &box);

// One control of a section. Positions in twips from the section's top left.
struct ReportControl {
    enum Kind { Label, Field, Line, Box };
    Kind kind = Label;
    QString name;
    QRect rect;            // Label, Field, Box
    QLine line;            // Line
    QString text;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop;
    ReportFont font;
    int penWidth = 10;     // Line, Box
    bool visible = true;
};

// A band of the page: the page header, the detail or the page footer.
// Controls are reached by name; lines and boxes need none.
class ReportSection {
public:
    int height = 0;

    ReportControl &label(const QString &name, const QRect &r, const QString &text,
                         Qt::Alignment align = Qt::AlignLeft, const ReportFont &font = {});
    ReportControl &field(const QString &name, const QRect &r, Qt::Alignment align = Qt::AlignLeft,
                         const ReportFont &font = {});
    void line(int x1, int y1, int x2, int y2, int penWidth = 10);
    void box(const QRect &r, int penWidth = 10);

    bool has(const QString &name) const { return m_index.contains(name); }
    ReportControl &operator[](const QString &name);   // throws QrtError for an unknown name
    QString text(const QString &name) const;
    void setText(const QString &name, const QString &text) { (*this)[name].text = text; }
    void clearFields();                                 // every Field to the empty text

    const std::vector<ReportControl> &controls() const { return m_controls; }

private:
    ReportControl &add(ReportControl c);
    std::vector<ReportControl> m_controls;
    QHash<QString, int> m_index;
};

// One produced page: the controls as they stood when their section was
// placed, in twips from the top left of the printable area; made from the
// run's record of the page when asked for.
struct ReportPage {
    std::vector<ReportControl> items;
    QStringList texts(const QString &name) const;   // every placed control of that name, top to bottom
    QString text(const QString &name) const;        // the first one
};

class Report {
public:
    explicit Report(const QString &name);
    virtual ~Report();
    Report(const Report &) = delete;
    Report &operator=(const Report &) = delete;

    QString name() const { return m_name; }
    QString caption() const { return m_caption; }
    void setCaption(const QString &c) { m_caption = c; }

    // Page set-up: A4 landscape, margins in twips, preview zoom in percent.
    void setMargins(int left, int top, int right, int bottom) { m_margins = QMargins(left, top, right, bottom); }
    QMargins margins() const { return m_margins; }
    static QSize paperSize();                 // twips
    QSize printableSize() const;              // inside the margins
    static QPageLayout pageLayout();          // A4 landscape without device margins
    void setZoom(int percent) { m_zoom = percent; }
    int zoom() const { return m_zoom; }

    ReportSection pageHeader, detail, pageFooter;

    // Runs the report from its start to its end, replacing any earlier pages.
    void run();
    int pageCount() const { return int(m_pageStarts.size()); }
    ReportPage page(int number) const;   // 1-based

    // Paints pages from..to (1-based, clipped to the report) on a device,
    // one device page each; the painter is begun and ended here. False when
    // the device would not paint.
    bool paintPages(QPagedPaintDevice &device, int from, int to) const;
    // Paints one page; the painter's origin is the paper's top left and
    // unitsPerTwip its scale.
    void drawPage(QPainter &p, int number, double unitsPerTwip) const;
    void writePdf(const QString &path, int from, int to) const;   // throws QrtError when it cannot be written
    // Prints pages from..to on the default printer without a printer dialog.
    // When QRTYV_PRINT_TO_PDF names a file, the pages go to that PDF file
    // instead. Throws QrtError when there is no printer or the file cannot
    // be written.
    void print(int from, int to) const;

protected:
    // The report's events, in the order the run calls them.
    virtual void reportStart() {}
    virtual void pageHeaderFormat(int page) { Q_UNUSED(page); }
    // One pass of the detail: true places the detail with what its fields
    // hold now and asks for another pass; false ends the report.
    virtual bool detailFormat() = 0;
    virtual void pageFooterFormat(int page) { Q_UNUSED(page); }
    virtual void reportEnd() {}

    // From detailFormat: the page ends after this detail.
    void breakPageAfter() { m_breakAfter = true; }
    int pageNumber() const { return pageCount(); }   // of the page being made

private:
    // A section's controls as placed, their texts apart; kept once for all
    // the places that share them.
    struct Layout {
        std::vector<ReportControl> controls;
        std::vector<int> texts;   // the visible labels and fields, in order
    };
    // A section put on a page: its layout, how far down, and where its
    // texts begin in m_texts.
    struct Placed {
        int layout;
        int y;
        size_t firstText;
    };

    void place(const ReportSection &s, int y);
    void startPage();
    void dropLastPage();
    static void drawText(QPainter &p, const ReportControl &c);

    QString m_name, m_caption;
    QMargins m_margins;
    int m_zoom = 100;
    std::vector<Layout> m_layouts;
    std::vector<Placed> m_placed;
    std::vector<QString> m_texts;
    std::vector<size_t> m_pageStarts;        // each page's first place in m_placed
    std::array<int, 3> m_lastLayout{};       // the layout each section was last placed with
    bool m_breakAfter = false;
};
