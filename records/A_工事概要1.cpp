/*
 * Prints one project on a single page: its record, its structure quantities with ratios, and its
 * amounts item by item. The constructor lays out the blocks as named fields and then reads the
 * sources into members; detailFormat later fills the fields from those members and from the
 * sheet's boxes. Names link the two halves: F_ plus a record column, B_ plus a sheet box, G_, N_
 * and C_ for the free items, Q_ for quantities and A_ for amounts, so layout and fill methods must
 * agree on them. printOverview runs the whole sequence, from the date question to the display.
 */
#include "records/A_工事概要1.h"
#include "core/PrintReport.h"
#include "core/M_A002.h"
#include "core/M_DB_Open.h"
#include "platform/Db.h"
#include "platform/InputBoxes.h"
#include "platform/MsgBox.h"
#include "platform/QrtError.h"
#include "platform/Schema.h"
#include "platform/Variant.h"
#include "records/F_工事概要.h"
#include "records/M_工事概要.h"
#include "records/M_見積金額.h"

namespace {
const ReportFont TitleFont{ReportFont::Mincho, 12, true};
const ReportFont HeadFont{ReportFont::Mincho, 10, false};
const ReportFont SmallFont{ReportFont::Gothic, 8, false};
const ReportFont Font{ReportFont::Mincho, 9, false};
const ReportFont LineFont{ReportFont::Mincho, 8, false};

constexpr int HeaderHeight = 400, DetailHeight = 9900;
constexpr int CaptionLeft = 285, ValueLeft = 1650, RowTop = 15, RowStep = 225, RowHeight = 210;
constexpr int LeftEnd = 7800, RightLeft = 8000, RightEnd = 16200;
// the overview block holds its twenty rows, its last one clear of the bottom rule
constexpr int OverviewEnd = RowTop + 20 * RowStep + 15;
// FreeTop comes to 15 + 20 * 225 + 15 + 30 = 4560, and the 25 lines of 210 below it end at 9810,
// inside DetailHeight.
constexpr int FreeTop = OverviewEnd + 30, FreeLine = 210;
// Six characters of 170 take 1020, which with the 15 above them fits the 5 * 210 = 1050 of one
// group.
constexpr int HeadingChars = 6, HeadingStep = 170;   // a heading holds six characters
// The 35 amount lines and the total end at 2670 + 36 * 200 = 9870 and their box at 9885, so one
// more line would pass DetailHeight unless the step or the top changes.
constexpr int QuantityTop = 800, AmountTop = 2230, AmountLineTop = 2670, AmountStep = 200;

int rowTop(int i) { return RowTop + i * RowStep; }

// A number as the report prints it: rounded half up, fixed decimals.
QString fixed(double v, int decimals) {
    return NumberText::format(Round_Var(v, decimals, 0).toDouble(), decimals, false);
}

// A stored value as it comes: a number column that holds a fraction prints
// it in plain decimals too.
QString figureText(const QVariant &v) {
    return v.typeId() == QMetaType::Double && !v.isNull() ? plainNumber(v.toDouble()) : vText(v);
}

// A figure of the amount block: "#,#", so 0 prints blank.
QString money(Currency v) { return Format_Right(v, QStringLiteral("#,#")).trimmed(); }

// A or V: the column's number, else 0.
Currency divisor(const QVariant &v) {
    // An absent, null or non-numeric value gives zero, which callers test before dividing.
    // readSources also converts the amounts and their total here.
    double d = 0;
    if (!v.isValid() || v.isNull() || !isVNumeric(v, &d))
        return {};
    return Currency::fromDouble(d);
}

// The order fixes the row number r of the Q_ fields: 0 concrete, 1 formwork, 2 reinforcement, 3
// steel. fillQuantities writes to these numbers directly.
const char *const QuantityRows[] = {"コンクリート", "型枠", "鉄筋", "鉄骨"};

// A caption and a value of the overview block, on row `row`.
void cap(ReportSection &d, const QString &text, int left, int row, int width = 1300) {
    d.label(QStringLiteral("L%1_%2").arg(row).arg(left), {left, rowTop(row), width, RowHeight}, text, Qt::AlignLeft, Font);
}
void val(ReportSection &d, const QString &name, int left, int row, int width, Qt::Alignment a = Qt::AlignLeft) {
    d.field(name, {left, rowTop(row), width, RowHeight}, a, Font);
}
}  // namespace

