#include "platform/InputBoxes.h"

#include <QLocale>
#include <QRegularExpressionValidator>
#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------- number text

QString NumberText::format(double value, int decimals, bool separator) {
    QLocale loc = separator ? QLocale(QLocale::English) : QLocale::c();
    if (!separator)
        loc.setNumberOptions(QLocale::OmitGroupSeparator);
    return loc.toString(value, 'f', decimals);
}

bool NumberText::parse(const QString &text, double *value) {
    // full-width digits, signs and points typed through the input method
    QString t = text.normalized(QString::NormalizationForm_KC).trimmed();
    t.remove(QLatin1Char(','));
    t.remove(QLatin1Char(' '));
    if (t.isEmpty())
        return false;
    bool ok = false;
    const double d = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(d))
        return false;
    if (value)
        *value = d;
    return true;
}

// ---------------------------------------------------------------- text box

TextBox::TextBox(QWidget *parent, int maxLength) : QLineEdit(parent) {
    setLimit(maxLength);
    // a text longer than the limit (set by the program) may only shrink
    connect(this, &QLineEdit::textEdited, this, [this] { fitLimit(); });
}

void TextBox::setLimit(int maxLength) {
    m_limit = std::max(maxLength, 0);
    fitLimit();
}

void TextBox::fitLimit() {
    const int unlimited = 32767;   // QLineEdit's own default
    setMaxLength(m_limit > 0 ? std::max<int>(m_limit, int(text().size())) : unlimited);
}

void TextBox::setValue(const QVariant &v) {
    const QString t = (v.isValid() && !v.isNull()) ? v.toString() : QString();
    if (m_limit > 0)
        setMaxLength(std::max<int>(m_limit, int(t.size())));
    setText(t);
    setCursorPosition(0);   // a text wider than the box shows its beginning
}

// ---------------------------------------------------------------- number box

NumberBox::NumberBox(QWidget *parent, const QString &format) : QLineEdit(parent) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (!format.isEmpty())
        setFormat(format);
    else
        updateValidator();
    connect(this, &QLineEdit::textEdited, this, [this] { m_editing = true; });
    connect(this, &QLineEdit::editingFinished, this, [this] { commit(); });
}

void NumberBox::setFormat(const QString &pattern) {
    const qsizetype point = pattern.indexOf(QLatin1Char('.'));
    const QString whole = point < 0 ? pattern : pattern.left(point);
    const QString frac = point < 0 ? QString() : pattern.mid(point + 1);
    auto digits = [](const QString &s) {
        return int(std::count_if(s.begin(), s.end(), [](QChar c) { return c == QLatin1Char('#') || c == QLatin1Char('0'); }));
    };
    m_decimals = digits(frac);
    m_separator = whole.contains(QLatin1Char(','));
    const int intDigits = std::max(digits(whole), 1);
    m_min = 0;
    m_max = std::pow(10.0, intDigits) - std::pow(10.0, -m_decimals);
    updateValidator();
    display(false);
}

void NumberBox::setDecimals(int decimals) {
    m_decimals = std::max(decimals, 0);
    updateValidator();
    display(false);
}

void NumberBox::setSeparator(bool on) {
    m_separator = on;
    display(false);
}

void NumberBox::setRange(double min, double max) {
    m_min = std::min(min, max);
    m_max = std::max(min, max);
    updateValidator();
}

void NumberBox::updateValidator() {
    const double big = std::max(std::fabs(m_min), std::fabs(m_max));
    const int intDigits = big < 1 ? 1 : int(std::floor(std::log10(big))) + 1;
    QString re = QStringLiteral("^%1[0-9]{0,%2}").arg(m_min < 0 ? QStringLiteral("-?") : QString()).arg(intDigits);
    if (m_decimals > 0)
        re += QStringLiteral("(\\.[0-9]{0,%1})?").arg(m_decimals);
    re += QLatin1Char('$');
    delete validator();
    setValidator(new QRegularExpressionValidator(QRegularExpression(re), this));
}

void NumberBox::setAllowEmpty(bool allow) {
    m_allowEmpty = allow;
    if (!m_value.isValid())
        m_value = emptyValue();
    display(false);
}

QVariant NumberBox::emptyValue() const {
    return m_allowEmpty ? QVariant() : QVariant(std::clamp(0.0, m_min, m_max));
}

QVariant NumberBox::value() const {
    if (!m_editing)
        return m_value;
    double d = 0;
    if (!NumberText::parse(text(), &d))
        return emptyValue();
    const double scale = std::pow(10.0, m_decimals);
    return std::round(std::clamp(d, m_min, m_max) * scale) / scale;
}

void NumberBox::setValue(const QVariant &v) {
    double d = 0;
    if (v.isValid() && !v.isNull() && NumberText::parse(v.toString(), &d))
        m_value = d;
    else
        m_value = emptyValue();
    m_editing = false;
    display(hasFocus());
    emit valueChanged();
}

void NumberBox::commit() {
    if (!m_editing) {
        display(false);
        return;
    }
    m_value = value();
    m_editing = false;
    display(false);
    emit valueChanged();
}

void NumberBox::display(bool editing) {
    if (m_editing)
        return;
    QString t;
    if (m_value.isValid())
        t = NumberText::format(m_value.toDouble(), m_decimals, m_separator && !editing);
    if (t != text())
        setText(t);
}

void NumberBox::focusInEvent(QFocusEvent *e) {
    display(true);
    QLineEdit::focusInEvent(e);
}

void NumberBox::focusOutEvent(QFocusEvent *e) {
    QLineEdit::focusOutEvent(e);
    commit();
}

// ---------------------------------------------------------------- date box

DateBox::DateBox(QWidget *parent) : TextBox(parent, 8) {
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[0-9]{0,8}$")), this));
}
