// The folders stand in layers, each including only the platform and the
// folders below it (setup only the platform), and a module (M_*) includes no
// window, report or widget: these tests read every source's includes.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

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

QList<Include> includesOf(const QString &path) {
    static const QRegularExpression re(QStringLiteral(R"(^\s*#\s*include\s*([<"])([^">]+)[">])"));
    QList<Include> out;
    QFile f(path);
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

bool isModule(const QString &file) { return QFileInfo(file).fileName().startsWith(u("M_")); }

bool isWindowHeader(const QString &include) {
    const QString name = QFileInfo(include).fileName();
    return name.startsWith(u("F_")) || name.startsWith(u("A_")) || name == u"MainList.h"
        || name == u"ProgressWindow.h";
}

// Why `file` (a path below the repository, "records/M_躯体歩掛.cpp") may not
// include `inc`, or an empty text. `widgetHeaders` are the project's headers
// that bring in widgets.
QString fault(const QString &file, const Include &inc, const QSet<QString> &widgetHeaders) {
    const QString folder = file.section(u'/', 0, 0);
    if (inc.quoted && inc.name.contains(u'/')) {
        const QString target = inc.name.section(u'/', 0, 0);
        const bool allowed = folder == u"setup" ? (target == u"setup" || target == u"platform")
                                                : Order.indexOf(target) >= 0 && Order.indexOf(target) <= Order.indexOf(folder);
        if (!allowed)
            return u("includes %1 above or beside %2").arg(inc.name, folder);
    }
    if (isModule(file)) {
        if (inc.quoted && isWindowHeader(inc.name))
            return u("a module includes the window %1").arg(inc.name);
        if ((!inc.quoted && isQtWidgetsHeader(inc.name)) || (inc.quoted && widgetHeaders.contains(inc.name)))
            return u("a module includes the widget header %1").arg(inc.name);
    }
    return {};
}

QString sourceRoot() { return QStringLiteral(QRTYV_SOURCE_DIR); }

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
            incs.insert(f, includesOf(sourceRoot() + u'/' + f));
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

}  // namespace

class tst_layers : public QObject {
    Q_OBJECT
private slots:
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
        QTest::newRow("window: QDialog") << u("core/F_新規作成.h") << u("QDialog") << false << false;
    }
    void rule() {
        QFETCH(QString, file);
        QFETCH(QString, include);
        QFETCH(bool, quoted);
        QFETCH(bool, refused);
        QVERIFY2(QFileInfo(qtWidgetsFolder()).isDir(), qPrintable(qtWidgetsFolder()));
        const QSet<QString> widgets = widgetHeaders(sources());
        QVERIFY(widgets.contains(u("platform/Spread.h")));
        QCOMPARE(!fault(file, {include, quoted, 1}, widgets).isEmpty(), refused);
    }

    void includesKeepTheLayers() {
        const QStringList files = sources();
        QVERIFY(files.contains(u("core/RecordSheets.h")));
        const QSet<QString> widgets = widgetHeaders(files);
        QStringList faults;
        for (const QString &f : files)
            for (const Include &i : includesOf(sourceRoot() + u'/' + f)) {
                const QString why = fault(f, i, widgets);
                if (!why.isEmpty())
                    faults << u("%1:%2: %3").arg(f).arg(i.line).arg(why);
            }
        QVERIFY2(faults.isEmpty(), qPrintable(u'\n' + faults.join(u'\n')));
    }
};

QTEST_GUILESS_MAIN(tst_layers)
#include "tst_layers.moc"
