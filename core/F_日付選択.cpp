/*
 * Asks whether a report should carry the date and hands the answer over through G(). The
 * constructor resets DateDlgOK, the ＯＫ handler sets it together with PrintDateFlag, and ask()
 * reads it back once the modal window has closed.
 */
#include "core/F_日付選択.h"
#include "core/AppState.h"
#include "platform/Modal.h"
#include "platform/WindowFrame.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

F_日付選択::F_日付選択(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("F_日付選択"));
    setWindowTitle(QStringLiteral("　印刷"));
    setWindowFrame(this, {});
    setModal(true);
    auto *v = new QVBoxLayout(this);
    Frame3 = new QGroupBox(QStringLiteral("日付印刷"), this);
    Frame3->setObjectName(QStringLiteral("Frame3"));
    auto *fv = new QVBoxLayout(Frame3);
    ChkDate = new QCheckBox(QStringLiteral("日付印刷する"), Frame3);
    ChkDate->setObjectName(QStringLiteral("ChkDate"));
    fv->addWidget(ChkDate);
    v->addWidget(Frame3);
    v->addLayout(printDialogButtons(this, OKButton, CancelButton));

    ChkDate->setChecked(true);
    // The flag outlives the dialog, so an ＯＫ from an earlier question would otherwise make ask()
    // return true after a cancel. PrintDateFlag is not reset: without ＯＫ it keeps its former
    // value.
    G().DateDlgOK = false;
    connect(OKButton, &QPushButton::clicked, this, [this] {
        G().PrintDateFlag = ChkDate->isChecked();
        G().DateDlgOK = true;
        accept();
    });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

// Sets the caller's two pointers, which must be filled before anything is connected to them. The
// row comes back without a parent layout; the caller has to add it to its own.
QHBoxLayout *printDialogButtons(QDialog *dlg, QPushButton *&ok, QPushButton *&cancel) {
    auto *h = new QHBoxLayout;
    ok = new QPushButton(QStringLiteral("ＯＫ"), dlg);
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setDefault(true);
    cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), dlg);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    h->addStretch();
    h->addWidget(ok);
    h->addWidget(cancel);
    return h;
}

bool F_日付選択::ask(QWidget *parent) {
    F_日付選択 dlg(parent);
    Modal::exec(dlg);
    return G().DateDlgOK;
}