// The sheet is kept by reference and read again when the page is filled, so it must outlive the
// report; the databases are read here, once.
A_工事概要1::A_工事概要1(const F_工事概要 &sheet) : PrintReport(QStringLiteral("A_工事概要1")), m_sheet(sheet) {
    setCaption(QStringLiteral("工事概要"));
    setMargins(500, 1400, 90, 200);
    setZoom(85);
    m_askPageRange = false;
    m_closeAfterPrint = true;
    layoutPageHeader();
    detail.height = DetailHeight;
    layoutOverview();
    layoutAreas();
    layoutFreeItems();
    layoutRemarks();
    layoutQuantities();
    layoutAmounts();
    readSources();
}

void A_工事概要1::layoutPageHeader() {
    ReportSection &h = pageHeader;
    h.height = HeaderHeight;
    h.field(QStringLiteral("ActTitle"), {5031, 0, 6945, 283}, Qt::AlignHCenter, TitleFont);
    h.field(QStringLiteral("ActToday"), {12260, 0, 1984, 283}, Qt::AlignRight, HeadFont);
    h.field(QStringLiteral("ActHead"), {0, 90, 1770, 200}, Qt::AlignLeft, SmallFont);
}

// the overview block, up to its areas
void A_工事概要1::layoutOverview() {
    ReportSection &d = detail;
    d.box({0, 0, LeftEnd, OverviewEnd});
    d.line(CaptionLeft + 1330, 0, CaptionLeft + 1330, OverviewEnd, 5);
    struct Single {
        const char *caption, *column;
    };
    // Rows with a single value; rows 4, 7, 8 and 11 to 16 hold several and are laid out apart. The
    // number is the row, and the column is the record's key behind F_, which can differ from the
    // caption: 用途 prints 用途名称.
    const std::pair<int, Single> singles[] = {
        {0, {"工事No.", "工事ＮＯ"}}, {1, {"工事名称", "工事名称"}}, {2, {"建設地", "建設地"}},
        {3, {"工事場所", "工事場所"}}, {5, {"設計", "設計"}},         {6, {"施工", "施工"}},
        {9, {"用途", "用途名称"}},     {10, {"構造", "構造名称"}},    {17, {"基礎種別", "基礎種別"}},
        {18, {"杭工種別", "杭工法種別"}}, {19, {"山留種別", "山留種別"}}};
    for (const auto &[row, s] : singles) {
        cap(d, QString::fromUtf8(s.caption), CaptionLeft, row);
        val(d, QStringLiteral("F_") + QString::fromUtf8(s.column), ValueLeft, row, LeftEnd - ValueLeft - 60);
    }
    cap(d, QStringLiteral("発注"), CaptionLeft, 4);
    val(d, QStringLiteral("F_発注"), ValueLeft, 4, 3500);
    cap(d, QStringLiteral("区分"), 5250, 4, 1000);
    val(d, QStringLiteral("F_区分"), 6330, 4, 1400);
    cap(d, QStringLiteral("工期　自"), CaptionLeft, 7);
    val(d, QStringLiteral("F_工期自"), ValueLeft, 7, 1300);
    cap(d, QStringLiteral("工期　至"), 3015, 7, 1100);
    val(d, QStringLiteral("F_工期至"), 4170, 7, 1300);
    cap(d, QStringLiteral("見積日付"), CaptionLeft, 8);
    val(d, QStringLiteral("F_見積日付"), ValueLeft, 8, 1300);
    cap(d, QStringLiteral("担当者"), 4170, 8, 1000);
    val(d, QStringLiteral("F_担当者"), 5250, 8, 2500);
    cap(d, QStringLiteral("階構成"), CaptionLeft, 11);
    const std::pair<const char *, const char *> floors[] = {
        {"地下", "階数Ｕ"}, {"地上", "階数Ｏ"}, {"PH", "階数ＰＨ"}, {"棟数", "棟数"}, {"住戸数", "住戸数"}};
    // Each pair starts where the last ended: a caption of n characters takes 200n + 40, its figure
    // 500, then a gap of 140. The three characters of 住戸数 give 640, and its figure ends at 7110,
    // inside LeftEnd.
    int x = ValueLeft;
    for (const auto &[caption, column] : floors) {
        const int w = QString::fromUtf8(caption).size() * 200 + 40;
        cap(d, QString::fromUtf8(caption), x, 11, w);
        val(d, QStringLiteral("F_") + QString::fromUtf8(column), x + w, 11, 500, Qt::AlignRight);
        x += w + 640;
    }
    cap(d, QStringLiteral("敷地面積"), CaptionLeft, 12);
    // The B_ prefix takes this figure from the sheet's box as displayed, not from the record like
    // the F_ fields around it.
    val(d, QStringLiteral("B_T_027"), ValueLeft, 12, 1050, Qt::AlignRight);
    cap(d, QStringLiteral("㎡"), 2720, 12, 250);
    cap(d, QStringLiteral("敷地状況"), 3015, 12, 1100);
    val(d, QStringLiteral("F_敷地状況"), 4170, 12, 3500);
}

