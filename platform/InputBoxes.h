#pragma once
#include <QLineEdit>
#include <QVariant>

// Number texts as the boxes and the grid show and read them.
namespace NumberText {
// Fixed decimals, with or without the thousands separator ("1,234.50").
QString format(double value, int decimals, bool separator);
// Accepts separators, blanks and full-width digits; false for anything
// that is not one number (an empty text included).
bool parse(const QString &text, double *value);
}

// Text box: a line of text with a maximum length in characters (0: none).
// A longer text set by the program is shown whole, so that reading and
// saving the box never cuts it; typing can only shorten it then.
class TextBox : public QLineEdit {
    Q_OBJECT
public:
    explicit TextBox(QWidget *parent = nullptr, int maxLength = 0);
    void setLimit(int maxLength);
    int limit() const { return m_limit; }
    QString value() const { return text(); }
    void setValue(const QVariant &v);     // Null and Empty: empty

private:
    void fitLimit();
    int m_limit = 0;
};

// Number box: a number shown in its format, typed without separators.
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
    void setDecimals(int decimals);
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
class DateBox : public TextBox {
    Q_OBJECT
public:
    explicit DateBox(QWidget *parent = nullptr);
};
