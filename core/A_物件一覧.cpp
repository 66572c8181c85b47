#include "core/A_物件一覧.h"
#include "core/F_日付選択.h"
#include "platform/MsgBox.h"
#include "platform/QrtError.h"
#include "platform/Spread.h"

namespace {
// column rules of the caption band and of every line
constexpr int Rules[] = {454, 1701, 4535, 5750, 6973, 7483, 9411, 10998, 12246, 13606, 14627};
constexpr int Right = 15647;
constexpr int BandTop = 340, BandBottom = 624, LineHeight = 268;

const ReportFont TitleFont{ReportFont::Mincho, 12, true};
const ReportFont HeadFont{ReportFont::Mincho, 10, false};
const ReportFont SmallFont{ReportFont::Gothic, 8, false};
const ReportFont LineFont{ReportFont::Mincho, 9, false};

struct Column {
    const char *name;
    int left, width, listCol;
    Qt::Alignment align;
    const char *pattern;   // number format, or null
};
const Column Columns[] = {
    {"F_KojiNO", 510, 1191, 2, Qt::AlignLeft, nullptr},
    {"F_KojiMeisyo", 1757, 2778, 3, Qt::AlignLeft, nullptr},
    {"F_Kensetuti", 4592, 1134, 4, Qt::AlignLeft, nullptr},
    {"F_Hattyu", 5783, 1190, 5, Qt::AlignLeft, nullptr},
    {"F_Kubun", 7000, 453, 6, Qt::AlignHCenter, nullptr},
    {"F_Youto", 7540, 1871, 7, Qt::AlignLeft, nullptr},
    {"F_Kozo", 9468, 1530, 8, Qt::AlignLeft, nullptr},
    {"F_Kaikousei", 11055, 1191, 9, Qt::AlignHCenter, nullptr},
    {"F_Menseki", 12302, 1304, 10, Qt::AlignRight, "#,0.00"},
    {"F_Tanka", 13606, 1021, 11, Qt::AlignRight, "#,0"},
    {"F_Hiduke", 14627, 1020, 12, Qt::AlignHCenter, nullptr},
};
}  // namespace

A_物件一覧::A_物件一覧(const Spread &list) : PrintReport(QStringLiteral("A_物件一覧")), m_list(list) {
    setCaption(QStringLiteral("物件一覧"));
    setMargins(500, 1500, 90, 300);
    setZoom(85);

    ReportSection &h = pageHeader;
    h.height = BandBottom;
    h.field(QStringLiteral("ActTitle"), {5031, 0, 6945, 283}, Qt::AlignHCenter, TitleFont);
    h.field(QStringLiteral("ActToday"), {12260, 0, 1984, 283}, Qt::AlignRight, HeadFont);
    h.field(QStringLiteral("ActPage"), {14797, 0, 964, 283}, Qt::AlignLeft, HeadFont);
    h.label(QStringLiteral("ActHead"), {0, 90, 1770, 165}, QStringLiteral("(物件一覧)"), Qt::AlignLeft, SmallFont);
    h.line(0, BandTop, Right, BandTop);
    h.line(0, BandBottom, Right, BandBottom);
    h.line(0, BandTop, 0, BandBottom);
    h.line(Right, BandTop, Right, BandBottom);
    for (int x : Rules)
        h.line(x, BandTop, x, BandBottom);
    struct Caption {
        const char *name, *text;
        int left, width;
    };
    static const Caption captions[] = {
        {"Field1", "工事NO", 454, 1247},         {"Field2", "工　事　名　称", 1757, 2778},
        {"Field3", "建設地", 4535, 1248},        {"Field4", "発注", 5783, 1190},
        {"Field5", "区分", 6973, 510},           {"Field6", "用　途", 7483, 1928},
        {"Field7", "構　造", 9411, 1587},        {"Field8", "階構成", 10998, 1248},
        {"Field9", "延床面積 (㎡)", 12246, 1360}, {"Field10", "単価/㎡", 13606, 1021},
        {"Field11", "見積日付", 14627, 1020},
    };
    for (const Caption &c : captions)
        h.label(QString::fromUtf8(c.name), {c.left, 397, c.width, 170}, QString::fromUtf8(c.text), Qt::AlignHCenter,
                SmallFont);

    ReportSection &d = detail;
    d.height = LineHeight;
    d.field(QStringLiteral("F_NO"), {0, 40, 400, 200}, Qt::AlignRight, LineFont);
    for (const Column &c : Columns)
        d.field(QString::fromUtf8(c.name), {c.left, 40, c.width, 200}, c.align, LineFont);
    d.line(0, 0, 0, LineHeight);
    d.line(Right, 0, Right, LineHeight);
    for (int x : Rules)
        d.line(x, 0, x, LineHeight);
    d.line(0, 263, Right, 263);
}

void A_物件一覧::printList(QWidget *owner, const Spread &list) {
    if (!F_日付選択::ask(owner))
        return;
    try {
        A_物件一覧 report(list);
        report.Display();
    } catch (const QrtError &e) {
        MsgBox::error(e);
    }
}

void A_物件一覧::reportStart() {
    m_count = 0;
    while (m_count < m_list.maxRows() && !m_list.text(2, m_count + 1).isEmpty())
        ++m_count;
    m_next = m_lineNo = m_pageLines = m_pageCounter = 0;
}

void A_物件一覧::pageHeaderFormat(int) {
    ++m_pageCounter;
    pageHeader.setText(QStringLiteral("ActTitle"), QStringLiteral("***　物 件 一 覧　***"));
    pageHeader.setText(QStringLiteral("ActToday"), printDateText());
    pageHeader.setText(QStringLiteral("ActPage"), QStringLiteral("PAGE- %1").arg(m_pageCounter));
}

bool A_物件一覧::detailFormat() {
    if (m_next >= m_count && m_pageLines >= LinesPerPage)
        return false;
    ++m_pageLines;
    ++m_lineNo;
    detail.clearFields();
    detail.setText(QStringLiteral("F_NO"), QString::number(m_lineNo));
    if (m_next < m_count) {
        const int row = ++m_next;
        for (const Column &c : Columns) {
            const QString t = m_list.text(c.listCol, row);
            detail.setText(QString::fromUtf8(c.name), c.pattern ? reportNumber(t, QString::fromLatin1(c.pattern)) : t);
        }
        if (m_pageLines == LinesPerPage && m_next < m_count) {
            breakPageAfter();
            m_pageLines = 0;
        }
    }
    return true;
}
