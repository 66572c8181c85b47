/*
 * Keeps per-user texts in one INI file per application, with a QSettings opened for each call.
 * Reads and writes alike find the file through fileFor() and the section's stored spelling through
 * storedSection(). The two writers, set() and removeSection(), end in save(), which forces the
 * file to disk, throws when access is refused and then narrows the file's permissions.
 */
#include "platform/Settings.h"
#include "platform/PrivateFiles.h"
#include "platform/QrtError.h"

#include <QDir>
#include <QFile>
#include <QSettings>

namespace Settings {

namespace {
QString fileFor(const QString &app) {
    // Separators become underscores so that the name stays a single file of the folder: "QRT3\YV"
    // gives QRT3_YV.ini.
    QString name = app;
    name.replace(QLatin1Char('\\'), QLatin1Char('_')).replace(QLatin1Char('/'), QLatin1Char('_'));
    return folder() + QLatin1Char('/') + name + QStringLiteral(".ini");
}

// The stored spelling of a section, matched without regard to case.
QString storedSection(QSettings &s, const QString &section) {
    // childGroups() lists the groups below the current one, so this has to run before
    // beginGroup().
    const QStringList groups = s.childGroups();
    for (const QString &g : groups)
        if (g.compare(section, Qt::CaseInsensitive) == 0)
            return g;
    // Without a match the name is used as given: a write creates that section, a read finds it
    // empty.
    return section;
}

// Written, and readable by the user alone; a write that did not happen is
// an error, not a value kept until the program ends.
void save(QSettings &s) {
    // Left alone, QSettings would write later, when no caller could be told of a failure; status()
    // answers for this write only after the sync.
    s.sync();
    if (s.status() == QSettings::AccessError)
        throw QrtError(QrtError::BadFile, QStringLiteral("設定ファイル「%1」に書き込めません。設定は保存されていません。"
                                                         "ファイルとフォルダ「%2」の設定を確認してください。")
                                              .arg(QDir::toNativeSeparators(s.fileName()),
                                                   QDir::toNativeSeparators(folder())));
    if (QFile::exists(s.fileName()))
        PrivateFiles::restrict(s.fileName());
}
}  // namespace

QString folder() {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/QRTYV");
}

QString get(const QString &app, const QString &section, const QString &key) {
    QSettings s(fileFor(app), QSettings::IniFormat);
    s.beginGroup(storedSection(s, section));
    return s.value(key).toString();
}

void set(const QString &app, const QString &section, const QString &key, const QString &value) {
    PrivateFiles::makePath(folder());
    QSettings s(fileFor(app), QSettings::IniFormat);
    s.beginGroup(storedSection(s, section));
    s.setValue(key, value);
    s.endGroup();
    save(s);
}

void removeSection(const QString &app, const QString &section) {
    QSettings s(fileFor(app), QSettings::IniFormat);
    s.remove(storedSection(s, section));
    save(s);
}

QList<QPair<QString, QString>> entries(const QString &app, const QString &section) {
    QSettings s(fileFor(app), QSettings::IniFormat);
    s.beginGroup(storedSection(s, section));
    QList<QPair<QString, QString>> out;
    for (const QString &k : s.childKeys())
        out.append({k, s.value(k).toString()});
    return out;
}

}  // namespace Settings
