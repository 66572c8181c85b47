#pragma once
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The per-user settings store: application / section / key, every value a
// text, a missing key reads as "". Each application ("QRT3\YV", "QRT3",
// "QRT4", "QRT5") is its own INI file under $XDG_CONFIG_HOME/QRTYV/.
// Section names match without regard to letter case. A write that fails
// throws QrtError (BadFile) naming the file.
namespace Settings {
QString folder();
QString get(const QString &app, const QString &section, const QString &key);
void set(const QString &app, const QString &section, const QString &key, const QString &value);
void removeSection(const QString &app, const QString &section);
// (key, value) pairs of a section, in the order the store returns them.
QList<QPair<QString, QString>> entries(const QString &app, const QString &section);
}
