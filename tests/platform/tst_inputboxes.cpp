/*
 * Drives the text, number, date and code boxes and the grid's cell editors with made-up key and
 * input method events, then compares the value each holds with the text it shows. Tests come in
 * pairs: a slot ending in _data fills a table, and the slot of the same name runs once per row.
 * Plain characters go in through type(), composed words through compose(), whose steps are shown
 * text or, with a leading "=", a commit. Where focus matters, a test shows its window and waits
 * until it is active before sending anything. TestEnv collects the message boxes, so a test can
 * count them.
 */
#include "TestSupport.h"
#include "platform/InputBoxes.h"
#include "platform/Spread.h"
#include "platform/Variant.h"

#include <QVBoxLayout>
#include <QtTest>
#include <memory>

// The text, number and date boxes: what typing may put in, what the box
// shows and what it reads as.
class TstInputBoxes : public QObject {
    Q_OBJECT

    // Types each character as a key press carrying its text (QTest's own
    // keyClicks only knows Latin-1).
    static void type(QWidget *w, const QString &text) {
        // The key code is 0, so a box can only go by the text the event carries. Events are sent
        // straight to the widget, which is why boxes that were never shown or focused can be typed
        // into as well.
        for (const QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
            QCoreApplication::sendEvent(w, &press);
            QCoreApplication::sendEvent(w, &release);
        }
    }

