/*
 * Implements the form fields for text, codes, numbers, dates and passwords. Typed text in code and
 * number boxes passes through HalfWidthValidator, which folds it to half width and tests it
 * against a pattern; NumberText builds the number patterns and converts between text and double.
 * NumberBox keeps its value apart from its text: typing marks the text as newer, value() reads it
 * in the meantime, and commit() stores it when editing ends. An event filter installed at start-up
 * makes focus moves by the program select the text.
 */
#include "platform/InputBoxes.h"
#include "platform/ButtonKeys.h"
#include "platform/MsgBox.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QLocale>
#include <QPointer>
#include <QProxyStyle>
#include <QTimer>
#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------- half width

QString HalfWidth::fold(const QString &text) {
    if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; }))
        return text;
    // The signs are replaced first because normalization alone would not turn them into ASCII:
    // "１２ー３" becomes "１２-３" in the loop and "12-3" at the end. Normalization can change the length
    // of the text.
    QString t = text;
    for (QChar &c : t) {
        switch (c.unicode()) {
        // what an input method or a word processor makes of a minus sign
        case 0x30FC: case 0xFF70: case 0x2212: case 0x2010: case 0x2011: case 0x2012: case 0x2013: case 0x2015:
            c = QLatin1Char('-');
            break;
        case 0x3002: case 0xFF61:   // 。
            c = QLatin1Char('.');
            break;
        case 0x3001: case 0xFF64:   // 、
            c = QLatin1Char(',');
            break;
        default:
            break;
        }
    }
    // full-width letters, digits and signs; the ideographic space
    return t.normalized(QString::NormalizationForm_KC);
}

HalfWidthValidator::HalfWidthValidator(const QRegularExpression &re, QObject *parent) : QValidator(parent), m_re(re) {}

QValidator::State HalfWidthValidator::validate(QString &input, int &pos) const {
    if (m_folding) {
        const QString folded = HalfWidth::fold(input);
        if (folded != input) {
            // The cursor is placed by folding the text before it, since one character may become
            // several: with "㎏" before it, position 1 becomes 2.
            pos = int(HalfWidth::fold(input.left(pos)).size());
            input = folded;
        }
    }
    // There is no intermediate state, so a keystroke that breaks the pattern is refused at once.
    // Patterns given to this class therefore have to accept half-typed text as well.
    return m_re.match(input).hasMatch() ? Acceptable : Invalid;
}

// ---------------------------------------------------------------- focus

namespace {
// A box reached by the program's focus walk (Enter, or a window putting the
// focus back) selects its text as Tab does, so that what is typed next
// replaces it. Grid cell editors select their text themselves.
class WalkSelects : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *o, QEvent *e) override {
        if (e->type() != QEvent::FocusIn || static_cast<QFocusEvent *>(e)->reason() != Qt::OtherFocusReason)
            return false;
        if (!takesText(o))
            return false;
        // The replacement event passes this filter again, but its Tab reason lets it through to
        // the box. Returning true then drops the original, so the box handles one focus event.
        QFocusEvent tab(QEvent::FocusIn, Qt::TabFocusReason);
        QCoreApplication::sendEvent(o, &tab);
        return true;
    }

private:
    static bool takesText(QObject *o) {
        auto *w = qobject_cast<QWidget *>(o);
        // An editor inside a grid has the viewport as parent and the view as grandparent, hence
        // the two steps up.
        if (!w || qobject_cast<QAbstractItemView *>(w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr))
            return false;
        if (auto *le = qobject_cast<QLineEdit *>(w))
            return !le->isReadOnly() && !qobject_cast<QComboBox *>(le->parentWidget());
        auto *cb = qobject_cast<QComboBox *>(w);
        return cb && cb->isEditable();
    }
};

void installWalkSelects() { installAppFilter<WalkSelects>("WalkSelects"); }
}  // namespace

// Runs when the application object is constructed, so no window has to install the filter.
Q_COREAPP_STARTUP_FUNCTION(installWalkSelects)

// ---------------------------------------------------------------- number text

QString NumberText::format(double value, int decimals, bool separator) {
    QLocale loc = separator ? QLocale(QLocale::English) : QLocale::c();
    if (!separator)
        loc.setNumberOptions(QLocale::OmitGroupSeparator);
    // With two decimals, -0.004 comes out as "-0.00" and loses its sign below, while -0.006 gives
    // "-0.01" and keeps it.
    QString t = loc.toString(value, 'f', decimals);
    // a value that rounds to zero is shown as zero, without a sign
    if (t.startsWith(QLatin1Char('-'))
        && std::none_of(t.cbegin(), t.cend(), [](QChar c) { return c >= u'1' && c <= u'9'; }))
        t.remove(0, 1);
    return t;
}

