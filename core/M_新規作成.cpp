/*
 * Checks the number and name typed for a new project and writes a project's four default code
 * lists. Chk_NewProject only reads the database and hands back a verdict with its message, while
 * Write_CodeLists deletes and inserts without opening a transaction itself. The defaults are
 * comma-separated constants split at run time, and an entry's position decides the code it is
 * stored under.
 */
#include "core/M_新規作成.h"
#include "core/M_A002.h"
#include "core/M_物件管理.h"
#include "platform/Db.h"
#include "platform/Schema.h"
#include "platform/Variant.h"

#include <QRegularExpression>

namespace {
// The defaults as the program keeps them: comma-separated lists.
const char *const ConcreteCodes = "A,B,C,D,E,F,G,H,I,J,K,L,M,N";
// Paired by position with ConcreteCodes: Fc-15 gets A, Lc-30 gets N. writeList indexes the codes
// by the name's position, so a name added here needs a code there.
const char *const ConcreteNames = "Fc-15,Fc-18,Fc-21,Fc-22.5,Fc-24,Fc-27,Fc-30,Lc-15,Lc-18,Lc-21,Lc-22.5,Lc-24,Lc-27,Lc-30";
const char *const FormworkNames = "普通,曲面,特殊１,特殊２,特殊３,特殊４,特殊５,特殊６,特殊７";
// The blank entries hold places 6 to 8 and are inserted as rows too, which keeps ｳﾙﾎﾞﾝ at code 9.
const char *const RebarNames = "SR235,SR295,SD295A,SD345,SD390, , , ,ｳﾙﾎﾞﾝ";
const char *const SteelNames = "柱,間柱,大梁,小梁,床,階段,その他,ブレース,庇,母屋";

QStringList split(const char *list) { return QString::fromUtf8(list).split(QLatin1Char(',')); }

void writeList(Db &db, const QString &table, const QString &no, const QStringList &names, const QStringList &codes,
               bool numericCode) {
    const Schema::Condition same = Schema::sameKojiNo(table, no);
    db.exec(QStringLiteral("DELETE FROM %1 WHERE %2").arg(Db::quoted(table), same.sql), {same.value});
    for (int i = 0; i < names.size(); ++i) {
        // Without a code list the code is the position counted from 1, as a number or as text;
        // with one, numericCode has no effect.
        const QVariant code = codes.isEmpty() ? (numericCode ? QVariant(i + 1) : QVariant(QString::number(i + 1)))
                                              : QVariant(codes.at(i));
        Schema::insert(db, table,
                       {{QStringLiteral("工事NO"), no}, {QStringLiteral("コード"), code}, {QStringLiteral("名称"), names.at(i)}});
    }
}
}  // namespace

bool isValidKojiNo(const QString &no) {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9]{1,12}$"));
    return re.match(no).hasMatch();
}

NewProjectCheck Chk_NewProject(Db &data, const QString &no, const QString &name) {
    NewProjectCheck c;
    // The trimmed copies serve the tests for empty, reserved and existing numbers. The space and
    // character tests below look at the text as typed.
    const QString tNo = trimBlanks(no), tName = trimBlanks(name);
    if (tNo.isEmpty() || tName.isEmpty()) {
        c = {false, QStringLiteral("工事NOと物件名称を入力してください。"), MsgBox::Icon::Exclamation};
        return c;
    }
    if (const QString refusal = Chk_ReservedKojiNo(tNo); !refusal.isEmpty()) {
        c = {false, refusal, MsgBox::Icon::Exclamation};
        return c;
    }
    if (kojiNoExists(data, tNo)) {   // projects and templates alike
        c = {false, kojiNoExistsText(no), MsgBox::Icon::Exclamation};
        return c;
    }
    auto hasSpace = [](const QString &s) { return s.contains(QLatin1Char(' ')) || s.contains(QChar(0x3000)); };
    // Tested before isValidKojiNo, which would also refuse a space in the number, so that a space
    // gets its own message. The name is checked for spaces only.
    if (hasSpace(no) || hasSpace(name))
        c = {false, QStringLiteral("ﾌｧｲﾙ名にｽﾍﾟｰｽが含まれています。"), MsgBox::Icon::Critical};
    else if (!isValidKojiNo(no))   // the number box takes nothing else; a number set otherwise is refused too
        c = {false, QStringLiteral("工事NOと物件名称を入力してください。"), MsgBox::Icon::Exclamation};
    return c;
}

QString kojiNoExistsText(const QString &no) {
    return no + QStringLiteral("は既に存在します。工事NOを変更して下さい");
}

const QStringList &codeListTables() {
    static const QStringList t{QStringLiteral("物件用ｺﾝｸﾘｰﾄ強度"), QStringLiteral("物件用型枠種別"),
                               QStringLiteral("物件用鉄筋材種"), QStringLiteral("物件用鉄骨部位")};
    return t;
}

void Write_CodeLists(Db &data, const QString &no) {
    const QStringList &t = codeListTables();
    // The indexes rely on the order in codeListTables; reordering that list would put names into
    // the wrong table.
    writeList(data, t[0], no, split(ConcreteNames), split(ConcreteCodes), false);
    writeList(data, t[1], no, split(FormworkNames), {}, false);
    writeList(data, t[2], no, split(RebarNames), {}, false);
    writeList(data, t[3], no, split(SteelNames), {}, true);
}
