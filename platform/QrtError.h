#pragma once
#include <QString>
#include <stdexcept>

// The one error type of the program: a number and a description, as the
// windows show them ("エラー番号 " n " でエラーが発生しました。" or the text alone).
class QrtError : public std::runtime_error {
public:
    enum : long {
        General = 0x80004005,     // connection could not be made
        NoTable = 0x80040E37,     // table does not exist
        BadFile = 3049,           // a database file that cannot be used (empty, damaged, read-only)
        LoginFailed = 18456,      // the server refused the login's password
        Overflow = 6,
        TypeMismatch = 13,
        Cancel = 32755,           // a file dialog was cancelled
    };
    QrtError(long number, const QString &description, const QString &source = QString())
        : std::runtime_error(description.toStdString()), m_number(number),
          m_description(description), m_source(source) {}
    long number() const { return m_number; }
    QString description() const { return m_description; }
    QString source() const { return m_source; }
    // The database refused the values of a row (a key twice, a text too
    // long, a number out of range), rather than the connection, the disk or
    // the file failing: only then is the row that held them to blame.
    bool valueRefused() const { return m_valueRefused; }
    QrtError &setValueRefused(bool refused) {
        m_valueRefused = refused;
        return *this;
    }

private:
    long m_number;
    QString m_description;
    QString m_source;
    bool m_valueRefused = false;
};
