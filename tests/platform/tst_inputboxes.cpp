#include "platform/InputBoxes.h"
#include "platform/Variant.h"

#include <QtTest>

// The text, number and date boxes: what typing may put in, what the box
// shows and what it reads as.
class TstInputBoxes : public QObject {
    Q_OBJECT

    // Types each character as a key press carrying its text (QTest's own
    // keyClicks only knows Latin-1).
    static void type(QWidget *w, const QString &text) {
        for (const QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
            QCoreApplication::sendEvent(w, &press);
            QCoreApplication::sendEvent(w, &release);
        }
    }

private slots:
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
        QTest::keyClick(&box, Qt::Key_Backspace);
        QTest::keyClick(&box, Qt::Key_Backspace);
        type(&box, QStringLiteral("九十"));
        QCOMPARE(box.value(), QStringLiteral("一二三四五六"));
        box.setValue(vNull());
        QCOMPARE(box.value(), QString());
    }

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
        QTest::keyClick(&box, Qt::Key_Return);
        QCOMPARE(box.value(), value);
        QCOMPARE(box.text(), shown);
    }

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

    void dateBox_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("value");
        QTest::newRow("eight digits") << "20240315" << "20240315";
        QTest::newRow("ninth digit refused") << "202403151" << "20240315";
        QTest::newRow("year only") << "2024" << "2024";
        QTest::newRow("date not checked") << "20241399" << "20241399";
        QTest::newRow("separators refused") << "2024/03/15" << "20240315";
        QTest::newRow("full-width digits refused") << "２０２４" << "";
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
        if (ok)
            QCOMPARE(d, value);
        QCOMPARE(NumberText::format(1234567.891, 2, true), QStringLiteral("1,234,567.89"));
        QCOMPARE(NumberText::format(1234567.891, 0, false), QStringLiteral("1234568"));
    }
};

QTEST_MAIN(TstInputBoxes)
#include "tst_inputboxes.moc"
