#include "platform/MsgBox.h"
#include "platform/QrtError.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QSpacerItem>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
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
// The window a box belongs to, and where the keyboard was in it. Between
// two boxes of a chain no window may be active yet (the first box's window
// is being activated again), so the last owner still counts while it shows.
// The window menu and the minimise, maximise and close boxes beside a title.
constexpr int TitleBarButtons = 120;

class Owner {
public:
    Owner() {
        static QPointer<QWidget> last;
        QWidget *w = QApplication::activeModalWidget();
        if (!w)
            w = QApplication::activeWindow();
        if (!w && last && last->isVisible())
            w = last;
        last = w;
        m_window = w;
        m_focus = w ? w->focusWidget() : nullptr;
    }
    // Typed keys go back to the window that opened the box.
    ~Owner() {
        if (!m_window || !m_window->isVisible())
            return;
        m_window->activateWindow();
        if (m_focus && m_focus->isVisible() && m_focus->window() == m_window)
            m_focus->setFocus(Qt::ActiveWindowFocusReason);
    }
    QWidget *window() const { return m_window; }

private:
    QPointer<QWidget> m_window, m_focus;
};
// A short message makes a narrow box, whose title the window manager then
// cuts ("Q... V"): the box is kept wide enough for its title and the title
// bar's buttons.
void keepTitleWhole(QMessageBox &box) {
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    if (!grid)
        return;
    QFont bold = box.font();
    bold.setBold(true);
    const int room = QFontMetrics(bold).horizontalAdvance(box.windowTitle()) + TitleBarButtons;
    grid->addItem(new QSpacerItem(room, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
}
}  // namespace

long errorNumber(long number) {
    // the old runtime's numbers are 32-bit and signed: 0x80040E37 reads -2147217865
    if (number > 0x7FFFFFFFL && number <= 0xFFFFFFFFL)
        return long(qint32(quint32(number)));
    return number;
}

void setResponder(Responder r) { responder() = std::move(r); }
int show(const QString &text, Icon icon, Buttons buttons, const QString &title, Answer defaultAnswer) {
    Box b{text, title, icon, buttons, defaultAnswer, false, false};
    if (responder())
        return responder()(b).answer;
    Owner owner;
    QMessageBox box(qtIcon(icon), title, text, QMessageBox::NoButton, owner.window());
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
    keepTitleWhole(box);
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
    Owner owner;
    bool ok = false;
    const QString text = QInputDialog::getText(owner.window(), title, prompt,
                                               masked ? QLineEdit::Password : QLineEdit::Normal, QString(), &ok);
    if (ok)
        answer = text;
    return ok;
}

void error(const QrtError &e, bool withNumber, const QString &title) {
    QString text = e.description();
    if (withNumber)
        text = QStringLiteral("エラー番号 %1 %2 でエラーが発生しました。 \n%3")
                   .arg(QString::number(errorNumber(e.number())), e.source(), e.description());
    show(text, Icon::Critical, Buttons::Ok, title);
}

}  // namespace MsgBox
