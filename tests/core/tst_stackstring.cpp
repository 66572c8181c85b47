/*
 * Tests cStackString, a string list that serves as stack, queue and indexed list and keeps a
 * record of its last error. Most cases are data: edgeCases_data lists short scripts, run() turns
 * each step into one member call, and edgeCases compares the list and the error record afterwards.
 * The remaining tests call the members directly, mainly where a connected handler has to answer a
 * signal such as DataOver, Compare or IsEqual. Handlers must be connected before the call that
 * raises the signal, because the answer is taken from their reference arguments.
 */
#include "core/cStackString.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QtTest>
#include <algorithm>

// The string list: each case runs a script of members on a new list and
// checks the items, the last result and the error record.
class TstStackString : public QObject {
    Q_OBJECT

    // One step: "name arg arg"; returns what a reading member returned.
    static QString run(cStackString &s, const QString &step) {
        // Empty parts are kept, so "allset " passes an empty text. An argument cannot contain a
        // blank, except for divide and allset, which join the rest again.
        const QStringList p = step.split(QLatin1Char(' '));
        const QString op = p.value(0);
        // A missing or non-numeric argument becomes 0, since value() gives an empty string and
        // toInt() then 0.
        auto n = [&](int i) { return qint16(p.value(i).toInt()); };
        // Names ending in 1 count positions from 1 and those ending in 0 from 0. Reading steps
        // return at once, the others fall through to the empty result, and an unknown word aborts,
        // so a misspelt step cannot pass as a success.
        if (op == QLatin1String("push")) s.Push(p.value(1));
        else if (op == QLatin1String("pushes")) { for (const QString &x : p.mid(1)) s.Push(x); }
        else if (op == QLatin1String("enter")) s.Enter(p.value(1));
        else if (op == QLatin1String("pop")) return s.Pop();
        else if (op == QLatin1String("remove")) return s.Remove();
        else if (op == QLatin1String("max")) s.setMaxItemCount(n(1));
        else if (op == QLatin1String("autodel")) s.setAutoDel(p.value(1) == QLatin1String("1"));
        else if (op == QLatin1String("errreturn")) s.setErrReturn(p.value(1));
        else if (op == QLatin1String("get1")) return s.ListPlusOne(n(1));
        else if (op == QLatin1String("get0")) return s.List(n(1));
        else if (op == QLatin1String("set1")) s.setListPlusOne(n(1), p.value(2));
        else if (op == QLatin1String("insert1")) s.InsertItemPlusOne(n(1), p.value(2));
        else if (op == QLatin1String("insert0")) s.InsertItem(n(1), p.value(2));
        else if (op == QLatin1String("removeat1")) s.RemoveItemPlusOne(n(1));
        else if (op == QLatin1String("removeat0")) s.RemoveItem(n(1));
        else if (op == QLatin1String("exchange1")) s.ExchangeItemPlusOne(n(1), n(2));
        else if (op == QLatin1String("move1")) s.MoveItemPlusOne(n(1), n(2));
        else if (op == QLatin1String("move0")) s.MoveItem(n(1), n(2));
        else if (op == QLatin1String("sort")) s.Sort();
        else if (op == QLatin1String("clear")) s.CLEAR();
        else if (op == QLatin1String("errclear")) s.ErrClear();
        else if (op == QLatin1String("divide")) s.setDivide(p.mid(1).join(QLatin1Char(' ')));
        else if (op == QLatin1String("allset")) s.setAllItem(p.mid(1).join(QLatin1Char(' ')));
        else if (op == QLatin1String("all")) return s.AllItem();
        else if (op == QLatin1String("search")) return s.SerchItemPlusOne(p.value(1), p.value(2) == QLatin1String("1"), false);
        else if (op == QLatin1String("count")) return QString::number(s.ListCount());
        else if (op == QLatin1String("array")) return QString::number(s.ArrayData().size());
        else qFatal("unknown step %s", qPrintable(step));
        return QString();
    }

private slots:
    void edgeCases_data() {
        // Each row is checked against a new list with default settings, so a script has to set its
        // own capacity, divider or AutoDel first.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("items");     // joined with |
        QTest::addColumn<QString>("result");    // of the last step
        QTest::addColumn<int>("errNo");
        QTest::addColumn<QString>("advice");

        // Pop takes the last item; Remove, in the next case, takes the first.
        QTest::newRow("stack") << QStringList{"pushes a b c", "pop"} << "a|b" << "c" << 0 << "";
        QTest::newRow("queue") << QStringList{"enter a", "enter b", "remove"} << "b" << "a" << 0 << "";
        // A failed read returns the ErrReturn text, "Err Raise" unless set otherwise, so the
        // caller has to look at the error record to tell it from an item.
        QTest::newRow("pop on empty") << QStringList{"pop"} << "" << "Err Raise" << 7 << "";
        QTest::newRow("remove on empty") << QStringList{"remove"} << "" << "Err Raise" << 8 << "";
        QTest::newRow("own ErrReturn") << QStringList{"errreturn X", "pop"} << "" << "X" << 7 << "";
        // A later success does not reset the record: the push works and error 7 remains until
        // ErrClear.
        QTest::newRow("error stays until cleared") << QStringList{"pop", "push a"} << "a" << "" << 7 << "";
        QTest::newRow("ErrClear") << QStringList{"pop", "errclear"} << "" << "" << 0 << "";
        // With room for three, the fourth push removes a from the front. Without AutoDel, as in
        // the next case, d is refused, and that leaves no error.
        QTest::newRow("full, AutoDel drops the first") << QStringList{"max 3", "autodel 1", "pushes a b c d"} << "b|c|d" << "" << 0 << "";
        QTest::newRow("full, no handler drops the new") << QStringList{"max 3", "pushes a b c d"} << "a|b|c" << "" << 0 << "";
        // A capacity of 1 is accepted without an error, yet the list stays empty.
        QTest::newRow("capacity 1 takes nothing") << QStringList{"max 1", "push a"} << "" << "" << 0 << "";
        // Going from four items to two drops a and b from the front; without AutoDel c and d go
        // from the end.
        QTest::newRow("lowering, AutoDel: from the front") << QStringList{"autodel 1", "pushes a b c d", "max 2"} << "c|d" << "" << 0 << "";
        QTest::newRow("lowering, no AutoDel: from the end") << QStringList{"pushes a b c d", "max 2"} << "a|b" << "" << 0 << "";
        QTest::newRow("capacity 0") << QStringList{"max 0"} << "" << "" << 5 << "intData := 0";
        // The refused value leaves the old capacity in force, so the following push still
        // succeeds.
        QTest::newRow("capacity 32767") << QStringList{"push a", "max 32767", "push b"} << "a|b" << "" << 5 << "intData := 32767";
        // Position 0 lies outside when counting from 1, but is the first item for List in the next
        // case.
        QTest::newRow("ListPlusOne(0)") << QStringList{"pushes a b", "get1 0"} << "a|b" << "Err Raise" << 6 << "";
        QTest::newRow("List(0)") << QStringList{"pushes a b", "get0 0"} << "a|b" << "a" << 0 << "";
        QTest::newRow("read past the end") << QStringList{"pushes a b", "get1 3"} << "a|b" << "Err Raise" << 6 << "";
        // Writing to an empty list gives no advice text, while a position outside a filled list is
        // reported with its number.
        QTest::newRow("write empty list") << QStringList{"set1 1 x"} << "" << "" << 4 << "";
        QTest::newRow("write below 1") << QStringList{"push a", "set1 0 x"} << "a" << "" << 4 << "Inputed = 0";
        QTest::newRow("write past the end") << QStringList{"pushes a b c", "set1 5 x"} << "a|b|c" << "" << 4 << "Inputed = 5 ListCount = 3";
        QTest::newRow("write") << QStringList{"pushes a b", "set1 2 x"} << "a|x" << "" << 0 << "";
        QTest::newRow("insert") << QStringList{"pushes a b c", "insert1 2 x"} << "a|x|b|c" << "" << 0 << "";
        QTest::newRow("insert 0-based") << QStringList{"pushes a b", "insert0 0 x"} << "x|a|b" << "" << 0 << "";
        // An insert needs an existing item to stand before, so position 4 of three items is
        // refused; adding at the end is the task of Push.
        QTest::newRow("insert after the last refused") << QStringList{"pushes a b c", "insert1 4 x"} << "a|b|c" << "" << 3 << "";
        // A full list drops the inserted item without an error, as it does with Push.
        QTest::newRow("insert into a full list") << QStringList{"max 3", "pushes a b c", "insert1 1 x"} << "a|b|c" << "" << 0 << "";
        QTest::newRow("remove at") << QStringList{"pushes a b c", "removeat1 2"} << "a|c" << "" << 0 << "";
        QTest::newRow("remove at 0-based") << QStringList{"pushes a b c", "removeat0 2"} << "a|b" << "" << 0 << "";
        QTest::newRow("remove at, empty") << QStringList{"removeat1 1"} << "" << "" << 2 << "NothingItem";
        QTest::newRow("remove at 0") << QStringList{"push a", "removeat1 0"} << "a" << "" << 3 << "Inputed = 0";
        // The advice is compared to the letter, including the missing blanks around this equals
        // sign, which the write case does have.
        QTest::newRow("remove past the end") << QStringList{"pushes a b c", "removeat1 5"} << "a|b|c" << "" << 3 << "Inputed = 5 ListCount=3";
        QTest::newRow("exchange") << QStringList{"pushes a b c", "exchange1 1 3"} << "c|b|a" << "" << 0 << "";
        QTest::newRow("exchange outside") << QStringList{"pushes a b", "exchange1 1 3"} << "Err Raise|b" << "" << 4 << "Inputed = 3 ListCount = 2";
        // The first number is the target and the second the source: c goes from 3 to 1, and a and
        // b shift back by one.
        QTest::newRow("move up") << QStringList{"pushes a b c d", "move1 1 3"} << "c|a|b|d" << "" << 0 << "";
        // The target counts before the item is taken out: a goes in front of the old third item c,
        // and so ends in second place.
        QTest::newRow("move down") << QStringList{"pushes a b c d", "move1 3 1"} << "b|a|c|d" << "" << 0 << "";
        QTest::newRow("move 0-based") << QStringList{"pushes a b c", "move0 0 2"} << "c|a|b" << "" << 0 << "";
        // Upper case comes first, as B has a lower code than a.
        QTest::newRow("sort by codes") << QStringList{"pushes b B a", "sort"} << "B|a|b" << "" << 0 << "";
        QTest::newRow("sort empty") << QStringList{"sort"} << "" << "" << 0 << "";
        QTest::newRow("sort with equals") << QStringList{"pushes c a c b a", "sort"} << "a|a|b|c|c" << "" << 0 << "";
        // The positions found count from 1 and are joined by CR LF. With 0 as the last argument
        // only the first is returned, and with no match "-1".
        QTest::newRow("search all") << QStringList{"pushes x y x", "search x 1"} << "x|y|x" << "1\r\n3" << 0 << "";
        QTest::newRow("search first") << QStringList{"pushes x y x", "search x 0"} << "x|y|x" << "1" << 0 << "";
        QTest::newRow("search none") << QStringList{"pushes x y x", "search z 1"} << "x|y|x" << "-1" << 0 << "";
        QTest::newRow("join") << QStringList{"pushes a b", "all"} << "a|b" << "a\r\nb" << 0 << "";
        QTest::newRow("join empty") << QStringList{"all"} << "" << "" << 0 << "";
        // The old item z is replaced, and the divider at the end yields an empty third item.
        QTest::newRow("split") << QStringList{"push z", "divide /", "allset a/b/"} << "a|b|" << "" << 0 << "";
        // An empty text still makes one item, which is empty; hence the count of 1.
        QTest::newRow("split empty text") << QStringList{"divide /", "allset ", "count"} << "" << "1" << 0 << "";
        // The step has no argument, so the divider is empty and each character becomes an item.
        QTest::newRow("split by characters") << QStringList{"divide", "allset abc"} << "a|b|c" << "" << 0 << "";
        // What does not fit is dropped from the end, without an error.
        QTest::newRow("split into a small list") << QStringList{"max 3", "divide /", "allset a/b/c/d"} << "a|b|c" << "" << 0 << "";
        QTest::newRow("array of a new list") << QStringList{"array"} << "" << "0" << 0 << "";
        // An emptied list keeps one array entry, unlike a new list with none. Use ListCount and
        // not the array size to see whether there are items.
        QTest::newRow("array after CLEAR") << QStringList{"push a", "clear", "array"} << "" << "1" << 0 << "";
        QTest::newRow("array after the last Pop") << QStringList{"push a", "pop", "array"} << "" << "1" << 0 << "";
    }
    void edgeCases() {
        QFETCH(QStringList, steps);
        QFETCH(QString, items);
        QFETCH(QString, result);
        QFETCH(int, errNo);
        QFETCH(QString, advice);
        cStackString s;
        // Counts the signal apart from the record, so that an error which is stored but not
        // signalled is noticed.
        int raised = 0;
        connect(&s, &cStackString::ErrRaise, this, [&] { ++raised; });
        QString last;
        for (const QString &step : steps)
            last = run(s, step);
        // The whole array must match, not only its counted part, so nothing may be left behind the
        // last item. In an empty list the one remaining entry has to be blank.
        QCOMPARE(s.ArrayData().join(QLatin1Char('|')), s.ListCount() ? items : QString());
        QCOMPARE(QStringList(s.ArrayData().mid(0, s.ListCount())).join(QLatin1Char('|')), items);
        QCOMPARE(last, result);
        QCOMPARE(int(s.LastErrNo()), errNo);
        QCOMPARE(s.ErrRaised(), errNo != 0);
        QCOMPARE(s.LastErrAdvice(), advice);
        // At least one signal is asked for, not exactly one, since a member may fail in more than
        // one step. Errors cleared by the script are not checked here.
        if (errNo)
            QVERIFY(raised > 0);
    }

