#pragma once
// A page in the middle of a table's rows overwritten, as a failing disk
// leaves it. No connection may be open on the file meanwhile.
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QtTest>

namespace SqliteDamage {

inline void middleLeaf(const QString &path, const QString &table) {
    const QString name = QStringLiteral("damage");
    QList<int> pages;
    int pageSize = 0;
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        d.setDatabaseName(path);
        QVERIFY(d.open());
        QSqlQuery q(d);
        QVERIFY(q.exec(QStringLiteral("PRAGMA page_size")) && q.next());
        pageSize = q.value(0).toInt();
        QVERIFY(q.prepare(QStringLiteral("SELECT pageno FROM dbstat WHERE name = ? AND pagetype = 'leaf' ORDER BY pageno")));
        q.addBindValue(table);
        QVERIFY(q.exec());
        while (q.next())
            pages << q.value(0).toInt();
        q.finish();
        d.close();
    }
    QSqlDatabase::removeDatabase(name);
    QVERIFY(pages.size() > 20);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.seek(qint64(pages[pages.size() / 2] - 1) * pageSize));
    QCOMPARE(f.write(QByteArray(pageSize, 'Z')), qint64(pageSize));
}

}  // namespace SqliteDamage