void A_工事概要1::layoutAreas() {
    ReportSection &d = detail;
    // three areas a line: the sheet's boxes as it shows them
    struct Area {
        const char *caption, *box, *unit;
    };
    // The four lines take rows 13 to 16. A box named here prints only if fillOverview lists it
    // too, since that list sets the B_ fields.
    const Area areas[][3] = {
        {{"建築面積", "T_011", "㎡"}, {"延容積", "T_012", "m3"}, {"外壁面積", "T_029", "㎡"}},
        {{"法定延床面積", "T_013", "㎡"}, {"施工延床面積", "T_015", "㎡"}, {"SRC面積", "T_017", "㎡"}},
        {{"基礎延床", "T_014", "㎡"}, {"地下延床", "T_016", "㎡"}, {"地上延床", "T_021", "㎡"}},
        {{"代表ｽﾊﾟﾝ(X)", "T_018", "m"}, {"代表ｽﾊﾟﾝ(Y)", "T_019", "m"}, {"平均階高", "T_020", "m"}}};
    // the unit after each value keeps clear of the next caption
    const int capLefts[] = {CaptionLeft, 3015, 5400}, valLefts[] = {ValueLeft, 4170, 6480}, valWidths[] = {1050, 920, 920};
    for (int line = 0; line < 4; ++line)
        for (int i = 0; i < 3; ++i) {
            const Area &a = areas[line][i];
            cap(d, QString::fromUtf8(a.caption), capLefts[i], 13 + line, i == 0 ? 1300 : 1080);
            val(d, QStringLiteral("B_") + QString::fromUtf8(a.box), valLefts[i], 13 + line, valWidths[i], Qt::AlignRight);
            cap(d, QString::fromUtf8(a.unit), valLefts[i] + valWidths[i] + 20, 13 + line, 300);
        }
}

void A_工事概要1::layoutFreeItems() {
    ReportSection &d = detail;
    // the free items: five headings of five items each
    d.box({0, FreeTop, LeftEnd, 25 * FreeLine});
    d.line(360, FreeTop, 360, FreeTop + 25 * FreeLine, 5);
    d.line(1600, FreeTop, 1600, FreeTop + 25 * FreeLine, 5);
    for (int g = 0; g < 5; ++g) {
        const int top = FreeTop + g * 5 * FreeLine;
        if (g > 0)
            d.line(0, top, LeftEnd, top, 5);
        // the heading stands upright in its narrow field, a character a line
        for (int i = 0; i < HeadingChars; ++i)
            d.field(QStringLiteral("G_%1_%2").arg(g).arg(i), {75, top + 15 + i * HeadingStep, 285, HeadingStep},
                    Qt::AlignHCenter | Qt::AlignVCenter, LineFont);
        for (int i = 0; i < 5; ++i) {
            d.field(QStringLiteral("N_%1_%2").arg(g).arg(i), {400, top + i * FreeLine, 1180, FreeLine}, Qt::AlignLeft, LineFont);
            d.field(QStringLiteral("C_%1_%2").arg(g).arg(i), {1635, top + i * FreeLine, LeftEnd - 1700, FreeLine}, Qt::AlignLeft, LineFont);
        }
    }
}