// Goes through the text so that the result is the number a reader sees: 0.1249 with two decimals
// gives 0.12.
double NumberText::shown(double value, int decimals) { return format(value, decimals, false).toDouble(); }

bool NumberText::parse(const QString &text, double *value) {
    QString t = HalfWidth::fold(text).trimmed();
    // Commas go wherever they stand, so "１，２３４" reads as 1234 and "1,2,3" as 123. On failure
    // *value is left untouched; a null pointer only tests the text.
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

QRegularExpression NumberText::pattern(double min, double max, int decimals) {
    // The larger magnitude sets the digit count: -50 to 999.9 with one decimal allows a sign,
    // three digits and one decimal. Below 1 the logarithm is avoided, as it has no finite value
    // for 0. The pattern limits digits, not the range: 999 passes with a maximum of 500, and
    // NumberBox::value() clamps it.
    const double big = std::max(std::fabs(min), std::fabs(max));
    const int intDigits = big < 1 ? 1 : int(std::floor(std::log10(big))) + 1;
    QString re = QStringLiteral("^%1[0-9]{0,%2}").arg(min < 0 ? QStringLiteral("-?") : QString()).arg(intDigits);
    if (decimals > 0)
        re += QStringLiteral("(\\.[0-9]{0,%1})?").arg(decimals);
    re += QLatin1Char('$');
    return QRegularExpression(re);
}

QRegularExpression NumberText::typedPattern() {
    return QRegularExpression(QStringLiteral("^-?[0-9]*(\\.[0-9]*)?$"));
}

void NumberText::sayUnreadable(QObject *context) {
    // after the focus move or the closing editor that found it is over
    QTimer::singleShot(0, context, [] { sayUnreadableNow(); });
}

void NumberText::sayUnreadableNow() {
    MsgBox::show(QStringLiteral("数値として読めない値です。元の値のままにします。"), MsgBox::Icon::Exclamation);
}

void NumberText::sayOutOfRange(double min, double max, int decimals) {
    MsgBox::show(QStringLiteral("この欄に入力できるのは %1 から %2 までの値です。元の値のままにします。")
                     .arg(format(min, decimals, true), format(max, decimals, true)),
                 MsgBox::Icon::Exclamation);
}

void lockBox(QLineEdit *edit) {
    edit->setReadOnly(true);
    // Tab passes the box by, but a click still gives it focus, so its text can be selected and
    // copied.
    edit->setFocusPolicy(Qt::ClickFocus);
}

// ---------------------------------------------------------------- text box

TextBox::TextBox(QWidget *parent, int maxLength) : QLineEdit(parent) {
    setLimit(maxLength);
    // a text longer than the limit (set by the program) may only shrink
    connect(this, &QLineEdit::textEdited, this, [this] { fitLimit(); });
}

void TextBox::setLimit(int maxLength) {
    // Zero or a negative number means no limit.
    m_limit = std::max(maxLength, 0);
    fitLimit();
}

void TextBox::fitLimit() {
    // Setting the maximum length sets the text again, which resets the
    // input method: never while a word is being composed, and only when
    // the length changes.
    if (m_composing)
        return;
    const int unlimited = 32767;   // QLineEdit's own default
    // With a limit of 10 and a stored text of 14 the maximum is 14; deleting three characters
    // lowers it to 11, and it stops falling at 10.
    const int length = m_limit > 0 ? std::max<int>(m_limit, int(text().size())) : unlimited;
    if (length != maxLength())
        setMaxLength(length);
}

void TextBox::inputMethodEvent(QInputMethodEvent *e) {
    // Set before the base class handles the event, because that may emit textEdited and so call
    // fitLimit(). The call afterwards catches up once the composition has ended.
    m_composing = !e->preeditString().isEmpty();
    QLineEdit::inputMethodEvent(e);
    fitLimit();
}

void TextBox::setValue(const QVariant &v) {
    const QString t = (v.isValid() && !v.isNull()) ? v.toString() : QString();
    // The maximum is raised before the text is set, since setText() would cut a longer one.
    if (m_limit > 0)
        setMaxLength(std::max<int>(m_limit, int(t.size())));
    // a stored text is shown as it is, full-width characters included
    auto *half = qobject_cast<HalfWidthValidator *>(const_cast<QValidator *>(validator()));
    // setText() runs the validator too, and its folding would rewrite the stored text; it is
    // switched off for this one call.
    if (half)
        half->setFolding(false);
    setText(t);
    if (half)
        half->setFolding(true);
    setCursorPosition(0);   // a text wider than the box shows its beginning
}

// ---------------------------------------------------------------- code box

CodeBox::CodeBox(QWidget *parent, int maxLength, const QString &chars) : TextBox(parent, maxLength) {
    HalfWidth::noComposition(this);
    // The star binds to the last item of chars only, so chars must be one character class or
    // group: "[0-9]" gives "^[0-9]*$". An empty text passes.
    setValidator(new HalfWidthValidator(QRegularExpression(QStringLiteral("^%1*$").arg(chars)), this));
}

// ---------------------------------------------------------------- number box

NumberBox::NumberBox(QWidget *parent, const QString &format) : QLineEdit(parent) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    HalfWidth::noComposition(this, Qt::ImhFormattedNumbersOnly);
    if (!format.isEmpty())
        setFormat(format);
    else
        updateValidator();
    // textEdited comes from the user's edits, not from setText(), so display() never marks the box
    // as being edited.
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
    // "#,##0.00" has four whole digits and two decimals, which gives a range of 0 to 9999.99 with
    // separators. The minimum goes back to 0 here, so setRange() for negative values has to come
    // after setFormat().
    m_decimals = digits(frac);
    m_separator = whole.contains(QLatin1Char(','));
    const int intDigits = std::max(digits(whole), 1);
    m_min = 0;
    m_max = std::pow(10.0, intDigits) - std::pow(10.0, -m_decimals);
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
    // The value already held is not clamped to the new range; the limits apply when typed text is
    // read.
    updateValidator();
}

