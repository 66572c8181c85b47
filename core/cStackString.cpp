/*
 * Keeps texts in one list whose end is the top of a stack and whose front is the head of a queue.
 * Additions pass through makeRoom, which finds space, asks a handler or refuses; bad positions and
 * reads from an empty list go to recordError, which fills the error record and then emits
 * ErrRaise. Positions are 1-based in the methods here, one more than the index in m_items. The
 * sort and the search create further instances of the class as their working stores.
 */
#include "core/cStackString.h"

#include <QComboBox>
#include <QListWidget>

namespace {
const char *const IndexInvalid = "呼び出したインデックスの値が有効ではありません";
const char *const NoItems = "現在アイテムは登録されていません";

QString messageOf(long no) {
    switch (no) {
    case 1: return QStringLiteral("ソートに失敗しました");
    case 2: case 3: case 4: return QString::fromUtf8(IndexInvalid);
    case 5: return QStringLiteral("自然数を指定する必要があります");
    case 6: return QStringLiteral("指定されたインデックスに情報はありません");
    case 7: case 8: return QString::fromUtf8(NoItems);
    case 9:
        return QStringLiteral("指定されたオブジェクトは List プロパティ 、 ListCount プロパティ "
                              "を持っていないか書き込みはできません");
    default: return QString();
    }
}

QString inputed(int index) { return QStringLiteral("Inputed = ") + QString::number(index); }
}  // namespace

// The limit starts at 0, with which makeRoom refuses every addition, so it has to be set before
// the first Push.
cStackString::cStackString(QObject *parent) : QObject(parent) { setMaxItemCount(30000); }

// The record is complete before ErrRaise goes out, so a directly connected handler can read it. It
// stays until the next error or ErrClear; a call that succeeds does not reset it.
void cStackString::recordError(long no, const QString &advice) {
    m_errMessage = messageOf(no);
    m_errNo = no;
    m_errAdvice = advice;
    emit ErrRaise();
}

void cStackString::ErrClear() {
    m_errMessage.clear();
    m_errAdvice.clear();
    m_errNo = 0;
}

// Accepts 1 to 32766. A limit below the present count discards the surplus at once, the oldest
// items with m_autoDel, otherwise the newest: going from five items to a limit of 3 loses items 1
// and 2 in the first case, items 5 and 4 in the second.
void cStackString::setMaxItemCount(qint16 intData) {
    if (intData <= 0 || intData == 32767) {
        recordError(5, QStringLiteral("intData := ") + QString::number(intData));
        return;
    }
    while (ListCount() > intData) {
        if (m_autoDel)
            Remove();
        else
            Pop();
    }
    m_maxItemCount = intData;
}

// Room for one more item; false drops the addition.
bool cStackString::makeRoom() {
    // One below the limit, because the caller appends right afterwards: with a limit of 30000 a
    // list of 29999 passes, and one of 30000 must first give up an item.
    const int target = m_maxItemCount - 1;
    if (target < 1)
        return false;
    if (ListCount() <= target)
        return true;
    if (m_autoDel) {
        while (ListCount() > target)
            Remove();
        return true;
    }
    // Cancel starts as true, so without a handler the addition is dropped, with no error recorded.
    // A handler that sets it to false has to take items out itself, as DataOver is emitted again
    // until there is room.
    while (ListCount() > target) {
        bool cancel = true;
        emit DataOver(cancel);
        if (cancel)
            return false;
    }
    return true;
}

void cStackString::Push(const QVariant &strData) {
    if (!makeRoom())
        return;
    m_items.append(strData.toString());
    m_storage = true;
}

QString cStackString::Pop() {
    if (m_items.isEmpty()) {
        recordError(7);
        return m_errReturn;
    }
    return m_items.takeLast();
}

QString cStackString::Remove() {
    if (m_items.isEmpty()) {
        recordError(8);
        return m_errReturn;
    }
    return m_items.takeFirst();
}

QString cStackString::ListPlusOne(qint16 intIndex) {
    if (m_items.isEmpty() || intIndex < 1 || intIndex > ListCount()) {
        recordError(6);
        return m_errReturn;
    }
    return m_items.at(intIndex - 1);
}