    // Rows are named by the error number. The words sortcompare, fromobject and the prefix "empty
    // " are handled in messages() itself, since run() does not know them.
    void messages_data() {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("message");
        QTest::newRow("1") << "sortcompare" << "ソートに失敗しました";
        QTest::newRow("3") << "removeat1 0" << "呼び出したインデックスの値が有効ではありません";
        QTest::newRow("5") << "max 0" << "自然数を指定する必要があります";
        QTest::newRow("6") << "get1 9" << "指定されたインデックスに情報はありません";
        QTest::newRow("7") << "empty pop" << "現在アイテムは登録されていません";
        QTest::newRow("9") << "fromobject" << "指定されたオブジェクトは List プロパティ 、 ListCount プロパティ を持っていないか書き込みはできません";
    }
    void messages() {
        QFETCH(QString, step);
        QFETCH(QString, message);
        cStackString s;
        // Two items are needed so that SortCompare has something to compare and must ask for an
        // answer.
        s.Push(QStringLiteral("b"));
        s.Push(QStringLiteral("a"));
        if (step == QLatin1String("sortcompare"))
            s.SortCompare();          // nobody answers Compare
        else if (step == QLatin1String("fromobject")) {
            // A line edit has no list of items, so it is refused.
            QLineEdit notAList;
            s.FromObject(&notAList);
        }
        else if (step.startsWith(QLatin1String("empty "))) {
            // The items pushed above have to go first, or the pop would succeed. mid(6) cuts off
            // "empty " and leaves the step.
            s.CLEAR();
            run(s, step.mid(6));
        } else
            run(s, step);
        QCOMPARE(s.LastErrMessage(), message);
    }