void A_工事概要1::layoutRemarks() {
    ReportSection &d = detail;
    d.box({RightLeft, 0, RightEnd - RightLeft, 3 * RowStep + 60});
    d.label(QStringLiteral("L_備考"), {RightLeft + 60, RowTop, 600, RowHeight}, QStringLiteral("備考"), Qt::AlignLeft, Font);
    // The names F_備考１ to F_備考３ end in full-width digits (U+FF11 on), and the part after F_ is the
    // record's key, so the F_ loop in fillOverview fills them with no code of their own.
    for (int i = 0; i < 3; ++i)
        d.field(QStringLiteral("F_備考%1").arg(QChar(0xFF11 + i)), {RightLeft + 700, rowTop(i), RightEnd - RightLeft - 760, RowHeight},
                Qt::AlignLeft, Font);
}

void A_工事概要1::layoutQuantities() {
    ReportSection &d = detail;
    const int qCols[] = {RightLeft + 60, RightLeft + 1500, RightLeft + 3100, RightLeft + 4700, RightLeft + 6300};
    const int qWidths[] = {1400, 1500, 1500, 1500, 1800};
    d.label(QStringLiteral("L_躯体数量"), {RightLeft, QuantityTop, 1500, RowHeight}, QStringLiteral("(躯体数量)"), Qt::AlignLeft, Font);
    const char *const qHeads[] = {"", "数量", "/延床面積", "/延容積", "/ｺﾝｸﾘｰﾄ当り"};
    const int qHeadTop = QuantityTop + RowStep;
    d.box({RightLeft, qHeadTop - 15, RightEnd - RightLeft, 5 * RowStep + 30});
    d.line(RightLeft, qHeadTop + RowStep - 15, RightEnd, qHeadTop + RowStep - 15, 5);
    for (int c = 1; c < 5; ++c) {
        d.label(QStringLiteral("QH_%1").arg(c), {qCols[c], qHeadTop, qWidths[c], RowHeight}, QString::fromUtf8(qHeads[c]),
                Qt::AlignHCenter, Font);
        d.line(qCols[c] - 30, qHeadTop - 15, qCols[c] - 30, qHeadTop + 5 * RowStep + 15, 5);
    }
    for (int r = 0; r < 4; ++r) {
        const int top = qHeadTop + (r + 1) * RowStep;
        d.label(QStringLiteral("QN_%1").arg(r), {qCols[0], top, qWidths[0], RowHeight}, QString::fromUtf8(QuantityRows[r]),
                Qt::AlignLeft, Font);
        for (int c = 1; c < 5; ++c)
            d.field(QStringLiteral("Q_%1_%2").arg(r).arg(c), {qCols[c], top, qWidths[c] - 80, RowHeight}, Qt::AlignRight, Font);
    }
}

