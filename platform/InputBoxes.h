#pragma once
#include "platform/InputMethod.h"
#include "platform/NumberText.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QValidator>
#include <QVariant>


// Folds the text to half width, then takes it only when the whole of it
// matches `re`. The patterns used take every beginning of a valid text, so
// there is no "not yet complete" state in which an editor could not be left.
class HalfWidthValidator : public QValidator {
    Q_OBJECT
public:
    HalfWidthValidator(const QRegularExpression &re, QObject *parent);
    State validate(QString &input, int &pos) const override;
    // Off while the program sets a stored text, which is shown as it is.
    void setFolding(bool on) { m_folding = on; }

private:
    QRegularExpression m_re;
    bool m_folding = true;
};

// Number texts as the boxes and the grid show and read them (format and
// parse in platform/NumberText.h).
namespace NumberText {
// The pattern of a typed number: a sign when negatives are allowed, the
// integer digits of the range, at most `decimals` decimals.
QRegularExpression pattern(double min, double max, int decimals);
// Any sign, digits and one point: what a grid's number cell lets be typed;
// the cell rounds the decimals it has no room for and refuses what it
// cannot hold.
QRegularExpression typedPattern();
// Tells the user, once the current event is over, that a typed value could
// not be read and the old one stays (no box once `context` is gone).
void sayUnreadable(QObject *context);
// The same told at once, where nothing is under way that a box would cut into.
void sayUnreadableNow();
// Tells the user at once that a typed value lies outside what the input
// takes, naming the range as the input shows numbers, and that the old
// value stays.
void sayOutOfRange(double min, double max, int decimals);
}

// A password box: the text shown as one "*" for each character.
void maskAsPassword(QLineEdit *edit);

// A locked box: it shows its text and takes none. A click gives it the
// focus, so that the keys typed next go nowhere rather than into a grid
// cell that may be out of view; Tab passes it by.
void lockBox(QLineEdit *edit);

// Text box: a line of text with a maximum length in characters (0: none).
// A longer text set by the program is shown whole, so that reading and
// saving the box never cuts it; typing can only shorten it then. Takes
// Japanese through the input method: while a word is being composed the box
// leaves the input method alone, and the limit applies to committed text.
class TextBox : public QLineEdit {
    Q_OBJECT
public:
    explicit TextBox(QWidget *parent = nullptr, int maxLength = 0);
    void setLimit(int maxLength);
    int limit() const { return m_limit; }
    QString value() const { return text(); }
    void setValue(const QVariant &v);     // Null and Empty: empty

protected:
    void inputMethodEvent(QInputMethodEvent *e) override;

private:
    void fitLimit();
    int m_limit = 0;
    bool m_composing = false;
};

// Code box (construction numbers and other codes): a text box that takes
// half-width characters of one class only, `chars` being a character class
// such as "[A-Za-z0-9]"; no composition.
class CodeBox : public TextBox {
    Q_OBJECT
public:
    CodeBox(QWidget *parent, int maxLength, const QString &chars = QStringLiteral("[A-Za-z0-9]"));
};

// Number box: a number shown in its format, typed without separators; no
// composition. A typed text that is not a number (a lone sign or point)
// keeps the old value, and the user is told.
// The format is a pattern such as "###,##0.00": the digits before the
// point limit the integer part, those after it give the decimals, a comma
// turns the thousands separator on. A pattern has no sign, so it takes no
// negative numbers; setRange overrides the range it sets. An empty box
// reads as Empty (the sheets store it as 0) unless empty is not allowed,
// when leaving it empty sets the minimum or 0.
class NumberBox : public QLineEdit {
    Q_OBJECT
public:
    explicit NumberBox(QWidget *parent = nullptr, const QString &format = QString());
    void setFormat(const QString &pattern);
    void setSeparator(bool on);
    void setRange(double min, double max);
    void setAllowEmpty(bool allow);
    int decimals() const { return m_decimals; }
    bool separator() const { return m_separator; }
    double minimum() const { return m_min; }
    double maximum() const { return m_max; }
    bool allowEmpty() const { return m_allowEmpty; }

    QVariant value() const;               // Empty, or the number (double)
    void setValue(const QVariant &v);     // Null, Empty or "" empty the box

signals:
    void valueChanged();

protected:
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    void updateValidator();
    QVariant emptyValue() const;          // what an empty box reads as
    void commit();                        // range, rounding, display format
    void display(bool editing);
    QVariant m_value;
    int m_decimals = 0;
    bool m_separator = true;
    double m_min = -99999999;
    double m_max = 99999999;
    bool m_allowEmpty = true;
    bool m_editing = false;
};

// Date box: typing takes up to eight half-width digits (yyyymmdd); the
// date is not checked. A stored text is shown as it is.
class DateBox : public CodeBox {
    Q_OBJECT
public:
    explicit DateBox(QWidget *parent = nullptr);
};
