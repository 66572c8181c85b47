#include "platform/SpreadDelegate.h"
#include "platform/InputBoxes.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScopedValueRollback>
#include <QStyledItemDelegate>

QRegularExpression spreadCodePattern(const Spread::CellType &t) {
    return QRegularExpression(QStringLiteral("^%1*$").arg(t.chars));
}

class SpreadDelegate : public QStyledItemDelegate {
public:
    explicit SpreadDelegate(Spread *s) : QStyledItemDelegate(s), m_spread(s) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &opt, const QModelIndex &idx) const override {
        const Spread::CellType &t = m_spread->sheetModel()->typeOf(idx.column(), idx.row());
        QWidget *w = nullptr;
        if (t.kind == Spread::Kind::Combo) {
            auto *cb = new QComboBox(parent);
            cb->addItems(t.items);
            cb->setEditable(t.editable);
            cb->setInsertPolicy(QComboBox::NoInsert);
            w = cb;
        } else {
            auto *le = new QLineEdit(parent);
            if (t.kind == Spread::Kind::Text && t.maxLength > 0)
                le->setMaxLength(t.maxLength);
            if (t.kind == Spread::Kind::Text && !t.chars.isEmpty()) {
                HalfWidth::noComposition(le);
                le->setValidator(new HalfWidthValidator(spreadCodePattern(t), le));
            }
            if (t.kind == Spread::Kind::Number) {
                // no composition; every text the pattern lets in can be left
                // with Enter or Tab, an empty one included. The pattern takes
                // every sign, point and digit: a key dropped here would change
                // the number typed; the commit rounds it or refuses it.
                HalfWidth::noComposition(le, Qt::ImhFormattedNumbersOnly);
                le->setValidator(new HalfWidthValidator(NumberText::typedPattern(), le));
                le->setAlignment(Qt::AlignRight);
            }
            w = le;
        }
        Q_UNUSED(opt);
        emit m_spread->editMode(idx.column() + 1, idx.row() + 1, true);
        return w;
    }
    void setEditorData(QWidget *editor, const QModelIndex &idx) const override {
        const QString v = idx.data(Qt::EditRole).toString();
        if (auto *cb = qobject_cast<QComboBox *>(editor)) {
            cb->setCurrentIndex(cb->findText(v));
            if (cb->isEditable())
                cb->setEditText(v);
        }
        else if (auto *le = qobject_cast<QLineEdit *>(editor))
            le->setText(v);
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &idx) const override {
        QString v;
        if (auto *cb = qobject_cast<QComboBox *>(editor))
            v = cb->currentText();
        else if (auto *le = qobject_cast<QLineEdit *>(editor))
            v = le->text();
        // what the sheet's change handlers read meanwhile is this commit's result
        const QScopedValueRollback<bool> committing(m_spread->m_committing, true);
        const Spread::CellType &t = m_spread->sheetModel()->typeOf(idx.column(), idx.row());
        if (!Spread::holds(t, v)) {
            NumberText::sayUnreadable(m_spread);
            return;
        }
        model->setData(idx, Spread::fitToType(t, v), Qt::EditRole);
    }
    void paint(QPainter *p, const QStyleOptionViewItem &opt, const QModelIndex &idx) const override {
        QStyledItemDelegate::paint(p, opt, idx);
        const SpreadModel *m = m_spread->sheetModel();
        const quint64 k = SpreadModel::key(idx.column(), idx.row());
        auto rule = [&](const QHash<quint64, QColor> &lines, QPoint from, QPoint to) {
            const auto it = lines.constFind(k);
            if (it == lines.constEnd())
                return;
            p->save();
            p->setPen(QPen(*it, 1));
            p->drawLine(from, to);
            p->restore();
        };
        rule(m->rightBorder, opt.rect.topRight(), opt.rect.bottomRight());
        rule(m->bottomBorder, opt.rect.bottomLeft(), opt.rect.bottomRight());
    }
    void destroyEditor(QWidget *editor, const QModelIndex &idx) const override {
        QStyledItemDelegate::destroyEditor(editor, idx);
        emit m_spread->editMode(idx.column() + 1, idx.row() + 1, false);
    }

protected:
    // Enter ends the edit at once, then acts on the grid (its Enter walk).
    // The base class would commit and close later, from the event loop; by
    // then the walk has left the cell and closed the editor, and the late
    // close names an editor the view no longer holds.
    bool eventFilter(QObject *o, QEvent *e) override {
        auto *editor = qobject_cast<QWidget *>(o);
        if (!editor || e->type() != QEvent::KeyPress)
            return QStyledItemDelegate::eventFilter(o, e);
        auto *k = static_cast<QKeyEvent *>(e);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        if (!enter && k->key() != Qt::Key_Tab && k->key() != Qt::Key_Backtab)
            return QStyledItemDelegate::eventFilter(o, e);
        if (refused(editor))
            return true;   // the cell stays active, for the value put right
        if (!enter)
            return QStyledItemDelegate::eventFilter(o, e);
        emit commitData(editor);
        emit closeEditor(editor, NoHint);
        m_spread->keyPressEvent(k);
        return true;
    }

private:
    // A typed text that the cell does not hold, left by a key: the cell
    // keeps its old value, its editor closes, and the user is told at once,
    // before the sheet's own work on the move and before a later key can
    // land anywhere.
    bool refused(QWidget *editor) {
        auto *le = qobject_cast<QLineEdit *>(editor);
        const QModelIndex idx = m_spread->currentIndex();
        if (!le || !idx.isValid() || m_spread->indexWidget(idx) != editor)
            return false;
        const Spread::CellType &t = m_spread->sheetModel()->typeOf(idx.column(), idx.row());
        const QString typed = le->text();
        if (Spread::holds(t, typed))
            return false;
        le->setText(idx.data(Qt::EditRole).toString());
        emit closeEditor(editor, NoHint);
        if (Spread::readable(t, typed))
            NumberText::sayOutOfRange(t.min, t.max, t.decimals);
        else
            NumberText::sayUnreadableNow();
        return true;
    }

    Spread *m_spread;
};

QAbstractItemDelegate *makeSpreadDelegate(Spread *s) { return new SpreadDelegate(s); }