void A_工事概要1::layoutAmounts() {
    ReportSection &d = detail;
    // the item names take what the figures leave: a share needs six characters
    const int aCols[] = {RightLeft + 60, RightLeft + 3900, RightLeft + 5700, RightLeft + 7000};
    const int aWidths[] = {3800, 1770, 1270, 1170};
    d.label(QStringLiteral("L_工事金額"), {RightLeft, AmountTop, 1500, RowHeight}, QStringLiteral("(工事金額)"), Qt::AlignLeft, Font);
    const char *const aHeads[] = {"工事科目", "工事金額", "単価/㎡", "％"};
    const int aHeadTop = AmountLineTop - 220;
    d.box({RightLeft, aHeadTop - 15, RightEnd - RightLeft, AmountLineTop + (AmountLines + 1) * AmountStep - aHeadTop + 30});
    d.line(RightLeft, AmountLineTop - 10, RightEnd, AmountLineTop - 10, 5);
    d.line(RightLeft, AmountLineTop + AmountLines * AmountStep, RightEnd, AmountLineTop + AmountLines * AmountStep, 5);
    for (int c = 0; c < 4; ++c) {
        d.label(QStringLiteral("AH_%1").arg(c), {aCols[c], aHeadTop, aWidths[c], RowHeight}, QString::fromUtf8(aHeads[c]),
                Qt::AlignHCenter, Font);
        if (c > 0)
            d.line(aCols[c] - 30, aHeadTop - 15, aCols[c] - 30, AmountLineTop + (AmountLines + 1) * AmountStep + 15, 5);
    }
    // Lines are named from 1, A_1_0 to A_35_3; the extra pass at k = AmountLines makes the total's
    // fields A_T_0 to A_T_3 below the rule.
    for (int k = 0; k <= AmountLines; ++k) {
        const int top = AmountLineTop + k * AmountStep;
        const QString n = k < AmountLines ? QString::number(k + 1) : QStringLiteral("T");
        d.field(QStringLiteral("A_%1_0").arg(n), {aCols[0], top, aWidths[0], AmountStep}, Qt::AlignLeft, LineFont);
        for (int c = 1; c < 4; ++c)
            d.field(QStringLiteral("A_%1_%2").arg(n).arg(c), {aCols[c], top, aWidths[c] - 80, AmountStep}, Qt::AlignRight, LineFont);
    }
}

// the sources, read once
void A_工事概要1::readSources() {
    Db &data = dbData();
    const QString no = m_sheet.T_001->text();
    m_row = Gaiyo_Read(data, no);
    // The ratios divide by the record's area and volume, whereas the B_ fields print what the
    // boxes show.
    m_area = divisor(m_row.value(QStringLiteral("法廷延床面積")));
    m_volume = divisor(m_row.value(QStringLiteral("延容積")));
    // A level that does not convert to a number becomes 0 and is raised to 1. The order of the
    // tree becomes the order of the printed lines.
    for (const AmountRow &r : Amount_Tree(dbMaster()))
        m_items.push_back({std::max(1, r.level.toInt()), r.name, r.id});
    const Schema::Condition same = Schema::sameKojiNo(QStringLiteral("見積金額"), no);
    Db::Rows rows = data.query(
        QStringLiteral(R"(SELECT "ID", "見積金額" FROM "見積金額" WHERE %1 ORDER BY "ＮＯ１")").arg(same.sql), {same.value});
    // A row sets m_hasAmounts even when its amount is null. For an ID stored more than once the
    // first non-null amount in ＮＯ１ order is kept: null, 500, 700 gives 500.
    while (rows.next()) {
        m_hasAmounts = true;
        const QString id = vText(rows.value(0));
        if (!m_amounts.contains(id) && !rows.value(1).isNull())
            m_amounts.insert(id, divisor(rows.value(1)));
    }
    // The sum covers only rows whose ＮＯ３ is 0. SQL's sum gives null when no row matches or all the
    // amounts are null; m_total then stays empty, which is distinct from a total of 0.
    const QVariant total = data.scalar(
        QStringLiteral(R"(SELECT sum("見積金額") FROM "見積金額" WHERE %1 AND "ＮＯ３" = ?)").arg(same.sql),
        {same.value, QStringLiteral("0")});
    if (total.isValid() && !total.isNull())
        m_total = divisor(total);
    m_q = Sum_Structure(data, no);
}

// A refused date question ends the command before the report reads its sources. The cast is needed
// because the question takes a non-const pointer.
void A_工事概要1::printOverview(const F_工事概要 &sheet) {
    if (!PrintReport::askPrintDate(const_cast<F_工事概要 *>(&sheet)))
        return;
    // Construction stands inside the try because it already queries the databases; a QrtError from
    // there or from Display ends in a message box.
    try {
        A_工事概要1 report(sheet);
        report.Display();
    } catch (const QrtError &e) {
        MsgBox::error(e);
    }
}

