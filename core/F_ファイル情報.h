#pragma once
#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

// The program's version numbers shown by the version window.
namespace AppVersion {
constexpr int Major = 1, Minor = 0, Revision = 0;
}

// The version window. Its link opens the maker's home page, kept in the
// settings ("QRT3\YV", section "Version", key "HomePage"); only an http or
// https address is opened.
class F_ファイル情報 : public QDialog {
public:
    explicit F_ファイル情報(QWidget *parent = nullptr);
    static void open(QWidget *parent);   // shown modally

    static QString versionText();   // "製品ﾊﾞｰｼﾞｮﾝ  1.0.0000"
    // Opens the home page; false when no acceptable address is set.
    bool openHomePage();

    QLabel *picIcon, *Label1, *Label2, *Label6;
    QFrame *Line1_0, *Line1_1;
    QPushButton *cmdOK;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
