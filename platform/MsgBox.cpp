#include "platform/MsgBox.h"
#include "platform/QrtError.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace MsgBox {

namespace {
Responder &responder() {
    static Responder r;
    return r;
}

QMessageBox::Icon qtIcon(Icon i) {
    switch (i) {
    case Icon::Critical: return QMessageBox::Critical;
    case Icon::Question: return QMessageBox::Question;
    case Icon::Exclamation: return QMessageBox::Warning;
    case Icon::Information: return QMessageBox::Information;
    case Icon::None: break;
    }
    return QMessageBox::NoIcon;
}
}  // namespace

void setResponder(Responder r) { responder() = std::move(r); }
bool hasResponder() { return bool(responder()); }

int show(const QString &text, Icon icon, Buttons buttons, const QString &title, Answer defaultAnswer) {
    Box b{text, title, icon, buttons, defaultAnswer, false, false};
    if (responder())
        return responder()(b).answer;
    QMessageBox box(qtIcon(icon), title, text, QMessageBox::NoButton, QApplication::activeWindow());
    QPushButton *ok = nullptr, *cancel = nullptr, *yes = nullptr, *no = nullptr;
    switch (buttons) {
    case Buttons::Ok:
        ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        box.setEscapeButton(ok);
        break;
    case Buttons::OkCancel:
        ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        cancel = box.addButton(QStringLiteral("ｷｬﾝｾﾙ"), QMessageBox::RejectRole);
        box.setEscapeButton(cancel);
        break;
    case Buttons::YesNo:
        yes = box.addButton(QStringLiteral("はい(&Y)"), QMessageBox::YesRole);
        no = box.addButton(QStringLiteral("いいえ(&N)"), QMessageBox::NoRole);
        box.setEscapeButton(no);
        break;
    case Buttons::YesNoCancel:
        yes = box.addButton(QStringLiteral("はい(&Y)"), QMessageBox::YesRole);
        no = box.addButton(QStringLiteral("いいえ(&N)"), QMessageBox::NoRole);
        cancel = box.addButton(QStringLiteral("ｷｬﾝｾﾙ"), QMessageBox::RejectRole);
        box.setEscapeButton(cancel);
        break;
    }
    QPushButton *def = nullptr;
    switch (defaultAnswer) {
    case Ok: def = ok; break;
    case Cancel: def = cancel; break;
    case Yes: def = yes; break;
    case No: def = no; break;
    }
    if (def)
        box.setDefaultButton(def);
    box.exec();
    QAbstractButton *c = box.clickedButton();
    if (c == yes) return Yes;
    if (c == no) return No;
    if (c == cancel) return Cancel;
    return Ok;
}

bool input(const QString &prompt, const QString &title, QString &answer, bool masked) {
    Box b{prompt, title, Icon::None, Buttons::OkCancel, Ok, true, masked};
    if (responder()) {
        const Response r = responder()(b);
        if (r.answer != Ok)
            return false;
        answer = r.text;
        return true;
    }
    bool ok = false;
    const QString text = QInputDialog::getText(QApplication::activeWindow(), title, prompt,
                                               masked ? QLineEdit::Password : QLineEdit::Normal, QString(), &ok);
    if (ok)
        answer = text;
    return ok;
}

void error(const QrtError &e, bool withNumber, const QString &title) {
    QString text = e.description();
    if (withNumber)
        text = QStringLiteral("エラー番号 %1 %2 でエラーが発生しました。 \n%3")
                   .arg(QString::number(e.number()), e.source(), e.description());
    show(text, Icon::Critical, Buttons::Ok, title);
}

}  // namespace MsgBox