void cStackString::setListPlusOne(qint16 intIndex, const QString &strData) {
    if (m_items.isEmpty()) {
        recordError(4);
        return;
    }
    if (intIndex < 1) {
        recordError(4, inputed(intIndex));
        return;
    }
    if (intIndex > ListCount()) {
        recordError(4, inputed(intIndex) + QStringLiteral(" ListCount = ") + QString::number(ListCount()));
        return;
    }
    m_items[intIndex - 1] = strData;
}

void cStackString::RemoveItemPlusOne(qint16 intIndex) {
    if (m_items.isEmpty()) {
        recordError(2, QStringLiteral("NothingItem"));
        return;
    }
    if (intIndex < 1) {
        recordError(3, inputed(intIndex));
        return;
    }
    if (intIndex > ListCount()) {
        recordError(3, inputed(intIndex) + QStringLiteral(" ListCount=") + QString::number(ListCount()));
        return;
    }
    m_items.removeAt(intIndex - 1);
}

// The position must already be occupied, so this neither appends after the last item nor fills an
// empty list; Push does that.
void cStackString::InsertItemPlusOne(qint16 intNo, const QString &strData) {
    if (intNo < 1 || intNo > ListCount()) {
        recordError(3);
        return;
    }
    // a full list that makes no room would otherwise lose its last item
    if (!makeRoom())
        return;
    m_items.append(QString());
    // Shifts from the end down so that no text is overwritten before it is copied. Inserting x at
    // 2 in a, b, c: the list grows to four, c goes to 4, b to 3, then x is stored at 2.
    for (int i = ListCount(); i > intNo; --i)
        m_items[i - 1] = m_items.at(i - 2);
    m_items[intNo - 1] = strData;
}

void cStackString::ExchangeItemPlusOne(qint16 intLeftIndex, qint16 intRightIndex) {
    // Both texts are read before either is written; otherwise the first write would destroy the
    // text the second one needs.
    const QString left = ListPlusOne(intLeftIndex);
    const QString right = ListPlusOne(intRightIndex);
    setListPlusOne(intLeftIndex, right);
    setListPlusOne(intRightIndex, left);
}

void cStackString::MoveItemPlusOne(qint16 intToIndex, qint16 intFromIndex) {
    InsertItemPlusOne(intToIndex, ListPlusOne(intFromIndex));
    // The insertion pushes the original one place down when it stood behind the target. Moving 3
    // to 1 in a, b, c gives c, a, b, c, so item 4 is removed, leaving c, a, b.
    RemoveItemPlusOne(intToIndex < intFromIndex ? qint16(intFromIndex + 1) : intFromIndex);
}

void cStackString::CLEAR() {
    m_items.clear();
    // A cleared list counts as used, so ArrayData returns one empty element for it instead of
    // none.
    m_storage = true;
}

QString cStackString::AllItem() const { return m_items.join(m_divide); }

void cStackString::setAllItem(const QString &String1) {
    CLEAR();
    // An empty divider would be found at the same place for ever in the loop below, so the text is
    // split into single characters instead.
    if (m_divide.isEmpty()) {
        for (const QChar ch : String1)
            AddItem(QString(ch));
        return;
    }
    qsizetype start = 0;
    for (qsizetype at = String1.indexOf(m_divide, start); at >= 0; at = String1.indexOf(m_divide, start)) {
        Push(String1.mid(start, at - start));
        start = at + m_divide.size();
    }
    // The rest after the last divider is an item even when it is empty, so a text ending in a
    // divider yields a final empty item.
    Push(String1.mid(start));
}

QStringList cStackString::ArrayData() const {
    if (m_items.isEmpty())
        return m_storage ? QStringList{QString()} : QStringList{};
    return m_items;
}

void cStackString::setArrayData(const QStringList &strAryData) {
    CLEAR();
    for (const QString &s : strAryData)
        Push(s);
}

void cStackString::FromObject(QWidget *objListBox) {
    // The list is emptied before the widget's type is known, so an unsupported widget leaves it
    // empty as well as recording error 9.
    CLEAR();
    if (auto *combo = qobject_cast<QComboBox *>(objListBox)) {
        for (int i = 0; i < combo->count(); ++i)
            AddItem(combo->itemText(i));
    } else if (auto *list = qobject_cast<QListWidget *>(objListBox)) {
        for (int i = 0; i < list->count(); ++i)
            AddItem(list->item(i)->text());
    } else {
        recordError(9);
    }
}

