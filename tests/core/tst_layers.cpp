// The folders stand in layers, each including only the platform and the
// folders below it (setup only the platform), and a module includes no
// window, report or widget: these tests read every source's includes. A
// module is told by what it holds, whatever its name: a file pair whose
// header names no widget or report type.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>
#include <algorithm>

#include "platform/Utf8.h"

namespace {

const QStringList Order = {u("platform"), u("core"), u("records"), u("quantities"),
                           u("compare"), u("archive"), u("import")};
const QStringList Folders = Order + QStringList{u("setup")};

struct Include {
    QString name;   // as written: "core/Commands.h" or QDialog
    bool quoted;
    int line;
};

QString sourceRoot() { return QStringLiteral(QRTYV_SOURCE_DIR); }

QList<Include> includesOf(const QString &file) {
    static const QRegularExpression re(QStringLiteral(R"(^\s*#\s*include\s*([<"])([^">]+)[">])"));
    QList<Include> out;
    QFile f(sourceRoot() + u'/' + file);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    int line = 0;
    while (!f.atEnd()) {
        ++line;
        const QRegularExpressionMatch m = re.match(QString::fromUtf8(f.readLine()));
        if (m.hasMatch())
            out.append({m.captured(2), m.captured(1) == u"\"", line});
    }
    return out;
}

QString qtWidgetsFolder() { return QLibraryInfo::path(QLibraryInfo::HeadersPath) + u("/QtWidgets"); }

bool isQtWidgetsHeader(const QString &name) {
    return name.startsWith(u("QtWidgets/")) || QFileInfo::exists(qtWidgetsFolder() + u'/' + name);
}

// Every source of the layered folders, as "folder/name".
QStringList sources() {
    QStringList out;
    for (const QString &folder : Folders) {
        QDirIterator it(sourceRoot() + u'/' + folder, {u("*.h"), u("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            out << QDir(sourceRoot()).relativeFilePath(it.next());
    }
    out.sort();
    return out;
}

// The project's headers that include a widget header, directly or through
// another of them.
QSet<QString> widgetHeaders(const QStringList &files) {
    QHash<QString, QList<Include>> incs;
    for (const QString &f : files)
        if (f.endsWith(u".h"))
            incs.insert(f, includesOf(f));
    QSet<QString> widgets;
    for (bool grew = true; grew;) {
        grew = false;
        for (auto it = incs.cbegin(); it != incs.cend(); ++it) {
            if (widgets.contains(it.key()))
                continue;
            for (const Include &i : it.value())
                if (i.quoted ? widgets.contains(i.name) : isQtWidgetsHeader(i.name)) {
                    widgets.insert(it.key());
                    grew = true;
                    break;
                }
        }
    }
    return widgets;
}

// A source's text without its comments and literals: what it declares and names.
QString codeOf(const QString &file) {
    QFile f(sourceRoot() + u'/' + file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString in = QString::fromUtf8(f.readAll());
    QString out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        const QChar c = in[i];
        const QChar next = i + 1 < in.size() ? in[i + 1] : QChar();
        if (c == u'/' && next == u'/') {
            while (i + 1 < in.size() && in[i + 1] != u'\n')
                ++i;
        } else if (c == u'/' && next == u'*') {
            const qsizetype end = in.indexOf(u("*/"), i + 2);
            i = end < 0 ? in.size() : end + 1;
            out += u' ';
        } else if (c == u'"' && i > 0 && in[i - 1] == u'R') {
            // a raw literal: R"delimiter( ... )delimiter"
            const qsizetype open = in.indexOf(u'(', i);
            const QString close = u')' + in.mid(i + 1, open - i - 1) + u'"';
            const qsizetype end = open < 0 ? -1 : in.indexOf(close, open);
            i = end < 0 ? in.size() : end + close.size() - 1;
            out += u' ';
        } else if (c == u'"' || c == u'\'') {
            for (++i; i < in.size() && in[i] != c && in[i] != u'\n'; ++i)
                if (in[i] == u'\\')
                    ++i;
            out += u' ';
        } else {
            out += c;
        }
    }
    return out;
}

// How many braces other than a namespace's stand open before `pos`: 0 for
// a class at namespace level.
int nesting(const QString &code, qsizetype pos) {
    static const QRegularExpression ns(QStringLiteral(R"((?:\bnamespace(?:\s+[\w:]+)?|\bextern)\s*$)"),
                                       QRegularExpression::UseUnicodePropertiesOption);
    QList<bool> open;   // per open brace: a namespace's
    for (qsizetype i = 0; i < pos; ++i) {
        if (code[i] == u'{')
            open << ns.match(code.mid(std::max<qsizetype>(0, i - 80), std::min<qsizetype>(i, 80))).hasMatch();
        else if (code[i] == u'}' && !open.isEmpty())
            open.removeLast();
    }
    return int(open.count(false));
}

// The types that put a file on the windows' side: Qt's widget classes, the
// classes built on one of them or on the report base, at any depth, and the
// classes outside the platform that hold or hand one out (the main list's
// interface).
QSet<QString> windowTypes(const QStringList &files) {
    QSet<QString> types{u("Report")};
    for (const QString &name : QDir(qtWidgetsFolder()).entryList(QDir::Files))
        if (name.startsWith(u'Q') && !name.contains(u'.'))
            types.insert(name);
    static const QRegularExpression classRe(QStringLiteral(R"((\benum\s+)?\b(?:class|struct)\s+(\w+)\s*(?:final\s*)?(?::([^{;]*))?\{)"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression wordRe(QStringLiteral(R"(\w+)"), QRegularExpression::UseUnicodePropertiesOption);
    auto words = [](const QString &text) {
        QSet<QString> out;
        auto w = wordRe.globalMatch(text);
        while (w.hasNext())
            out.insert(w.next().captured());
        return out;
    };
    struct Class {
        QString name;
        QSet<QString> bases, body;   // body: empty where it does not count
    };
    QList<Class> classes;
    for (const QString &f : files) {
        if (!f.endsWith(u".h"))
            continue;   // what other files can name
        const QString code = codeOf(f);
        auto it = classRe.globalMatch(code);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            if (m.capturedLength(1) > 0)
                continue;   // an enum
            Class c{m.captured(2), words(m.captured(3)), {}};
            if (!f.startsWith(u("platform/")) && nesting(code, m.capturedStart()) == 0) {
                qsizetype end = m.capturedEnd();
                for (int depth = 1; end < code.size() && depth > 0; ++end)
                    depth += code[end] == u'{' ? 1 : code[end] == u'}' ? -1 : 0;
                c.body = words(code.mid(m.capturedEnd(), end - m.capturedEnd()));
                c.body.remove(c.name);
            }
            classes << c;
        }
    }
    for (bool grew = true; grew;) {
        grew = false;
        for (const Class &c : classes)
            if (!types.contains(c.name) && (c.bases.intersects(types) || c.body.intersects(types))) {
                types.insert(c.name);
                grew = true;
            }
    }
    return types;
}

// Whether a source names one of `types`: declares one, builds on one, takes
// or returns one.
bool namesAny(const QString &file, const QSet<QString> &types) {
    static const QRegularExpression word(QStringLiteral(R"(\w+)"), QRegularExpression::UseUnicodePropertiesOption);
    auto it = word.globalMatch(codeOf(file));
    while (it.hasNext())
        if (types.contains(it.next().captured()))
            return true;
    return false;
}

// The sources, read once. A file pair is told by its header (a source
// without one by itself): naming a widget or report type puts it on the
// windows' side, naming none makes it a module. The platform is a layer of
// its own, neither.
struct Layers {
    QStringList files;
    QSet<QString> widgetHeaders;   // headers that bring in widgets
    QSet<QString> windowSide;      // headers of the windows' side
    QSet<QString> modules;         // sources and headers of the modules
};

const Layers &layers() {
    static const Layers l = [] {
        Layers out;
        out.files = sources();
        out.widgetHeaders = widgetHeaders(out.files);
        const QSet<QString> types = windowTypes(out.files);
        const QSet<QString> all(out.files.begin(), out.files.end());
        for (const QString &f : out.files) {
            if (f.startsWith(u("platform/")))
                continue;
            const QString header = f.endsWith(u".cpp") ? f.chopped(4) + u(".h") : f;
            const bool window = namesAny(all.contains(header) ? header : f, types);
            if (window && f.endsWith(u".h"))
                out.windowSide.insert(f);
            if (!window)
                out.modules.insert(f);
        }
        return out;
    }();
    return l;
}

// Why `file` (a path below the repository, "records/M_躯体歩掛.cpp") may not
// include `inc`, or an empty text.
QString fault(const QString &file, const Include &inc, const Layers &l) {
    const QString folder = file.section(u'/', 0, 0);
    if (inc.quoted && inc.name.contains(u'/')) {
        const QString target = inc.name.section(u'/', 0, 0);
        const bool allowed = folder == u"setup" ? (target == u"setup" || target == u"platform")
                                                : Order.indexOf(target) >= 0 && Order.indexOf(target) <= Order.indexOf(folder);
        if (!allowed)
            return u("includes %1 above or beside %2").arg(inc.name, folder);
    }
    if (l.modules.contains(file)) {
        if (inc.quoted && l.windowSide.contains(inc.name))
            return u("a module includes %1 of the windows' side").arg(inc.name);
        if ((!inc.quoted && isQtWidgetsHeader(inc.name)) || (inc.quoted && l.widgetHeaders.contains(inc.name)))
            return u("a module includes the widget header %1").arg(inc.name);
    }
    return {};
}

}  // namespace

class tst_layers : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY2(QFileInfo(qtWidgetsFolder()).isDir(), qPrintable(qtWidgetsFolder()));
        QVERIFY(layers().files.contains(u("core/RecordSheets.h")));
        QVERIFY(layers().widgetHeaders.contains(u("platform/Spread.h")));
    }

    // What a file holds decides, not its name.
    void toldByWhatItHolds_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("module");
        QTest::newRow("M_ source") << u("core/M_排他処理.cpp") << true;
        QTest::newRow("M_ header") << u("records/M_工事概要.h") << true;
        QTest::newRow("archive text load") << u("archive/FddTextLoad.cpp") << true;
        QTest::newRow("take-off database files") << u("archive/TakeoffDbFiles.cpp") << true;
        QTest::newRow("structure sums") << u("records/StructureSums.h") << true;
        QTest::newRow("import frame") << u("import/ImportFrame.cpp") << true;
        QTest::newRow("shared state") << u("core/AppState.cpp") << true;
        QTest::newRow("setup's work") << u("setup/modappDecl.cpp") << true;
        QTest::newRow("window") << u("core/F_Login.cpp") << false;
        QTest::newRow("report") << u("records/A_工事概要1.h") << false;
        QTest::newRow("report base of the windows") << u("core/PrintReport.cpp") << false;
        QTest::newRow("save dialog") << u("archive/FddSaveDialog.cpp") << false;
        QTest::newRow("main list (QWidget)") << u("core/MainList.h") << false;
        QTest::newRow("amount grid (Spread)") << u("records/AmountGrid.cpp") << false;
        QTest::newRow("platform") << u("platform/Db.cpp") << false;
    }
    void toldByWhatItHolds() {
        QFETCH(QString, file);
        QFETCH(bool, module);
        QVERIFY2(layers().files.contains(file), qPrintable(file));
        QCOMPARE(layers().modules.contains(file), module);
    }

    void rule_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("include");
        QTest::addColumn<bool>("quoted");
        QTest::addColumn<bool>("refused");
        const QString a = u("records/M_躯体歩掛.cpp");
        QTest::newRow("down to core") << a << u("core/M_物件一覧.h") << true << false;
        QTest::newRow("same folder") << a << u("records/M_概算一覧.h") << true << false;
        QTest::newRow("up to quantities") << a << u("quantities/M_数量集計.h") << true << true;
        QTest::newRow("core up to records") << u("core/F_新規作成.cpp") << u("records/F_工事概要.h") << true << true;
        QTest::newRow("platform up to core") << u("platform/Db.cpp") << u("core/AppState.h") << true << true;
        QTest::newRow("window down") << u("compare/F_比較表.cpp") << u("core/RecordSheets.h") << true << false;
        QTest::newRow("import at the top") << u("import/F_QRT取込.cpp") << u("archive/M_FDD関係.h") << true << false;
        QTest::newRow("setup: platform") << u("setup/modapp.cpp") << u("platform/Sjis.h") << true << false;
        QTest::newRow("setup: core") << u("setup/modapp.cpp") << u("core/AppState.h") << true << true;
        QTest::newRow("module: main list") << u("import/M_QRT取込DB.cpp") << u("core/MainList.h") << true << true;
        QTest::newRow("module: progress") << u("import/M_QRT取込DB.cpp") << u("core/ProgressWindow.h") << true << true;
        QTest::newRow("module: window") << u("archive/M_FDD関係.cpp") << u("archive/F_物件FDD保存.h") << true << true;
        QTest::newRow("module: report") << u("records/M_工事概要.h") << u("records/A_工事概要1.h") << true << true;
        QTest::newRow("module: QDialog") << u("core/M_排他処理.cpp") << u("QDialog") << false << true;
        QTest::newRow("module: QLineEdit") << u("core/M_排他処理.cpp") << u("QLineEdit") << false << true;
        QTest::newRow("module: QString") << u("core/M_排他処理.cpp") << u("QString") << false << false;
        QTest::newRow("module: the grid") << u("core/M_排他処理.cpp") << u("platform/Spread.h") << true << true;
        QTest::newRow("module: messages") << u("core/M_排他処理.cpp") << u("platform/MsgBox.h") << true << false;
        QTest::newRow("module: another module") << u("records/StructureSums.cpp") << u("core/M_DB_Open.h") << true << false;
        QTest::newRow("unnamed module: QDialog") << u("archive/FddTextLoad.cpp") << u("QDialog") << false << true;
        QTest::newRow("unnamed module: window helper") << u("records/StructureSums.cpp") << u("core/FormParts.h") << true << true;
        QTest::newRow("unnamed module: window") << u("archive/TakeoffDbFiles.cpp") << u("archive/FddSaveDialog.h") << true << true;
        QTest::newRow("window: QDialog") << u("core/F_新規作成.h") << u("QDialog") << false << false;
        QTest::newRow("window helper: QDialog") << u("archive/FddSaveDialog.cpp") << u("QDialog") << false << false;
    }
    void rule() {
        QFETCH(QString, file);
        QFETCH(QString, include);
        QFETCH(bool, quoted);
        QFETCH(bool, refused);
        QCOMPARE(!fault(file, {include, quoted, 1}, layers()).isEmpty(), refused);
    }

    void includesKeepTheLayers() {
        const Layers &l = layers();
        QStringList faults;
        for (const QString &f : l.files) {
            // a file named as a module holds what a module holds
            if (QFileInfo(f).fileName().startsWith(u("M_")) && !l.modules.contains(f))
                faults << u("%1: named as a module, names a widget or report type").arg(f);
            for (const Include &i : includesOf(f)) {
                const QString why = fault(f, i, l);
                if (!why.isEmpty())
                    faults << u("%1:%2: %3").arg(f).arg(i.line).arg(why);
            }
        }
        QVERIFY2(faults.isEmpty(), qPrintable(u'\n' + faults.join(u'\n')));
    }
};

QTEST_GUILESS_MAIN(tst_layers)
#include "tst_layers.moc"