    // Fixes the values of a new list that the scripts above rely on, such as the "Err Raise" text.
    void defaults() {
        cStackString s;
        QCOMPARE(s.VersionNo(), QStringLiteral("0.04"));
        QCOMPARE(s.VersionDate(), QStringLiteral("1999/05/19"));
        QCOMPARE(s.MaxItemCount(), qint16(30000));
        QCOMPARE(s.divide(), QStringLiteral("\r\n"));
        QCOMPARE(s.ErrReturn(), QStringLiteral("Err Raise"));
        QVERIFY(!s.AutoDel());
        QCOMPARE(s.ListCount(), qint16(0));
        QVERIFY(!s.ErrRaised());
    }

    // DataOver lets the owner make room; leaving Cancel drops the item.
    void dataOver() {
        cStackString s;
        s.setMaxItemCount(3);
        int asked = 0;
        // With room for three, d raises the first signal: the handler pops c and clears cancel, so
        // d goes in. For e it does nothing, and e is dropped, leaving a, b, d.
        connect(&s, &cStackString::DataOver, this, [&](bool &cancel) {
            ++asked;
            if (asked == 1) {
                s.Pop();
                cancel = false;
            }
        });
        for (const char *x : {"a", "b", "c", "d", "e"})
            s.Push(QString::fromLatin1(x));
        QCOMPARE(s.ArrayData(), (QStringList{"a", "b", "d"}));
        QCOMPARE(asked, 2);
    }

