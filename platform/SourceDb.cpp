/*
 * Resolves column and table names that may differ from the stored spelling in width or case, for
 * rows and for sources alike. Both go through nameKey(), and indexOf() and findTable() try the
 * exact spelling first. A name that is not found travels on as -1 or "", which the callers turn
 * into an invalid QVariant or false.
 */
#include "platform/SourceDb.h"

SourceRow::SourceRow(QSharedPointer<const QStringList> columns, QVariantList values)
    : m_columns(std::move(columns)), m_values(std::move(values)) {}

QString SourceRow::columnName(int index) const {
    if (!m_columns || index < 0 || index >= m_columns->size())
        return QString();
    return m_columns->at(index);
}

int SourceRow::indexOf(const QString &column) const {
    if (!m_columns)
        return -1;
    // The exact pass runs over all columns first, so two columns that differ only in width can
    // each still be reached by their own spelling.
    for (int i = 0; i < m_columns->size(); ++i)
        if (m_columns->at(i) == column)
            return i;
    const QString key = SourceDb::nameKey(column);
    for (int i = 0; i < m_columns->size(); ++i)
        if (SourceDb::nameKey(m_columns->at(i)) == key)
            return i;
    return -1;
}

QVariant SourceRow::value(const QString &column) const { return value(indexOf(column)); }

QVariant SourceRow::value(int index) const {
    if (index < 0 || index >= m_values.size())
        return QVariant();
    return m_values.at(index);
}

QVariantMap SourceRow::map() const {
    QVariantMap m;
    for (int i = 0; i < m_values.size(); ++i)
        m.insert(columnName(i), m_values.at(i));
    return m;
}

QString SourceDb::nameKey(const QString &name) {
    QString out;
    out.reserve(name.size());
    QString halfKana;   // a run of half-width katakana, composed as one
    // The voiced mark is a character of its own in half-width text, so ﾎ and ﾞ must be normalized
    // together to give ボ.
    auto flushKana = [&] {
        if (!halfKana.isEmpty()) {
            out += halfKana.normalized(QString::NormalizationForm_KC);
            halfKana.clear();
        }
    };
    for (QChar c : name) {
        const ushort u = c.unicode();
        if (u >= 0xFF61 && u <= 0xFF9F) {
            halfKana += c;
            continue;
        }
        flushKana();
        // The full-width block mirrors ASCII at a fixed distance: Ａ is 0xFF21, and 0xFF21 - 0xFF01
        // + 0x21 = 0x41, "A".
        if (u >= 0xFF01 && u <= 0xFF5E)
            out += QChar(ushort(u - 0xFF01 + 0x21));
        else if (u == 0x3000)
            out += QLatin1Char(' ');
        else
            out += c;
    }
    // A name that ends in half-width katakana still has its last run waiting here.
    flushKana();
    return out.toCaseFolded();
}

bool SourceDb::hasTable(const QString &table) { return !findTable(table).isEmpty(); }

bool SourceDb::hasColumn(const QString &table, const QString &column) {
    // Checked first because columns() throws for a table the source does not have.
    const QString stored = findTable(table);
    if (stored.isEmpty())
        return false;
    const QString key = nameKey(column);
    for (const QString &c : columns(stored))
        if (nameKey(c) == key)
            return true;
    return false;
}

QString SourceDb::findTable(const QString &table) {
    const QStringList all = tables();
    if (all.contains(table))
        return table;
    const QString key = nameKey(table);
    for (const QString &t : all)
        if (nameKey(t) == key)
            return t;
    return QString();
}
