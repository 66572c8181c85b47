/*
 * Checks the Sjis text functions against fixed byte strings: encoding and decoding, lengths and
 * cuts counted in bytes, and reading and writing files of lines. The table-driven tests come in
 * pairs, where Qt Test runs a function once for each row that its _data partner adds. One test
 * instead walks through byte combinations to hold the strict decoder against the lenient one. The
 * file tests each work in their own temporary directory, so they share no state and can run in any
 * order.
 */
#include "platform/QrtError.h"
#include "platform/Sjis.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestSjis : public QObject {
    Q_OBJECT

private slots:
    void encode_data();
    void encode();
    void decode_data();
    void decode();
    void strictDecodeAsIconv();
    void lenB_data();
    void lenB();
    void midB_data();
    void midB();
    void leftRightB_data();
    void leftRightB();
    void cutB_data();
    void cutB();
    void writeThenRead();
    void readAcceptsMissingLastLineEnd();
    void readMissingFileThrows();
    void writeIntoMissingFolderThrows();
    void failedWriteKeepsOldFile();
};

void TestSjis::encode_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("ascii") << "abc" << QByteArray("abc");
    QTest::newRow("hiragana") << "あい" << QByteArray("\x82\xA0\x82\xA2");
    QTest::newRow("half-width katakana") << "ｱ" << QByteArray("\xB1");
    QTest::newRow("kanji") << "漢字" << QByteArray("\x8A\xBF\x8E\x9A");
    QTest::newRow("NEC circled digit") << "①" << QByteArray("\x87\x40");
    QTest::newRow("IBM extension") << "髙" << QByteArray("\xFB\xFC");
    // This row and the next expect the same two bytes for different characters, so encoding and
    // then decoding cannot give both of them back.
    QTest::newRow("fullwidth tilde") << QString(QChar(0xFF5E)) << QByteArray("\x81\x60");
    QTest::newRow("wave dash") << QString(QChar(0x301C)) << QByteArray("\x81\x60");
    QTest::newRow("unmappable euro") << "a€b" << QByteArray("a?b");
    // The emoji is one code point but two UTF-16 units in a QString; it must still give a single
    // question mark, not two.
    QTest::newRow("unmappable emoji") << QString::fromUtf8("x\xF0\x9F\x98\x80y") << QByteArray("x?y");
    QTest::newRow("empty") << "" << QByteArray();
}

void TestSjis::encode() {
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(Sjis::encode(text), bytes);
}

void TestSjis::decode_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("kanji") << QByteArray("\x8A\xBF\x8E\x9A") << "漢字";
    QTest::newRow("backslash byte") << QByteArray("\x5C") << "\\";
    QTest::newRow("lone lead byte at end") << QByteArray("a\x82") << QString("a") + QChar(0xFFFD);
    // The blank cannot be a second byte, so only the lead byte is replaced and the blank survives
    // as text of its own.
    QTest::newRow("lead byte before blank") << QByteArray("\x82 b") << QString(QChar(0xFFFD)) + " b";
    // The literal is split because a hex escape takes in every hex digit that follows, and "a" is
    // one.
    QTest::newRow("undefined byte") << QByteArray("\x80" "a") << QString(QChar(0xFFFD)) + "a";
    QTest::newRow("empty") << QByteArray() << "";
}

void TestSjis::decode() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(Sjis::decode(bytes), text);
}

// Every code of one and two bytes, between other text: the strict decoder
// takes exactly what the lenient one (iconv) decodes without a
// replacement, and gives the same text.
void TestSjis::strictDecodeAsIconv() {
    int valid = 0;
    for (int lead = 0; lead < 256; ++lead) {
        // A trail of -1 stands for no second byte, so the code under test is then followed
        // directly by the closing "z".
        for (int trail = -1; trail < 256; ++trail) {
            QByteArray bytes = "a" + QByteArray(1, char(lead));
            if (trail >= 0)
                bytes += char(trail);
            // "z" is 0x7A, which can itself be a second byte, so a lead byte without a trail may
            // pair with it. A lead byte at the very end is therefore checked after the loop.
            bytes += "z";
            const QString lenient = Sjis::decode(bytes);
            // A marker value shows whether a failed strict decode leaves the caller's string
            // alone.
            QString strict = QStringLiteral("unchanged");
            const bool ok = Sjis::decodeStrict(bytes, &strict);
            QVERIFY2(ok == !lenient.contains(QChar(0xFFFD)), bytes.toHex().constData());
            QCOMPARE(strict, ok ? lenient : QStringLiteral("unchanged"));
            valid += ok;
        }
    }
    // Guards against an empty success: if both decoders rejected nearly everything, they would
    // still agree in the loop.
    QVERIFY(valid > 7000);
    QString s;
    QVERIFY(!Sjis::decodeStrict("abc\x82", &s));   // cut after a lead byte
    QVERIFY(Sjis::decodeStrict(QByteArray(), &s) && s.isEmpty());
}

void TestSjis::lenB_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("bytes");
    QTest::newRow("ascii") << "abc" << 3;
    QTest::newRow("double-byte") << "あいう" << 6;
    QTest::newRow("half-width katakana") << "ｱｲｳ" << 3;
    QTest::newRow("mixed") << "a漢b" << 4;
    QTest::newRow("empty") << "" << 0;
}

