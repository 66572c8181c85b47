#include "compare/M_CSV出力.h"
#include "compare/M_比較表表示.h"
#include "core/M_A002.h"
#include "platform/QrtError.h"
#include "platform/Sjis.h"
#include "platform/Utf8.h"

#include <algorithm>

namespace {

// A figure rounded half away from zero to `digits`; a text that is no
// number (a heading, an empty cell) stays as it is.
QString rounded(const QString &text, int digits) {
    double v = 0;
    if (text.trimmed().isEmpty() || !isVNumeric(text, &v))
        return text;
    return cmpRounded(v, digits);
}

// Digits of the RC comparison's columns 4 to 20.
int rcDigits(int col) {
    switch (col) {
    case 8: case 17: case 20: return 1;
    case 6: case 7: case 9: case 12: case 15: case 18: return 3;
    default: return 2;
    }
}
// Digits of the structure comparison's rows 7 to 32.
int kutaiDigits(int row) {
    switch (row) {
    case 15: case 17: case 20: case 22: case 25: case 27: case 30: case 32: return 1;
    case 13: case 14: case 18: case 19: case 23: case 24: case 28: case 29: return 3;
    default: return 2;
    }
}

void rc(const Comparison &c, std::vector<QStringList> &out) {
    const CmpSheet &a = c.a;
    // the headings, the projects and the average row, the first row whose
    // number is blank; without projects there is none and nothing is written
    int last = 0;
    for (int r = 5; r <= a.rows() && !last; ++r)
        if (a.text(r, 1).trimmed().isEmpty())
            last = r;
    for (int r = 1; r <= last; ++r) {
        QStringList line;
        for (int col = 1; col <= 20; ++col)
            line << (r <= 4 || col <= 3 ? a.text(r, col) : rounded(a.text(r, col), rcDigits(col)));
        out.push_back(line);
    }
}

void kutai(const Comparison &c, std::vector<QStringList> &out) {
    const CmpSheet &a = c.a;
    // rows 33 on hold the sums behind the ratios
    for (int r = 1; r <= 32; ++r) {
        QStringList line;
        for (int col = 1; col <= a.cols(); ++col)
            line << (r <= 6 || r == 12 || col == 1 ? a.text(r, col) : rounded(a.text(r, col), kutaiDigits(r)));
        out.push_back(line);
    }
}

void kingaku(const Comparison &c, std::vector<QStringList> &out) {
    const CmpSheet &a = c.a, &b = c.b;
    // a header value stands above the 単価/㎡ column of its project
    const int width = 2 * a.cols() - 1;
    for (int r = 1; r <= 8; ++r) {
        QStringList line(width);
        line[0] = a.text(r, 1);
        for (int col = 2; col <= a.cols(); ++col)
            line[2 * col - 3] = r >= 7 ? rounded(a.text(r, col), 2) : a.text(r, col);
        out.push_back(line);
    }
    for (int r = 1; r <= b.rows(); ++r) {
        QStringList line(width);
        for (int col = 1; col <= std::min(width, b.cols()); ++col)
            line[col - 1] = col == 1 ? b.text(r, col) : rounded(b.text(r, col), col % 2 == 0 ? 0 : 2);
        out.push_back(line);
    }
}

// The project and the heading of a table cell, as a message names them.
QString cellName(const std::vector<QStringList> &t, int kind, size_t r, qsizetype c) {
    const QString project = u("工事NO ");
    switch (kind) {
    case 1:   // a project a row, the headings in row 3
        return project + t[r][0].trimmed() + u(" の ") + t[2][c];
    case 3:
        if (r >= 8)   // the amount rows: only the item names are texts
            return u("費目 ") + t[r][0].trimmed();
        [[fallthrough]];
    default:   // a project a column, the captions in column 1
        return project + t[0][c].trimmed() + u(" の ") + t[r][0].trimmed();
    }
}

// A text that CP932 cannot hold would be written as "?": refused, naming
// the project and the column, before anything is written.
void checkWritable(const std::vector<QStringList> &t, int kind) {
    for (size_t r = 0; r < t.size(); ++r)
        for (qsizetype c = 0; c < t[r].size(); ++c)
            if (!Sjis::encodable(t[r][c]))
                throw QrtError(QrtError::TypeMismatch, cellName(t, kind, r, c) + u(" は CSV に出力できません (Shift-JIS で表せない文字を含んでいます)。"));
}

}  // namespace

std::vector<QStringList> Hikaku_CSV_Table(const Comparison &c) {
    std::vector<QStringList> out;
    switch (c.kind) {
    case 1: rc(c, out); break;
    case 2: kutai(c, out); break;
    case 3: kingaku(c, out); break;
    default: break;
    }
    return out;
}

QString csvLine(const QStringList &values) {
    QStringList quoted;
    for (QString v : values)
        quoted << QLatin1Char('"') + v.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    return quoted.join(QLatin1Char(','));
}

void Hikaku_CSV_Out(const Comparison &c, const QString &path) {
    const std::vector<QStringList> table = Hikaku_CSV_Table(c);
    checkWritable(table, c.kind);
    QStringList lines;
    for (const QStringList &row : table)
        lines << csvLine(row);
    Sjis::writeLines(path, lines);
}

QString csvDefaultName(int kind) {
    switch (kind) {
    case 1: return QStringLiteral("躯体数量比較１.CSV");
    case 2: return QStringLiteral("躯体数量比較２.CSV");
    default: return QStringLiteral("工事金額比較.CSV");
    }
}