    // The names used in the "kind" column of inputMethod_data. The caller owns the box until it
    // hands it to a parent.
    static std::unique_ptr<QLineEdit> makeBox(const QString &kind) {
        if (kind == QLatin1String("text"))
            return std::make_unique<TextBox>(nullptr, 35);
        if (kind == QLatin1String("text 6"))
            return std::make_unique<TextBox>(nullptr, 6);
        if (kind == QLatin1String("area"))
            return std::make_unique<NumberBox>(nullptr, QStringLiteral("###,##0.00"));
        if (kind == QLatin1String("storeys"))
            return std::make_unique<NumberBox>(nullptr);
        if (kind == QLatin1String("date"))
            return std::make_unique<DateBox>();
        // Reached by "code", and by any name not matched above, so a new kind needs its own branch
        // before this line.
        return std::make_unique<CodeBox>(nullptr, 12);
    }
    // NumberBox is sorted out first by a checked cast; the cast to TextBox is unchecked, so every
    // other box that makeBox returns has to be a TextBox.
    static void setBox(QLineEdit *box, const QString &v) {
        if (auto *n = qobject_cast<NumberBox *>(box))
            n->setValue(v);
        else
            static_cast<TextBox *>(box)->setValue(v);
    }
    // The number is compared without separators or padding: 1234.5 gives "1234.5" even where the
    // box shows "1,234.50". QString::number keeps six significant digits here, so rows with longer
    // numbers would not compare exactly. An empty number box gives an empty string, as an empty
    // text box does.
    static QString boxValue(QLineEdit *box) {
        if (auto *n = qobject_cast<NumberBox *>(box))
            return n->value().isValid() ? QString::number(n->value().toDouble()) : QString();
        return box->text();
    }

private slots:
    // Typing through an input method: text boxes take the composed words,
    // number, date and code boxes take no composition and read full-width
    // forms as half-width. The walk on (Tab) and back (Shift+Tab) still
    // works after each.
    void inputMethod_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("old");
        QTest::addColumn<bool>("over");   // typed over the old text, selected as Tab selects it
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("value");
        // The steps as the input method shows them while the word is typed: letters turn into kana
        // one by one, then kana into kanji. Only the last step, with "=", puts text into the box.
        const QStringList sikenbiru{"ｓ", "し", "しけ", "しけｎ", "しけん", "しけんｂ", "しけんび", "しけんびｒ",
                                    "しけんびる", "試験ビル", "=試験ビル"};
        QTest::newRow("text: a word composed and committed") << "text" << "" << false << sikenbiru << "試験ビル";
        QTest::newRow("text: the word replaces the selection") << "text" << "旧本社ビル" << true << sikenbiru << "試験ビル";
        QTest::newRow("text: inserted at the cursor") << "text" << "本社" << false << QStringList{"ｔ", "た", "棟", "=棟"}
                                                     << "本社棟";
        // Seven characters against a limit of six: the commit is cut to its first six, not refused
        // as a whole.
        QTest::newRow("text: the limit cuts the commit") << "text 6" << "" << false
                                                        << QStringList{"ちぎょう", "地業工事項目名", "=地業工事項目名"} << "地業工事項目";
        // The stored text has eight characters, over the limit of six, but it is selected, so the
        // commit replaces it and is measured without it.
        QTest::newRow("text: a longer stored text typed over") << "text 6" << "一二三四五六七八" << true
                                                              << QStringList{"く", "九", "=九"} << "九";
        QTest::newRow("number: full-width digit over the 0") << "storeys" << "0" << true << QStringList{"３", "=３"} << "3";
        QTest::newRow("number: full-width number committed") << "area" << "" << false << QStringList{"=１２３４．５"}
                                                             << "1234.5";
        // Without a commit the selected 12 must survive, though a typed digit would have replaced
        // it.
        QTest::newRow("number: a composition alone changes nothing") << "area" << "12" << true << QStringList{"１２"}
                                                                   << "12";
        // The refusal has to come before the selection is removed, or the box would end up empty
        // instead of holding 12.
        QTest::newRow("number: a commit that is no number") << "area" << "12" << true << QStringList{"=いち"} << "12";
        QTest::newRow("date: full-width digits") << "date" << "" << false << QStringList{"２０２４", "=２０２４０３１５"}
                                                 << "20240315";
        QTest::newRow("date: over the old date") << "date" << "20230101" << true << QStringList{"=２０２４０３１５"}
                                                 << "20240315";
        QTest::newRow("code: full-width letters and digits") << "code" << "" << false << QStringList{"=ＡＢ１２"} << "AB12";
        QTest::newRow("code: kanji refused") << "code" << "X1" << true << QStringList{"こうじ", "=工事"} << "X1";
    }
    void inputMethod() {
        QFETCH(QString, kind);
        QFETCH(QString, old);
        QFETCH(bool, over);
        QFETCH(QStringList, steps);
        QFETCH(QString, value);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *before = new TextBox(&window);
        std::unique_ptr<QLineEdit> owned = makeBox(kind);
        QLineEdit *box = owned.release();
        // The window takes over ownership here. Doing this before "after" is created also places
        // the box between the two text boxes in the focus chain, which the Tab and Shift+Tab
        // checks below rely on.
        box->setParent(&window);
        auto *after = new TextBox(&window);
        for (QWidget *w : std::initializer_list<QWidget *>{before, box, after})
            layout->addWidget(w);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        setBox(box, old);
        // A line edit selects all its text when focus comes by Tab, so the steps replace the old
        // text. With the other reason nothing is selected, and the cursor is put at the end so
        // that "本社" plus "棟" gives "本社棟".
        box->setFocus(over ? Qt::TabFocusReason : Qt::OtherFocusReason);
        if (!over)
            box->end(false);
        QCOMPARE(inputMethodOn(box), kind.startsWith(QLatin1String("text")));
        compose(steps);
        // Leaving by Tab lets the box finish its input before the value is read. Coming back with
        // Shift+Tab and reading again shows that losing and regaining the focus does not alter the
        // value.
        QTest::keyClick(box, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), after);
        QCOMPARE(boxValue(box), value);
        QTest::keyClick(after, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), box);
        QCOMPARE(boxValue(box), value);
    }

    // Typing over a selection through an input method leaves the box's
    // history whole: undo brings the old text back.
    void textBoxUndoAfterComposition() {
        TextBox box(nullptr, 35);
        box.show();
        QApplication::setActiveWindow(&box);
        QVERIFY(QTest::qWaitForWindowActive(&box));
        box.setValue(QStringLiteral("旧本社ビル"));
        box.setFocus();
        box.selectAll();
        compose({QStringLiteral("し"), QStringLiteral("試験"), QStringLiteral("=試験")});
        QCOMPARE(box.text(), QStringLiteral("試験"));
        // A single undo must cover both the removal of the selected text and the insertion of the
        // new word; undoing only one of them would leave an empty box.
        QTest::keyClick(&box, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(box.text(), QStringLiteral("旧本社ビル"));
    }

    // A number box left with a lone sign or point keeps its old value and
    // says so; an emptied one is empty.
    void numberBoxUnreadable_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("boxes");
        QTest::newRow("lone sign") << "-" << QVariant(12.5) << 1;
        QTest::newRow("lone point") << "." << QVariant(12.5) << 1;
        QTest::newRow("full-width point") << "．" << QVariant(12.5) << 1;
        // Nothing is typed after the Delete, so the box is left empty: that is a valid answer,
        // with no message and an invalid QVariant as its value.
        QTest::newRow("emptied") << "" << QVariant() << 0;
    }
    void numberBoxUnreadable() {
        QFETCH(QString, typed);
        QFETCH(QVariant, value);
        QFETCH(int, boxes);
        TestEnv env;
        NumberBox box(nullptr, QStringLiteral("###,##0.00"));
        // The range reaches below zero so that a lone sign can be typed at all; in numberBox the
        // same format without this range drops the sign.
        box.setRange(-100, 100);
        box.setValue(12.5);
        box.selectAll();
        QTest::keyClick(&box, Qt::Key_Delete);
        type(&box, typed);
        QTest::keyClick(&box, Qt::Key_Return);
        QCOMPARE(box.value(), value);
        // Keeps the event loop running until the count fits, so a message shown with a delay is
        // found too.
        QTRY_COMPARE(int(env.boxes.size()), boxes);
        if (boxes)
            QCOMPARE(env.lastText(), QStringLiteral("数値として読めない値です。元の値のままにします。"));
    }

    // The grid's cell editors: text cells take the composed words, number
    // cells take no composition and read full-width digits; Enter always
    // leaves the editor, whatever it holds, and moves on unless the cell
    // refused what was typed (it stays for the value put right).
    void cellEditors_data() {
        // Column 1 is the text cell holding "旧", column 2 the number cell holding 3000. With
        // "open" false the first step itself meets the closed cell and replaces its value; with it
        // true the step is added at the end of the old text.
        QTest::addColumn<int>("col");
        QTest::addColumn<bool>("open");   // the editor opened first (F2, End)
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("boxes");
        QTest::newRow("text cell: a word over the old text") << 1 << false
                                                           << QStringList{"し", "しけん", "試験", "=試験"} << "試験" << 0;
        QTest::newRow("text cell: committed in an open editor") << 1 << true << QStringList{"せつ", "=説"} << "旧説" << 0;
        QTest::newRow("number cell: full-width digits over the old value") << 2 << false
                                                                          << QStringList{"１", "１０", "１００", "=１００"}
                                                                          << "100" << 0;
        QTest::newRow("number cell: a composition alone") << 2 << false << QStringList{"１００"} << "3000" << 0;
        // The editor is open with the cursor after 3000, so the full-width ".5" is appended and
        // read as 3000.5.
        QTest::newRow("number cell: commit in an open editor") << 2 << true << QStringList{"=．５"} << "3000.5" << 0;
        QTest::newRow("number cell: emptied") << 2 << true << QStringList{"DEL"} << "" << 0;
        // "DEL" empties the editor by keys, then the long vowel mark is committed, which reads as
        // a minus. A sign alone is no number, so 3000 returns and one message is shown.
        QTest::newRow("number cell: a lone sign") << 2 << true << QStringList{"DEL", "=ー"} << "3000" << 1;
    }
    void cellEditors() {
        QFETCH(int, col);
        QFETCH(bool, open);
        QFETCH(QStringList, steps);
        QFETCH(QString, text);
        QFETCH(int, boxes);
        TestEnv env;
        Spread s;
        // The vector counts from 0 while the grid's columns count from 1, so cols[0] is column 1.
        // The third column stays at its defaults: it is there so that Enter has somewhere to go
        // from column 2.
        std::vector<Spread::ColumnDef> cols(3);
        cols[0].type.maxLength = 10;
        cols[1].type = Spread::numberType(2, -999999.99, 999999.99);
        s.setSheetLayout(cols, 3);
        s.setText(1, 1, QStringLiteral("旧"));
        s.setText(2, 1, QStringLiteral("3000"));
        // Enter walks on along the row, Shift+Enter back, as the sheets do
        connect(&s, &Spread::keyDown, &s, [&s](int key, Qt::KeyboardModifiers mods, bool *handled) {
            // Other keys return with "handled" untouched, leaving them to the grid.
            if (key != Qt::Key_Return && key != Qt::Key_Enter)
                return;
            *handled = true;
            s.setActiveCell(s.activeCol() + ((mods & Qt::ShiftModifier) ? -1 : 1), s.activeRow());
        });
        s.show();
        QApplication::setActiveWindow(&s);
        QVERIFY(QTest::qWaitForWindowActive(&s));
        s.setFocus();
        s.setActiveCell(col, 1);
        // Asked of the grid itself while no editor is open: it has to follow the type of the
        // active cell, since the first composed character arrives before there is an editor.
        QCOMPARE(inputMethodOn(&s), col == 1);
        if (open) {
            QTest::keyClick(&s, Qt::Key_F2);
            QVERIFY(s.isEditing());
            // From here on keys go to whichever widget has the focus, because opening the editor
            // moves it from the grid to the editor.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
            QCOMPARE(inputMethodOn(QGuiApplication::focusObject()), col == 1);
        }
        for (const QString &step : steps) {
            if (step == QLatin1String("DEL")) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
            } else {
                compose({step});
            }
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(!s.isEditing());
        QCOMPARE(s.text(col, 1), text);
        // An accepted value moves on to the next column, and Shift+Enter walks back; a refused one
        // never left. Either way the active cell is the original one again, and its text is read a
        // second time to show that the walk did not change it.
        if (boxes == 0) {
            QCOMPARE(s.activeCol(), col + 1);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ShiftModifier);
        }
        QCOMPARE(s.activeCol(), col);
        QCOMPARE(s.text(col, 1), text);
        QTRY_COMPARE(int(env.boxes.size()), boxes);
    }

    // Keys typed into a number cell never change the number silently: a
    // point or sign is taken; decimals beyond the cell's are rounded; a
    // value the cell cannot hold is refused, the old value kept and the user
    // told.
    void numberCellKeys_data() {
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("boxes");
        QTest::newRow("whole cell: a point rounds") << 1 << "12.5" << "13" << 0;
        QTest::newRow("whole cell: negative") << 1 << "-40" << "-40" << 0;
        // 100000 lies outside -9999 to 9999. The cell is neither cut to fewer digits nor set to
        // the limit: the 7 stored beforehand stays.
        QTest::newRow("whole cell: too many digits") << 1 << "100000" << "7" << 1;
        QTest::newRow("two decimals: a third rounds") << 2 << "1.236" << "1.24" << 0;
        QTest::newRow("no negatives: a sign refused") << 2 << "-5" << "7" << 1;
        QTest::newRow("no negatives: too large") << 2 << "1000" << "7" << 1;
        // The range is checked after rounding: 999.994 becomes 999.99, just the maximum, and is
        // taken, while 999.996 in the next row becomes 1000.00 and is refused.
        QTest::newRow("no negatives: rounds into range") << 2 << "999.994" << "999.99" << 0;
        QTest::newRow("no negatives: rounds out of range") << 2 << "999.996" << "7" << 1;
    }
    void numberCellKeys() {
        QFETCH(int, col);
        QFETCH(QString, typed);
        QFETCH(QString, text);
        QFETCH(int, boxes);
        TestEnv env;
        Spread s;
        // Column 1 takes whole numbers from -9999 to 9999, column 2 two decimals from 0 to 999.99.
        s.setSheetLayout({{QString(), 8, Spread::numberType(0, -9999, 9999), false, false},
                          {QString(), 8, Spread::numberType(2, 0, 999.99), false, false}},
                         2);
        s.setText(col, 1, QStringLiteral("7"));
        s.show();
        QApplication::setActiveWindow(&s);
        QVERIFY(QTest::qWaitForWindowActive(&s));
        s.setFocus();
        s.setActiveCell(col, 1);
        for (const QChar ch : typed)   // the first key opens the editor, which takes the rest
            QTest::keyClicks(QApplication::focusWidget(), QString(ch));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(!s.isEditing());
        QCOMPARE(s.text(col, 1), text);
        QTRY_COMPARE(int(env.boxes.size()), boxes);
    }

    // The limit counts characters whatever their width, so six kanji and six Latin letters fill
    // the same box. A limit of 0 means no limit.
    void textBox_data() {
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("value");
        QTest::newRow("35 characters kept") << 35 << QString(35, QChar(0x5DE5)) << QString(35, QChar(0x5DE5));
        QTest::newRow("36th character refused") << 35 << QString(36, QChar(0x5DE5)) << QString(35, QChar(0x5DE5));
        QTest::newRow("item name 6") << 6 << "地業工事項目名" << "地業工事項目";
        QTest::newRow("half width counts one") << 6 << "abcdefg" << "abcdef";
        QTest::newRow("no limit") << 0 << QString(100, QLatin1Char('x')) << QString(100, QLatin1Char('x'));
    }
    void textBox() {
        QFETCH(int, limit);
        QFETCH(QString, typed);
        QFETCH(QString, value);
        TextBox box(nullptr, limit);
        box.setObjectName(QStringLiteral("T_002"));
        type(&box, typed);
        QCOMPARE(box.value(), value);
        QCOMPARE(box.text(), value);
    }

    // A longer stored text is shown whole and can only be shortened.
    void textBoxKeepsLongerStoredText() {
        TextBox box(nullptr, 6);
        box.setValue(QStringLiteral("一二三四五六七八"));
        QCOMPARE(box.value(), QStringLiteral("一二三四五六七八"));
        QCOMPARE(box.cursorPosition(), 0);   // a text wider than the box shows its beginning
        QTest::keyClick(&box, Qt::Key_End);
        type(&box, QStringLiteral("九"));
        QCOMPARE(box.value(), QStringLiteral("一二三四五六七八"));
        // Two deletions bring eight characters down to six, which is exactly the limit, so the two
        // typed next are still refused.
        QTest::keyClick(&box, Qt::Key_Backspace);
        QTest::keyClick(&box, Qt::Key_Backspace);
        type(&box, QStringLiteral("九十"));
        QCOMPARE(box.value(), QStringLiteral("一二三四五六"));
        box.setValue(vNull());
        QCOMPARE(box.value(), QString());
    }

    // The format sets what can be typed: its places before the point limit the whole digits and
    // those after it the decimals. Surplus characters are dropped as they are typed, not rounded,
    // so 12.345 stays 12.34, and in "##" the point is dropped and 1.5 becomes 15.
    void numberBox_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("shown");
        const QString area = QStringLiteral("###,##0.00"), span = QStringLiteral("##,##0.000");
        QTest::newRow("area") << area << "1234.5" << QVariant(1234.5) << "1,234.50";
        QTest::newRow("area: third decimal refused") << area << "12.345" << QVariant(12.34) << "12.34";
        QTest::newRow("area: seventh digit refused") << area << "1234567" << QVariant(123456.0) << "123,456.00";
        QTest::newRow("area: no sign") << area << "-5" << QVariant(5.0) << "5.00";
        QTest::newRow("area: letters refused") << area << "1a2" << QVariant(12.0) << "12.00";
        QTest::newRow("area: empty") << area << "" << QVariant() << "";
        QTest::newRow("span") << span << "12345.6789" << QVariant(12345.678) << "12,345.678";
        QTest::newRow("storeys ##") << "##" << "123" << QVariant(12.0) << "12";
        QTest::newRow("storeys: no decimals") << "##" << "1.5" << QVariant(15.0) << "15";
        QTest::newRow("buildings ####") << "####" << "12345" << QVariant(1234.0) << "1234";
        QTest::newRow("dwellings ###") << "###" << "0" << QVariant(0.0) << "0";
        QTest::newRow("default format") << "" << "-1234567" << QVariant(-1234567.0) << "-1,234,567";
    }
    void numberBox() {
        QFETCH(QString, format);
        QFETCH(QString, typed);
        QFETCH(QVariant, value);
        QFETCH(QString, shown);
        NumberBox box(nullptr, format);
        box.setObjectName(QStringLiteral("T_011"));
        type(&box, typed);
        QCOMPARE(box.value(), value);        // read while typing
        // Enter puts the text into its format, so the shown text is compared only after it; the
        // value must be the same before and after.
        QTest::keyClick(&box, Qt::Key_Return);
        QCOMPARE(box.value(), value);
        QCOMPARE(box.text(), shown);
    }

    // With a range of -10 to 50, Enter pulls a value outside it to the nearest end, unlike a grid
    // cell, which keeps its old value. Typing is limited as well: 50 has two digits, so the third
    // digit of 123 is dropped and 12 remains.
    void numberBoxRange_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("allowEmpty");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("inside") << "5" << true << QVariant(5.0);
        QTest::newRow("above the maximum") << "75" << true << QVariant(50.0);
        QTest::newRow("below the minimum") << "-30" << true << QVariant(-10.0);
        QTest::newRow("digits of the range") << "123" << true << QVariant(12.0);
        QTest::newRow("empty allowed") << "" << true << QVariant();
        QTest::newRow("empty not allowed") << "" << false << QVariant(0.0);
    }
    void numberBoxRange() {
        QFETCH(QString, typed);
        QFETCH(bool, allowEmpty);
        QFETCH(QVariant, value);
        NumberBox box;
        box.setRange(-10, 50);
        box.setAllowEmpty(allowEmpty);
        type(&box, typed);
        QTest::keyClick(&box, Qt::Key_Return);
        QCOMPARE(box.value(), value);
    }

    // Null, an invalid QVariant and blank text all empty the box, while 0 is a value and shows as
    // 0.00.
    void numberBoxSetValue_data() {
        QTest::addColumn<QVariant>("in");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("number") << QVariant(1234.5) << QVariant(1234.5) << "1,234.50";
        QTest::newRow("text") << QVariant(QStringLiteral("250.5")) << QVariant(250.5) << "250.50";
        QTest::newRow("null") << vNull() << QVariant() << "";
        QTest::newRow("empty") << QVariant() << QVariant() << "";
        QTest::newRow("blank text") << QVariant(QString()) << QVariant() << "";
        QTest::newRow("zero") << QVariant(0) << QVariant(0.0) << "0.00";
    }
    void numberBoxSetValue() {
        QFETCH(QVariant, in);
        QFETCH(QVariant, value);
        QFETCH(QString, shown);
        NumberBox box(nullptr, QStringLiteral("###,##0.00"));
        box.setValue(in);
        QCOMPARE(box.value(), value);
        QCOMPARE(box.text(), shown);
    }

    // What rounds to zero shows as zero, without a sign, in a number cell
    // of the grid and in a number box alike.
    void zeroWithoutSign_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<bool>("separator");
        QTest::addColumn<QString>("shown");
        QTest::newRow("small negative, 3 decimals") << -0.0004 << 3 << false << "0.000";
        QTest::newRow("negative zero") << -0.0 << 2 << true << "0.00";
        // In binary floating point this sum is not zero but a tiny negative number, about
        // -2.8e-17. The sign has to be decided after rounding, or it would show as -0.0.
        QTest::newRow("rest of a sum") << (0.3 - 0.1 - 0.2) << 1 << true << "0.0";
        QTest::newRow("no decimals") << -0.4 << 0 << true << "0";
        QTest::newRow("a sign that stays") << -0.0006 << 3 << false << "-0.001";
        QTest::newRow("large negative") << -1234.5 << 1 << true << "-1,234.5";
    }
    void zeroWithoutSign() {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(bool, separator);
        QFETCH(QString, shown);
        QCOMPARE(NumberText::format(value, decimals, separator), shown);
        Spread s;
        s.setSheetLayout({Spread::ColumnDef{}}, 1);
        Spread::CellType t;
        t.kind = Spread::Kind::Number;
        t.decimals = decimals;
        t.separator = separator;
        s.setCellType(1, 1, t);
        // Seventeen significant digits carry a double through text unchanged, so the cell formats
        // the same number as the other two.
        s.setText(1, 1, QString::number(value, 'g', 17));
        // The model counts rows and columns from 0, so this is cell (1, 1).
        QCOMPARE(s.model()->index(0, 0).data(Qt::DisplayRole).toString(), shown);
        NumberBox box;
        // Three decimals give "##########0.000", none give no point at all. The format has no
        // comma, so the separator is set on its own below, and the wide range keeps negative and
        // large values from being pulled in.
        box.setFormat(QStringLiteral("##########0") + (decimals > 0 ? QStringLiteral(".") + QString(decimals, QLatin1Char('0')) : QString()));
        box.setRange(-1e11, 1e11);
        box.setSeparator(separator);
        box.setValue(value);
        QCOMPARE(box.text(), shown);
    }

    // Only digits are taken, up to eight, and they are not checked against the calendar: month 13
    // and day 99 pass, and so does a year alone. Refused slashes do not count towards the eight.
    void dateBox_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("value");
        QTest::newRow("eight digits") << "20240315" << "20240315";
        QTest::newRow("ninth digit refused") << "202403151" << "20240315";
        QTest::newRow("year only") << "2024" << "2024";
        QTest::newRow("date not checked") << "20241399" << "20241399";
        QTest::newRow("separators refused") << "2024/03/15" << "20240315";
        QTest::newRow("full-width digits as half-width") << "２０２４" << "2024";
        QTest::newRow("kanji refused") << "二〇二四" << "";
    }
    void dateBox() {
        QFETCH(QString, typed);
        QFETCH(QString, value);
        DateBox box;
        box.setObjectName(QStringLiteral("T_008"));
        type(&box, typed);
        QCOMPARE(box.value(), value);
    }

    void numberText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("value");
        QTest::newRow("plain") << "12.5" << true << 12.5;
        QTest::newRow("separators") << "1,234,567.25" << true << 1234567.25;
        QTest::newRow("full width") << "－１２．５" << true << -12.5;
        // The long vowel mark and the Japanese full stop are what a kana input method gives for
        // the minus and point keys, so they are read as those.
        QTest::newRow("minus and point from an input method") << "ー１２。５" << true << -12.5;
        QTest::newRow("blanks") << " 7 " << true << 7.0;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("text") << "1x" << false << 0.0;
    }
    void numberText() {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(double, value);
        double d = 0;
        QCOMPARE(NumberText::parse(text, &d), ok);
        // Rows that must fail carry 0.0 only to fill the column; their number is not compared.
        if (ok)
            QCOMPARE(d, value);
        QCOMPARE(NumberText::format(1234567.891, 2, true), QStringLiteral("1,234,567.89"));
        QCOMPARE(NumberText::format(1234567.891, 0, false), QStringLiteral("1234568"));
    }
};

// The include below it is needed because the Q_OBJECT class is declared in this source file, so
// its moc output must be compiled together with it.
QTEST_MAIN(TstInputBoxes)
#include "tst_inputboxes.moc"