void NumberBox::updateValidator() {
    // setValidator() does not free the one it replaces, which would otherwise stay with the box
    // until the box is destroyed.
    delete validator();
    setValidator(new HalfWidthValidator(NumberText::pattern(m_min, m_max, m_decimals), this));
}

void NumberBox::setAllowEmpty(bool allow) {
    m_allowEmpty = allow;
    // An empty value turns into a number once empty is no longer allowed; a number already held
    // stays.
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
    if (text().trimmed().isEmpty())
        return emptyValue();
    double d = 0;
    if (!NumberText::parse(text(), &d))
        return m_value;   // a lone sign or point: the old value stays
    // Clamps, then rounds to the decimals of the box: 999 typed with a maximum of 500 gives 500.
    const double scale = std::pow(10.0, m_decimals);
    return std::round(std::clamp(d, m_min, m_max) * scale) / scale;
}

void NumberBox::setValue(const QVariant &v) {
    double d = 0;
    // A value set by the program is neither clamped nor rounded: 1.239 is held as it is while a
    // box with two decimals shows 1.24. Text that cannot be read counts as empty.
    if (v.isValid() && !v.isNull() && NumberText::parse(v.toString(), &d))
        m_value = d;
    else
        m_value = emptyValue();
    // Has to be cleared before display(), which leaves the text alone during an edit.
    m_editing = false;
    display(hasFocus());
    emit valueChanged();
}

void NumberBox::commit() {
    // Losing focus can lead here twice, through editingFinished and from focusOutEvent(). The
    // second call finds no edit pending and only formats the text, so valueChanged() is emitted
    // once per edit.
    if (!m_editing) {
        display(false);
        return;
    }
    if (!text().trimmed().isEmpty() && !NumberText::parse(text(), nullptr))
        NumberText::sayUnreadable(this);
    // Read while m_editing is still set; after that value() would return the old number.
    m_value = value();
    m_editing = false;
    display(false);
    emit valueChanged();
}

void NumberBox::display(bool editing) {
    if (m_editing)
        return;
    QString t;
    // During an edit the separators are left out, so 1,234.50 is edited as 1234.50. An invalid
    // value shows as an empty box.
    if (m_value.isValid())
        t = NumberText::format(m_value.toDouble(), m_decimals, m_separator && !editing);
    // An equal text is not set again, since setText() would clear the selection and the undo
    // history.
    if (t != text())
        setText(t);
}

void NumberBox::focusInEvent(QFocusEvent *e) {
    // Comes before the base class, which selects the text on a Tab focus; changing the text
    // afterwards would lose that selection.
    display(true);
    QLineEdit::focusInEvent(e);
}

void NumberBox::focusOutEvent(QFocusEvent *e) {
    QLineEdit::focusOutEvent(e);
    commit();
}

// ---------------------------------------------------------------- password box

namespace {
// The style's own mask character is a round dot on most desktops.
class StarMask : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *ret) const override {
        if (hint == SH_LineEdit_PasswordCharacter)
            return u'*';
        return QProxyStyle::styleHint(hint, option, widget, ret);
    }
};
}  // namespace

void maskAsPassword(QLineEdit *edit) {
    auto *style = new StarMask;
    // setStyle() does not take ownership, so the box is made the parent and frees the style.
    style->setParent(edit);
    edit->setStyle(style);
    edit->setEchoMode(QLineEdit::Password);
}

// ---------------------------------------------------------------- date box

DateBox::DateBox(QWidget *parent) : CodeBox(parent, 8, QStringLiteral("[0-9]")) {
    // This replaces the whole set of hints, so it has to follow the CodeBox constructor. Fewer
    // than eight digits, or none, still pass the pattern.
    setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhNoPredictiveText);
}