    // SortCompare: the handler's order, the exchanges reported.
    void sortCompare() {
        cStackString s;
        QStringList items;
        auto *rnd = QRandomGenerator::global();
        // 200 values out of only 50 numbers are bound to repeat, so the equal answer is used too.
        // Equal numbers are equal texts, so their order among themselves cannot upset the
        // comparison.
        for (int i = 0; i < 200; ++i)
            items << QString::number(rnd->bounded(50));
        s.setArrayData(items);
        // The handler answers through the two flags; leftTop means that the left item belongs
        // before the right one.
        connect(&s, &cStackString::Compare, this, [](QString &l, QString &r, bool &leftTop, bool &equal) {
            equal = l.toInt() == r.toInt();
            leftTop = l.toInt() > r.toInt();   // descending by number
        });
        QStringList mirror = items;
        // Repeats each reported exchange on a copy. The positions count from 1, hence the minus 1.
        // If a single exchange went unreported, the copy would differ at the end.
        connect(&s, &cStackString::SortCompareExchange, this, [&](qint16 &l, qint16 &r) { mirror.swapItemsAt(l - 1, r - 1); });
        s.SortCompare();
        QVERIFY(!s.ErrRaised());
        std::sort(items.begin(), items.end(), [](const QString &a, const QString &b) { return a.toInt() > b.toInt(); });
        QCOMPARE(s.ArrayData(), items);
        QCOMPARE(mirror, items);
    }

