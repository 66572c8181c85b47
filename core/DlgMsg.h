#pragma once
#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

// The progress window of long jobs. The job writes its step text into
// Label1 and drives PrBar1; the window only holds them. cmdCancel shows
// only for a job that can stop.
class DlgMsg : public QDialog {
public:
    explicit DlgMsg(QWidget *parent = nullptr);

    QLabel *Label1;
    QProgressBar *PrBar1;
    QLabel *Label2;
    QPushButton *cmdCancel;
};
