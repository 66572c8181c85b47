// The input method: boxes that take no composition, read-only boxes that
// take nothing, and the word being composed, committed before the user
// leaves it.
#include "platform/InputMethod.h"
#include "platform/ButtonKeys.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPointer>
#include <QScopedValueRollback>
#include <QTimer>
#include <QWindow>

namespace {
// Answers an input method's query for a line edit that takes no
// composition: the edit's own answers, but not enabled.
void answerNotEnabled(QLineEdit *edit, QInputMethodQueryEvent *q) {
    const uint queries = uint(q->queries());
    for (uint bit = 1; bit != 0; bit <<= 1) {
        if (!(queries & bit))
            continue;
        const auto one = Qt::InputMethodQuery(bit);
        q->setValue(one, one == Qt::ImEnabled ? QVariant(false) : edit->inputMethodQuery(one));
    }
    q->accept();
}

// Keeps compositions out of a line edit: it reports that it takes no input
// method, and an input method event that still arrives gives its commit
// only, as typed text.
class NoCompositionFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *o, QEvent *e) override {
        auto *edit = static_cast<QLineEdit *>(o);
        if (e->type() == QEvent::InputMethodQuery) {
            answerNotEnabled(edit, static_cast<QInputMethodQueryEvent *>(e));
            return true;
        }
        if (e->type() == QEvent::InputMethod && !m_passing) {
            auto *im = static_cast<QInputMethodEvent *>(e);
            if (!im->commitString().isEmpty() || im->replacementLength() > 0) {
                QInputMethodEvent commit;
                commit.setCommitString(im->commitString(), im->replacementStart(), im->replacementLength());
                m_passing = true;
                QCoreApplication::sendEvent(edit, &commit);
                m_passing = false;
            }
            im->accept();
            return true;
        }
        return false;
    }

private:
    bool m_passing = false;
};
}  // namespace

