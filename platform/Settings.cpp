#include "platform/Settings.h"

#include <QDir>
#include <QSettings>

namespace Settings {

namespace {
QString fileFor(const QString &app) {
    QString name = app;
    name.replace(QLatin1Char('\\'), QLatin1Char('_')).replace(QLatin1Char('/'), QLatin1Char('_'));
    return folder() + QLatin1Char('/') + name + QStringLiteral(".ini");
}

// The stored spelling of a section, matched without regard to case.
QString storedSection(QSettings &s, const QString &section) {
    const QStringList groups = s.childGroups();
    for (const QString &g : groups)
        if (g.compare(section, Qt::CaseInsensitive) == 0)
            return g;
    return section;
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
    QDir().mkpath(folder());
    QSettings s(fileFor(app), QSettings::IniFormat);
    s.beginGroup(storedSection(s, section));
    s.setValue(key, value);
    s.endGroup();
    s.sync();
}

void removeKey(const QString &app, const QString &section, const QString &key) {
    QSettings s(fileFor(app), QSettings::IniFormat);
    s.beginGroup(storedSection(s, section));
    s.remove(key);
    s.endGroup();
    s.sync();
}

void removeSection(const QString &app, const QString &section) {
    QSettings s(fileFor(app), QSettings::IniFormat);
    s.remove(storedSection(s, section));
    s.sync();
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
