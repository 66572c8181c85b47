/*
 * Asks for a new construction number, checks it and hands the command itself to the derived class
 * through run. showFor fills in the source and waits; commandClicked accepts the dialog only after
 * run has returned, leaving the number in m_target. showFor then passes m_target to the main list,
 * so a cancelled dialog changes no row there. A refused number or a failed command keeps the
 * dialog open.
 */
#include "core/KojiNoDialog.h"
#include "core/M_DB_Open.h"
#include "core/AppState.h"
#include "core/MainList.h"
#include "core/M_物件管理.h"
#include "platform/InputBoxes.h"
#include "platform/Modal.h"
#include "platform/MsgBox.h"
#include "platform/QrtError.h"
#include "platform/Spread.h"
#include "platform/WindowFrame.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

KojiNoDialog::KojiNoDialog(QWidget *parent, const QString &objectName, const QString &caption, const QString &prompt,
                           const QString &sourceCaption, const QString &command)
    : QDialog(parent) {
    setObjectName(objectName);
    // a blank, not "": an empty caption shows the program's name instead
    setWindowTitle(caption.isEmpty() ? QStringLiteral(" ") : caption);
    setWindowFrame(this, {});
    setModal(true);
    resize(280, 176);   // 4200 x 2640 twips
    auto *grid = new QGridLayout(this);
    Label1 = new QLabel(prompt, this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label3 = new QLabel(QStringLiteral("新工事NO"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    imText1 = new CodeBox(this, 12);
    imText1->setObjectName(QStringLiteral("imText1"));
    Label2 = new QLabel(sourceCaption, this);
    Label2->setObjectName(QStringLiteral("Label2"));
    imText2 = new TextBox(this, 12);
    imText2->setObjectName(QStringLiteral("imText2"));
    // the source is the project picked in the list, nothing typed
    imText2->setReadOnly(true);
    Close = new QPushButton(command, this);
    Close->setObjectName(QStringLiteral("Close"));
    // Buttons in a QDialog are auto-default unless told otherwise; without this, Enter in imText1
    // would press the button and start the command.
    Close->setAutoDefault(false);
    Insert = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    Insert->setObjectName(QStringLiteral("Insert"));
    Insert->setAutoDefault(false);
    grid->addWidget(Label1, 0, 0, 1, 2);
    grid->addWidget(Label3, 1, 0);
    grid->addWidget(imText1, 1, 1);
    grid->addWidget(Label2, 2, 0);
    grid->addWidget(imText2, 2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Close);
    buttons->addWidget(Insert);
    grid->addLayout(buttons, 3, 0, 1, 2);
    connect(Close, &QPushButton::clicked, this, &KojiNoDialog::commandClicked);
    connect(Insert, &QPushButton::clicked, this, &QDialog::reject);
}

// The tests stand before run: an empty number, then a reserved one, then one already in the
// database. Each refusal shows its message and returns with the input still in place.
void KojiNoDialog::commandClicked() {
    const QString target = imText1->text().trimmed();
    if (target.isEmpty()) {
        MsgBox::show(QStringLiteral("新工事NOを入力して下さい"));
        return;
    }
    if (const QString refusal = Chk_ReservedKojiNo(target); !refusal.isEmpty()) {
        MsgBox::show(refusal);
        return;
    }
    // The lookup belongs inside the try as well, since dbData throws when no connection is open.
    try {
        QString stored;
        if (kojiNoExists(dbData(), target, &stored)) {
            MsgBox::show(stored + QStringLiteral("は既に存在します。変更して下さい"));
            return;
        }
        QApplication::setOverrideCursor(Qt::WaitCursor);
        run(imText2->text(), target);
        QApplication::restoreOverrideCursor();
        // Set only after run has returned, so a failed command leaves no number for showFor to
        // report.
        m_target = target;
    } catch (const QrtError &e) {
        // The error may come from the lookup, before the wait cursor was set, hence the test. The
        // cursor goes back before the message box opens, or the user would answer it under the
        // wait cursor.
        if (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
        // nothing was written: the dialog stays for another try or ｷｬﾝｾﾙ
        MsgBox::error(e);
        return;
    }
    accept();
}

void KojiNoDialog::showFor(MainList &main) {
    imText1->clear();
    imText2->setText(main.currentKojiNo());
    // A number left from an earlier showing must not count as this one's result.
    m_target.clear();
    // only the rows of the numbers written change
    if (Modal::exec(*this) == QDialog::Accepted && !m_target.isEmpty())
        main.projectChanged(m_target, movesSource() ? imText2->text() : QString());
}