void A_工事概要1::pageHeaderFormat(int page) {
    // Clearing comes first so that a page other than 1 gets an empty header instead of the first
    // page's texts.
    pageHeader.clearFields();
    if (page != 1)
        return;
    pageHeader.setText(QStringLiteral("ActTitle"), QStringLiteral("***　工 事 概 要　***"));
    pageHeader.setText(QStringLiteral("ActToday"), printDateText());
    pageHeader.setText(QStringLiteral("ActHead"), QStringLiteral("(工事概要)"));
}

bool A_工事概要1::detailFormat() {
    if (m_done)
        return false;
    m_done = true;
    detail.clearFields();
    fillOverview();
    fillQuantities();
    fillAmounts();
    return true;
}

void A_工事概要1::fillOverview() {
    // Walks the laid-out fields, not a list of columns: F_設計 loses its first two characters and
    // looks up 設計, so a new F_ field needs no change here. A column the record lacks gives an
    // invalid QVariant.
    for (const ReportControl &c : detail.controls()) {
        if (c.kind != ReportControl::Field || !c.name.startsWith(QLatin1String("F_")))
            continue;
        detail.setText(c.name, figureText(m_row.value(c.name.mid(2))));
    }
    const std::pair<const char *, const NumberBox *> boxes[] = {
        {"T_027", m_sheet.T_027}, {"T_011", m_sheet.T_011}, {"T_012", m_sheet.T_012}, {"T_029", m_sheet.T_029},
        {"T_013", m_sheet.T_013}, {"T_015", m_sheet.T_015}, {"T_017", m_sheet.T_017}, {"T_014", m_sheet.T_014},
        {"T_016", m_sheet.T_016}, {"T_021", m_sheet.T_021}, {"T_018", m_sheet.T_018}, {"T_019", m_sheet.T_019},
        {"T_020", m_sheet.T_020}};
    for (const auto &[name, box] : boxes)
        detail.setText(QStringLiteral("B_") + QString::fromUtf8(name), box->text());
    // Each name is a record column holding the heading; with a full-width digit added it holds an
    // item's name, and with 内容 after that the item's content: 地業, 地業１, 地業１内容.
    static const char *const groups[] = {"地業", "外部", "内部", "設備", "その他"};
    for (int g = 0; g < 5; ++g) {
        const QString group = QString::fromUtf8(groups[g]);
        const QString heading = vText(m_row.value(group));
        // mid gives an empty text past the end, so a heading of two characters leaves four fields
        // blank; characters after the sixth are not printed.
        for (int i = 0; i < HeadingChars; ++i)
            detail.setText(QStringLiteral("G_%1_%2").arg(g).arg(i), heading.mid(i, 1));
        for (int i = 0; i < 5; ++i) {
            const QString item = group + QChar(0xFF11 + i);
            detail.setText(QStringLiteral("N_%1_%2").arg(g).arg(i), vText(m_row.value(item)));
            detail.setText(QStringLiteral("C_%1_%2").arg(g).arg(i), vText(m_row.value(item + QStringLiteral("内容"))));
        }
    }
}

