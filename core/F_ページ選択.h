#pragma once
#include <QDialog>
#include <cstdint>

class NumberBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

// The page-range question of a report's " 印  刷 ". It starts from the
// preset G().PageFrom..PageTo, leaves PageAll True unless closed with ＯＫ
// (so that nothing prints) and answers in PageFrom, PageTo and PageDlgResult.
class F_ページ選択 : public QDialog {
public:
    explicit F_ページ選択(QWidget *parent = nullptr);

    // Shows the dialog modally; returns PageDlgResult (0 ＯＫ, 1 ｷｬﾝｾﾙ).
    std::uint8_t Display();

    QGroupBox *Frame1;
    QRadioButton *Option1_0, *Option1_1;   // すべて, 範囲指定
    NumberBox *Pstart, *Pend;
    QLabel *Label1, *Label2;
    QPushButton *OKButton, *CancelButton;

private:
    void onOK();
};