void TestSjis::lenB() {
    QFETCH(QString, text);
    QFETCH(int, bytes);
    QCOMPARE(Sjis::lenB(text), bytes);
}

// Start positions count bytes from 1, and both start and length may fall inside a double-byte
// character.
void TestSjis::midB_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("result");
    const QString bad(QChar(0xFFFD));
    QTest::newRow("first character") << "あいう" << 1 << 2 << "あ";
    QTest::newRow("aligned middle") << "あいう" << 3 << 4 << "いう";
    // The text is 82 A0 82 A2 82 A4. Four bytes from the second are A0 82 A2 82: a stray half, a
    // whole い and another half, and each half becomes one replacement character.
    QTest::newRow("odd start cuts halves") << "あいう" << 2 << 4 << bad + "い" + bad;
    QTest::newRow("drive entry") << "c: [SYSTEM]" << 1 << 3 << "c: ";
    QTest::newRow("past the end") << "abc" << 5 << 2 << "";
    QTest::newRow("shortened at the end") << "abc" << 2 << 10 << "bc";
    // A negative length means no limit: from byte 2 everything after the "a" is returned.
    QTest::newRow("negative length to the end") << "aあb" << 2 << -1 << "あb";
    QTest::newRow("zero length") << "abc" << 1 << 0 << "";
}

void TestSjis::midB() {
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(QString, result);
    QCOMPARE(Sjis::midB(text, start, length), result);
}

void TestSjis::leftRightB_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("bytes");
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    QTest::newRow("whole characters") << "あいう" << 4 << "あい" << "いう";
    // The bytes are 61 82 A0. The left two end in half a character, while the right two are
    // exactly あ.
    QTest::newRow("half a character") << "aあ" << 2 << QString("a") + QChar(0xFFFD) << "あ";
    QTest::newRow("more than the text") << "ab" << 5 << "ab" << "ab";
    QTest::newRow("none") << "ab" << 0 << "" << "";
}

void TestSjis::leftRightB() {
    QFETCH(QString, text);
    QFETCH(int, bytes);
    QFETCH(QString, left);
    QFETCH(QString, right);
    QCOMPARE(Sjis::leftB(text, bytes), left);
    QCOMPARE(Sjis::rightB(text, bytes), right);
}

// Unlike leftB, cutB never leaves half a character: a limit that falls inside one drops it whole,
// so the result may be shorter than the limit.
void TestSjis::cutB_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("bytes");
    QTest::addColumn<QString>("result");
    QTest::newRow("would split: one byte fewer") << "あいう" << 3 << "あ";
    QTest::newRow("on a boundary") << "あいう" << 4 << "あい";
    QTest::newRow("after single-byte") << "aあ" << 2 << "a";
    QTest::newRow("half-width katakana are single") << "ｱｲｳ" << 2 << "ｱｲ";
    QTest::newRow("not longer") << "abc" << 3 << "abc";
    QTest::newRow("zero") << "abc" << 0 << "";
}

void TestSjis::cutB() {
    QFETCH(QString, text);
    QFETCH(int, bytes);
    QFETCH(QString, result);
    QCOMPARE(Sjis::cutB(text, bytes), result);
}

void TestSjis::writeThenRead() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("lines.txt");
    const QStringList lines{"abc", "漢字,ｶﾅ", "", "last"};
    Sjis::writeLines(path, lines);

    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The raw bytes are compared so that a matching mistake in writer and reader cannot hide.
    // Every line ends in CR LF, including the last, and the empty line is a bare CR LF.
    QCOMPARE(f.readAll(), QByteArray("abc\r\n\x8A\xBF\x8E\x9A,\xB6\xC5\r\n\r\nlast\r\n"));
    f.close();
    // The final line end must not come back as an extra empty line.
    QCOMPARE(Sjis::readLines(path), lines);
}

void TestSjis::readAcceptsMissingLastLineEnd() {
    QTemporaryDir dir;
    const QString path = dir.filePath("in.txt");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("a\r\n\x82\xA0\r\nb");
    // Closing flushes the buffered bytes, which the read by path below depends on.
    f.close();
    QCOMPARE(Sjis::readLines(path), QStringList({"a", "あ", "b"}));
}

void TestSjis::readMissingFileThrows() {
    QTemporaryDir dir;
    try {
        Sjis::readLines(dir.filePath("missing.txt"));
        QFAIL("no error");
    } catch (const QrtError &e) {
        // The message has to name the file that could not be read.
        QVERIFY(e.description().contains("missing.txt"));
    }
}

void TestSjis::writeIntoMissingFolderThrows() {
    QTemporaryDir dir;
    // Missing parent folders are an error; writeLines does not create them.
    QVERIFY_THROWS_EXCEPTION(QrtError, Sjis::writeLines(dir.filePath("no/such/out.txt"), {"x"}));
}

void TestSjis::failedWriteKeepsOldFile() {
    // A directory in the file's place makes the final rename fail.
    QTemporaryDir dir;
    const QString path = dir.filePath("busy");
    QVERIFY(QDir(dir.path()).mkpath("busy/child"));
    QVERIFY_THROWS_EXCEPTION(QrtError, Sjis::writeLines(path, {"x"}));
    // The old content must survive the failed write.
    QVERIFY(QFileInfo(path + "/child").isDir());
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 0);   // no temporary file left
}

QTEST_GUILESS_MAIN(TestSjis)
#include "tst_sjis.moc"