void A_工事概要1::fillQuantities() {
    // A zero area or volume skips its ratio, so that column stays blank instead of dividing by
    // zero.
    const double A = m_area.toDouble(), V = m_volume.toDouble();
    // the divisor per concrete: the number the first eight characters of the
    // concrete sum's text make (1234.56789 gives 1234.567; none: no ratio),
    // so a sum a hair off zero divides nothing
    const double C = m_q.rc[1] ? plainNumber(*m_q.rc[1]).left(8).toDouble() : 0;
    auto put = [this](int r, int c, const QString &t) { detail.setText(QStringLiteral("Q_%1_%2").arg(r).arg(c), t); };
    // concrete and formwork: quantity 2 decimals, per area and volume 3
    for (int material : {1, 2}) {
        // A missing sum leaves its row blank, while a sum of 0 prints 0.00. With A = 1000, V =
        // 4000 and concrete 250 the concrete row reads 250.00, 0.250 and 0.063; formwork of 1500
        // reads 1500.00, 1.500, 0.375 and, per concrete, 6.00.
        const Num &sum = m_q.rc[size_t(material)];
        if (!sum)
            continue;
        const int r = material - 1;
        put(r, 1, fixed(*sum, 2));
        if (A != 0)
            put(r, 2, fixed(*sum / A, 3));
        if (V != 0)
            put(r, 3, fixed(*sum / V, 3));
        if (material == 2 && C != 0)
            put(r, 4, fixed(*sum / C, 2));
    }
    // reinforcement: t as it comes, ratios in kg
    if (const Num &s = m_q.rc[3]) {
        // 30 t with A = 1000, V = 4000 and C = 250 gives 30.0 kg per area, 7.50 per volume and
        // 120.0 per concrete.
        put(2, 1, plainNumber(*s));
        if (A != 0)
            put(2, 2, fixed(1000 * *s / A, 1));
        if (V != 0)
            put(2, 3, fixed(1000 * *s / V, 2));
        if (C != 0)
            put(2, 4, fixed(1000 * *s / C, 1));
    }
    // steel: steel and bolts together in t; its ratios in kg of the steel
    // alone; a project without steel shows 0
    const double steel = m_q.steelT.value_or(0);
    // 12 t of steel and 0.5 t of bolts add up to 12.5, while the ratios use the 12 alone: 12.0 for
    // A = 1000 and 3.00 for V = 4000. The column per concrete stays blank for steel.
    put(3, 1, Currency::fromDouble(steel + m_q.boltT.value_or(0)).toString());
    if (A != 0)
        put(3, 2, fixed(steel / A * 1000, 1));
    if (V != 0)
        put(3, 3, fixed(steel / V * 1000, 2));
}

void A_工事概要1::fillAmounts() {
    // A project with no amount row keeps the whole block blank, item names included.
    if (!m_hasAmounts)
        return;
    const bool perArea = m_area != Currency();
    const bool shares = m_total && *m_total != Currency();
    for (int k = 0; k < AmountLines && k < int(m_items.size()); ++k) {
        const Item &item = m_items[size_t(k)];
        const QString n = QString::number(k + 1);
        detail.setText(QStringLiteral("A_%1_0").arg(n), item.name);
        // amounts by item ID: a row stored out of order still prints against its item
        const auto it = m_amounts.constFind(item.id);
        // An item without a stored amount prints its name alone.
        if (it == m_amounts.constEnd())
            continue;
        const Currency a = *it;
        detail.setText(QStringLiteral("A_%1_1").arg(n), money(a));
        // 1234567 over an area of 1000 rounds to 1,235; a result that rounds to 0 prints blank
        // through money.
        if (perArea)
            detail.setText(QStringLiteral("A_%1_2").arg(n), money(Currency::fromDouble(Round_Var(QVariant::fromValue(a / m_area), 0, 0).toDouble())));
        if (shares)
            detail.setText(QStringLiteral("A_%1_3").arg(n), NumberText::format(Round_Var(QVariant::fromValue(a * Currency::fromLong(100) / *m_total), 2, 0).toDouble(), 2, false));
    }
    if (!m_total)
        return;
    detail.setText(QStringLiteral("A_T_0"), QStringLiteral("合　計"));
    detail.setText(QStringLiteral("A_T_1"), money(*m_total));
    if (perArea)
        detail.setText(QStringLiteral("A_T_2"), money(Currency::fromDouble(Round_Var(QVariant::fromValue(*m_total / m_area), 0, 0).toDouble())));
    // The total's share is fixed text, not a sum of the lines: three equal items print 33.33 each,
    // which add up to 99.99.
    detail.setText(QStringLiteral("A_T_3"), QStringLiteral("100"));
}
