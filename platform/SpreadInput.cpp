// What the grid takes from the input method, and the open cell edit
// committed before any command reads a sheet.
#include "platform/ButtonKeys.h"
#include "platform/InputBoxes.h"
#include "platform/Spread.h"

#include <QApplication>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QMenu>
#include <QScopedValueRollback>

namespace {
// Commits the word being composed and then the open cell editor before the
// user's command runs: a menu opening, an accelerator or shortcut (a
// button's Alt+key too), a click on anything outside the grid (tool buttons
// and menu bars take no focus, so the editor would never hear of it), a
// window closing. Commands then read the sheet as the screen shows it.
class OpenEditCommit : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *o, QEvent *e) override {
        switch (e->type()) {
        case QEvent::Shortcut:
            Composition::commit();
            commitFocused([](Spread *) { return true; });
            break;
        case QEvent::Show:
            if (qobject_cast<QMenu *>(o)) {
                Composition::commit();
                commitFocused([](Spread *) { return true; });
            }
            break;
        case QEvent::MouseButtonPress:
            if (o->isWidgetType()) {
                // the box being typed in places its cursor by itself; a
                // click into a grid that composes a cell's first word moves
                // the cell, and the word stays with the cell it was typed in
                QWidget *focus = QApplication::focusWidget();
                if (focus && (qobject_cast<Spread *>(focus) ||
                              (o != focus && !focus->isAncestorOf(static_cast<QWidget *>(o)))))
                    Composition::commit();
                // a click inside the grid moves or keeps the edit by itself
                commitFocused([o](Spread *s) { return Spread::holding(o) != s; });
            }
            break;
        case QEvent::Close:
            if (o->isWidgetType()) {
                QWidget *focus = QApplication::focusWidget();
                if (focus && focus->window() == o)
                    Composition::commit();
                commitFocused([o](Spread *s) { return s->window() == o; });
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    // The grid whose editor holds the focus, when `concerns` it.
    template <class F>
    static void commitFocused(F concerns) {
        Spread *s = Spread::holding(QApplication::focusWidget());
        if (s && s->isEditing() && concerns(s))
            s->commitEdit();
    }
};
}  // namespace

static void installOpenEditCommit() { installAppFilter<OpenEditCommit>("OpenEditCommit"); }

Q_COREAPP_STARTUP_FUNCTION(installOpenEditCommit)

// ---------------------------------------------------------------- input method

bool Spread::composesIn(const QModelIndex &i) const {
    if (!i.isValid())
        return false;
    const CellType &t = m_model->typeOf(i.column(), i.row());
    // text cells, and list cells that take any text as well
    const bool takesWords = (t.kind == Kind::Text && t.chars.isEmpty()) || (t.kind == Kind::Combo && t.editable);
    return takesWords && !m_model->locked(i.column(), i.row());
}

QVariant Spread::inputMethodQuery(Qt::InputMethodQuery query) const {
    // the input method is on over text cells only (an open editor answers for itself)
    if (query == Qt::ImEnabled && state() != EditingState)
        return composesIn(currentIndex());
    return QTableView::inputMethodQuery(query);
}

void Spread::inputMethodEvent(QInputMethodEvent *e) {
    if (m_handingWord) {
        // The focus moving to the editor makes the input method commit the
        // word it still holds: the word just handed over, already in the cell.
        e->accept();
        return;
    }
    if (state() == EditingState) {
        QWidget *editor = indexWidget(currentIndex());
        QWidget *target = editor && editor->focusProxy() ? editor->focusProxy() : editor;
        if (target && target->hasFocus()) {
            // A word for the cell being edited that the input method hands
            // to the grid: it is the cell's text, never a search through the
            // rows (which would move the cell and type over another row).
            QCoreApplication::sendEvent(target, e);
            return;
        }
        // The editor that a word's first letters opened: the view hands it
        // the word and the focus once the word is committed.
        QTableView::inputMethodEvent(e);
        if (target && !e->commitString().isEmpty() && indexWidget(currentIndex()) == editor && !target->hasFocus()) {
            const QScopedValueRollback<bool> handing(m_handingWord, true);
            target->setFocus();
        }
        return;
    }
    if (composesIn(currentIndex())) {
        QTableView::inputMethodEvent(e);
        return;
    }
    // no composition over number cells; a commit that still arrives is typed
    if (!e->commitString().isEmpty()) {
        QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, e->commitString());
        QTableView::keyPressEvent(&typed);
    }
    e->accept();
}