    void sortMany() {
        cStackString s;
        QStringList items;
        // Random texts of letters and digits with differing lengths. std::sort on QString compares
        // by character code, the same order that Sort has to give.
        for (int i = 0; i < 500; ++i)
            items << QString::number(QRandomGenerator::global()->generate(), 36);
        s.setArrayData(items);
        s.Sort();
        std::sort(items.begin(), items.end());
        QCOMPARE(s.ArrayData(), items);
    }

    void searchByEvent() {
        cStackString s;
        s.setArrayData({QStringLiteral("ab"), QStringLiteral("b"), QStringLiteral("xab")});
        // The third argument of the search hands the comparison to this handler. It accepts a part
        // of the text, so xab is found as well as ab; equality would give only position 1.
        connect(&s, &cStackString::IsEqual, this, [](QString &item, QString &wanted, bool &equal) {
            equal = item.contains(wanted);
        });
        QCOMPARE(s.SerchItemPlusOne(QStringLiteral("ab"), true, true), QStringLiteral("1\r\n3"));
    }

    void listObjects() {
        QComboBox box;
        box.addItems({QStringLiteral("x"), QStringLiteral("y")});
        cStackString s;
        // Has to vanish, because FromObject replaces the items and does not add to them.
        s.Push(QStringLiteral("old"));
        s.FromObject(&box);
        QCOMPARE(s.ArrayData(), (QStringList{"x", "y"}));
        s.Push(QStringLiteral("z"));
        s.ToObject(&box);
        // Three entries and not five: ToObject clears the two old ones before it writes.
        QCOMPARE(box.count(), 3);
        QCOMPARE(box.itemText(2), QStringLiteral("z"));
        // A null object is reported as error 9, like an object that is no list.
        s.ToObject(nullptr);
        QCOMPARE(int(s.LastErrNo()), 9);
    }
};

// Supplies main() with an application object, needed for the combo box and line edit used above.
QTEST_MAIN(TstStackString)
#include "tst_stackstring.moc"