namespace {
// The word the input method is composing: its last composition in the
// focus object, until a commit there ends it.
struct Composing {
    QPointer<QObject> target;
    QString preedit;
};
Composing &composing() {
    static Composing c;
    return c;
}

// The word the input method hands back. ibus (with mozc, and any engine
// that keeps its word on a reset) answers the reset that follows a commit
// made on this side (Qt's on a focus move or a click in the box, ours
// before a menu or a close) with a copy of the word, a moment later, to
// whatever then has the focus: the word is in its box already, so the copy
// goes. What the input method sends is told apart from what the program
// sends by the D-Bus delivery it arrives in.
class InputMethodEcho {
public:
    // A D-Bus signal delivered to an input method's proxy: whatever input
    // method events it sends come from the input method.
    static bool isDelivery(QObject *o, QEvent *e) {
        return e->type() == QEvent::MetaCall && o->inherits("QDBusAbstractInterface");
    }
    bool deliver(QObject *o, QEvent *e) {
        const QScopedValueRollback<int> inside(m_delivering, m_delivering + 1);
        return o->event(e);
    }
    // True for the copy, which is then dropped.
    bool isEcho(const QInputMethodEvent *im) {
        const QString &preedit = im->preeditString();
        if (m_delivering == 0) {
            // a commit made here while the input method still shows its word
            if (!im->commitString().isEmpty() && !m_shown.isEmpty()) {
                m_echo = m_shown;
                m_shown.clear();
                m_since.start();
            }
            return false;
        }
        if (preedit.isEmpty() && !m_echo.isEmpty() && im->commitString() == m_echo &&
            m_since.elapsed() < kEchoWithinMs) {
            m_echo.clear();
            return true;
        }
        if (!preedit.isEmpty())
            m_echo.clear();   // a new word: anything said now is the user's
        m_shown = preedit;
        return false;
    }

private:
    // the copy follows the reset at once; a late one is no copy
    static constexpr qint64 kEchoWithinMs = 2000;
    int m_delivering = 0;
    QString m_shown;          // the word the input method last showed
    QString m_echo;           // the word it will hand back
    QElapsedTimer m_since;
};

// Program-wide: a read-only box takes nothing from the input method (a
// read-only line edit would insert a commit), the word being composed is
// noted, so that leaving a window can commit it, and the copy the input
// method hands back of a word committed here is dropped.
class InputMethodGuard : public QObject {
public:
    explicit InputMethodGuard(QObject *app) : QObject(app) {
        // once the application is whole
        QTimer::singleShot(0, this, [this] {
            if (qGuiApp)
                connect(qGuiApp, &QGuiApplication::focusObjectChanged, this, &InputMethodGuard::focusObjectChanged);
        });
    }

protected:
    bool eventFilter(QObject *o, QEvent *e) override {
        if (InputMethodEcho::isDelivery(o, e)) {
            m_echo.deliver(o, e);
            return true;
        }
        if (e->type() == QEvent::InputMethod && m_echo.isEcho(static_cast<QInputMethodEvent *>(e))) {
            e->accept();
            return true;
        }
        if (e->type() == QEvent::InputMethodQuery) {
            auto *edit = qobject_cast<QLineEdit *>(o);
            if (!edit || !edit->isReadOnly())
                return false;
            answerNotEnabled(edit, static_cast<QInputMethodQueryEvent *>(e));
            return true;
        }
        if (e->type() == QEvent::FocusAboutToChange) {
            // the focus leaving the word commits it, the menu bar taking the
            // keys too (Alt alone, as when the input method keeps the letter
            // of an accelerator); a box's own popup list leaves it open
            const auto reason = static_cast<QFocusEvent *>(e)->reason();
            if (o == composing().target && reason != Qt::PopupFocusReason)
                Composition::commit();
            return false;
        }
        if (e->type() != QEvent::InputMethod)
            return false;
        auto *im = static_cast<QInputMethodEvent *>(e);
        if (auto *edit = qobject_cast<QLineEdit *>(o); edit && edit->isReadOnly()) {
            im->accept();
            return true;
        }
        Composing &c = composing();
        if (!im->preeditString().isEmpty() && o == QGuiApplication::focusObject() && takesComposition(o)) {
            c.target = o;
            c.preedit = im->preeditString();
        } else if (o == c.target || o == QGuiApplication::focusObject()) {
            c = {};
        }
        return false;
    }

private:
    // A window destroyed after the focus went to another one (a dialog that
    // opened the next window itself) still reports its own focus as gone,
    // and the input method, told so, stops taking the keys of the box that
    // has the focus: the first letter typed there would go in as it is. Such
    // a report is put right with the focus as it stands.
    void focusObjectChanged(QObject *reported) {
        if (reported == QGuiApplication::focusObject())
            return;
        QTimer::singleShot(0, this, [] {
            QWindow *w = QGuiApplication::focusWindow();
            if (w && w->focusObject())
                emit w->focusObjectChanged(w->focusObject());
        });
    }
    InputMethodEcho m_echo;
    static bool takesComposition(QObject *o) {
        QInputMethodQueryEvent q(Qt::ImEnabled);
        QCoreApplication::sendEvent(o, &q);
        return q.value(Qt::ImEnabled).toBool();
    }
};

void installInputMethodGuard() { installAppFilter<InputMethodGuard>("InputMethodGuard"); }
}  // namespace

Q_COREAPP_STARTUP_FUNCTION(installInputMethodGuard)

void Composition::commit() {
    Composing &c = composing();
    if (!c.target || c.preedit.isEmpty() || c.target != QGuiApplication::focusObject()) {
        c = {};
        return;
    }
    // the input method commits its word itself where it can ...
    QGuiApplication::inputMethod()->commit();
    if (c.target && !c.preedit.isEmpty() && c.target == QGuiApplication::focusObject()) {
        // ... else the word shown is committed as it stands, and the input
        // method starts afresh
        QInputMethodEvent e;
        e.setCommitString(c.preedit);
        const QPointer<QObject> target = c.target;
        c = {};
        QCoreApplication::sendEvent(target, &e);
        QGuiApplication::inputMethod()->reset();
    }
    c = {};
}

void HalfWidth::noComposition(QLineEdit *edit, Qt::InputMethodHints hints) {
    edit->setAttribute(Qt::WA_InputMethodEnabled, false);
    edit->setInputMethodHints(hints | Qt::ImhNoPredictiveText);
    edit->installEventFilter(new NoCompositionFilter(edit));
}

