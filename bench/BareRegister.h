#pragma once
#include "Timing.h"
#include "core/M_物件管理.h"
#include "platform/Db.h"
#include "platform/Dialect.h"
#include "platform/Schema.h"

#include <QStringList>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

// The same work as copyProject and deleteProject written by hand, with the
// same condition on the number (its index serves it): a statement a table.
// bareDelete, in one transaction, also clears what a run cut short left.
inline QString bareCopySql(const ProjectTable &t) {
    QStringList cols, values;
    for (const Schema::Column &c : Schema::table(t.name).columns) {
        cols << Db::quoted(c.name);
        values << (c.name == t.noColumn ? QStringLiteral("CAST(? AS TEXT)") : Db::quoted(c.name));
    }
    return QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %1 WHERE %4")
        .arg(Db::quoted(t.name), cols.join(QLatin1Char(',')), values.join(QLatin1Char(',')),
             Schema::sameKojiNo(t.name, QString()).sql);
}

inline QString bareDeleteSql(const ProjectTable &t) {
    return QStringLiteral("DELETE FROM %1 WHERE %2").arg(Db::quoted(t.name), Schema::sameKojiNo(t.name, QString()).sql);
}

inline void bareDelete(Db &db, const QString &no) {
    Transaction tx(db);
    for (const ProjectTable &t : projectTablesDeleteOrder())
        db.exec(bareDeleteSql(t), {Schema::sameKojiNo(t.name, no).value});
    tx.commit();
}

// The yardstick of copy and delete: the bare work in every form the engine
// takes, each run beside the program's, and the form fastest over the runs
// (taking the quickest form run by run would set the least of several
// samples against one, which a busy machine makes worse than it is).
//   as the program  a statement a table, each prepared as it runs
//   prepared        the same statements prepared once beforehand
//   one statement   (where the engine takes it: a server) every table's in
//                   one statement prepared once, a single round trip
class BareRegister {
public:
    explicit BareRegister(Db &db) : m_db(db) {
        QStringList copies, deletes;
        for (const ProjectTable &t : projectTablesCopyOrder()) {
            m_copies.push_back(db.prepare(bareCopySql(t)));
            copies << bareCopySql(t);
        }
        for (const ProjectTable &t : projectTablesDeleteOrder()) {
            m_deletes.push_back(db.prepare(bareDeleteSql(t)));
            deletes << bareDeleteSql(t);
        }
        const QString oneCopy = db.dialect().writesInOneSql(copies), oneDelete = db.dialect().writesInOneSql(deletes);
        if (!oneCopy.isEmpty() && !oneDelete.isEmpty()) {
            m_oneCopy = db.prepare(oneCopy);
            m_oneDelete = db.prepare(oneDelete);
        }
    }

    // Each form's times, in the order above.
    struct Times {
        std::vector<std::vector<double>> copy, del;
    };
    // The times of the form with the least median.
    static const std::vector<double> &fastest(const std::vector<std::vector<double>> &forms) {
        return *std::min_element(forms.begin(), forms.end(),
                                 [](const std::vector<double> &a, const std::vector<double> &b) { return median(a) < median(b); });
    }

    // Copies source to target and deletes the copy again in every form,
    // each timed with the work that follows it (reading the list row, say).
    void run(Times &times, const QString &source, const QString &target, const std::function<void()> &afterCopy = {},
             const std::function<void()> &afterDelete = {}) {
        const int forms = m_oneCopy ? 3 : 2;
        times.copy.resize(size_t(forms));
        times.del.resize(size_t(forms));
        for (int f = 0; f < forms; ++f) {
            times.copy[size_t(f)].push_back(timeMs([&] {
                copyIn(f, source, target);
                if (afterCopy)
                    afterCopy();
            }));
            times.del[size_t(f)].push_back(timeMs([&] {
                deleteIn(f, target);
                if (afterDelete)
                    afterDelete();
            }));
        }
    }

    // The forms' medians for the record: "as the program 1.2 ms, ..."
    static QString medians(const std::vector<std::vector<double>> &forms) {
        static const char *const names[] = {"as the program", "prepared", "one statement"};
        QStringList out;
        for (size_t f = 0; f < forms.size(); ++f)
            out << QStringLiteral("%1 %2 ms").arg(QLatin1String(names[f])).arg(median(forms[f]), 0, 'f', 1);
        return out.join(QStringLiteral(", "));
    }

private:
    void copyIn(int form, const QString &source, const QString &target) {
        Transaction tx(m_db);
        const std::vector<ProjectTable> &tables = projectTablesCopyOrder();
        if (form == 0) {
            for (const ProjectTable &t : tables)
                m_db.exec(bareCopySql(t), {target, Schema::sameKojiNo(t.name, source).value});
        } else if (form == 1) {
            for (size_t i = 0; i < tables.size(); ++i)
                m_copies[i]->exec({target, Schema::sameKojiNo(tables[i].name, source).value});
        } else {
            QVariantList params;
            for (const ProjectTable &t : tables)
                params << target << Schema::sameKojiNo(t.name, source).value;
            m_oneCopy->exec(params);
        }
        tx.commit();
    }

    void deleteIn(int form, const QString &no) {
        Transaction tx(m_db);
        const std::vector<ProjectTable> &tables = projectTablesDeleteOrder();
        if (form == 0) {
            for (const ProjectTable &t : tables)
                m_db.exec(bareDeleteSql(t), {Schema::sameKojiNo(t.name, no).value});
        } else if (form == 1) {
            for (size_t i = 0; i < tables.size(); ++i)
                m_deletes[i]->exec({Schema::sameKojiNo(tables[i].name, no).value});
        } else {
            QVariantList params;
            for (const ProjectTable &t : tables)
                params << Schema::sameKojiNo(t.name, no).value;
            m_oneDelete->exec(params);
        }
        tx.commit();
    }

    Db &m_db;
    std::vector<std::unique_ptr<Db::Prepared>> m_copies, m_deletes;
    std::unique_ptr<Db::Prepared> m_oneCopy, m_oneDelete;
};
