#pragma once
#include <QDialog>

class QLabel;
class QProgressBar;

// The progress window of long jobs. The job writes its step text into
// Label1 and drives PrBar1; the window only holds them.
class DlgMsg : public QDialog {
public:
    explicit DlgMsg(QWidget *parent = nullptr);

    QLabel *Label1;
    QProgressBar *PrBar1;
    QLabel *Label2;
};