void cStackString::ToObject(QWidget *objListBox) {
    if (auto *combo = qobject_cast<QComboBox *>(objListBox)) {
        combo->clear();
        combo->addItems(m_items);
    } else if (auto *list = qobject_cast<QListWidget *>(objListBox)) {
        list->clear();
        list->addItems(m_items);
    } else {
        recordError(9);
    }
}

void cStackString::Sort() { quickSort(false); }
void cStackString::SortCompare() { quickSort(true); }

// Iterative quicksort; the pending ranges wait on a stack of this same class.
void cStackString::quickSort(bool byEvent) {
    if (m_items.isEmpty())
        return;
    const int count = ListCount();
    auto valid = [count](int p) { return p >= 1 && p <= count; };
    // -1 before the pivot, 1 after it, 0 equal
    auto rank = [this, byEvent](int p, const QString &pivot) {
        if (!byEvent) {
            const int c = QString::compare(m_items.at(p - 1), pivot, Qt::CaseSensitive);
            return c < 0 ? -1 : (c > 0 ? 1 : 0);
        }
        QString left = m_items.at(p - 1), right = pivot;
        bool leftTop = false, equal = false;
        emit Compare(left, right, leftTop, equal);
        return equal ? 0 : (leftTop ? -1 : 1);
    };
    cStackString pending;
    // Bounds go on as low, then high, and so come off as high, then low. They are stored as text,
    // hence toInt below.
    pending.Push(1);
    pending.Push(count);
    while (pending.ListCount() > 0) {
        bool okHi = false, okLo = false;
        const int hi = pending.Pop().toInt(&okHi);
        const int lo = pending.Pop().toInt(&okLo);
        // the middle position, a half going to the even number
        int mid = (lo + hi) / 2;
        // Examples: bounds 1 and 4 give 2.5 and position 2; bounds 2 and 5 give 3.5 and position
        // 4.
        if ((lo + hi) % 2 != 0 && mid % 2 != 0)
            ++mid;
        if (!okHi || !okLo || !valid(mid)) {
            recordError(1);
            return;
        }
        // A copy, because the swaps below may move the pivot item away from mid.
        const QString pivot = m_items.at(mid - 1);
        int i = lo, j = hi;
        while (i <= j) {
            for (;;) {
                // An inconsistent Compare handler can drive the scan past the end of the list. The
                // sort then stops with error 1 and the items stay in the order reached so far.
                if (!valid(i)) {
                    recordError(1);
                    return;
                }
                if (rank(i, pivot) >= 0)
                    break;
                ++i;
            }
            for (;;) {
                if (!valid(j)) {
                    recordError(1);
                    return;
                }
                if (rank(j, pivot) <= 0)
                    break;
                --j;
            }
            if (i <= j) {
                m_items.swapItemsAt(i - 1, j - 1);
                if (byEvent) {
                    // The handler gets copies of the positions, so changing them does not affect
                    // the sort. The signal is also emitted when both positions are the same.
                    qint16 l = qint16(i), r = qint16(j);
                    emit SortCompareExchange(l, r);
                }
                ++i;
                --j;
            }
        }
        // After the scans, the items from lo to j rank no higher than the pivot and those from i
        // to hi no lower, so the two ranges can be sorted independently. A range of one item is
        // not pushed.
        if (lo < j) {
            pending.Push(lo);
            pending.Push(j);
        }
        if (i < hi) {
            pending.Push(i);
            pending.Push(hi);
        }
    }
}

// Returns positions as text: the first match, or with blnClsStackString all matches, one per line.
// Matches at 2 and 5 give "2" or "2" and "5" joined by a line break; no match gives "-1".
QString cStackString::SerchItemPlusOne(const QString &strSerchString, bool blnClsStackString, bool blnEventRaise) {
    cStackString found;
    // Declared outside the loop, so an answer carries over to the next item; an IsEqual handler
    // must set it to false as well as to true.
    bool equal = false;
    for (int i = 1; i <= ListCount(); ++i) {
        bool match;
        if (blnEventRaise) {
            QString parent = m_items.at(i - 1), child = strSerchString;
            emit IsEqual(parent, child, equal);
            match = equal;
        } else {
            match = m_items.at(i - 1) == strSerchString;
        }
        if (match)
            found.Push(i);
    }
    if (found.ListCount() == 0)
        return QStringLiteral("-1");
    if (!blnClsStackString)
        return found.ListPlusOne(1);
    found.setDivide(QStringLiteral("\r\n"));
    return found.AllItem();
}
