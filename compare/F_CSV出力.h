#pragma once
#include <QDialog>

struct Comparison;
class QPushButton;
class TextBox;

// The CSV export dialog: asks for the file, checks the name and writes the
// comparison as it stands in its window.
class F_CSV出力 : public QDialog {
public:
    explicit F_CSV出力(const Comparison &c, QWidget *parent = nullptr);
    // Shows the dialog modally over the comparison window `parent`.
    static void Display(const Comparison &c, QWidget *parent);
    // Where a bare file name goes and where 参照 starts.
    static QString defaultFolder();

    TextBox *imText2 = nullptr;
    QPushButton *Command2 = nullptr, *Command3 = nullptr, *Command4 = nullptr;

private:
    void browse();
    void ok();
    // The path OK writes to: ".csv" added when the name has no extension,
    // a relative path taken in the default folder. Empty after the message
    // when the name is refused.
    QString finalPath();

    const Comparison &m_c;
};
