/*
 * Copies a project under a new number: the menu command opens the dialog on the main list, and run
 * passes both numbers to copyProject.
 */
#include "core/F_複写.h"
#include "core/M_DB_Open.h"
#include "core/AppState.h"
#include "core/Commands.h"
#include "core/M_物件管理.h"

F_複写::F_複写(QWidget *parent)
    : KojiNoDialog(parent, QStringLiteral("F_複写"), QStringLiteral("複写"), QStringLiteral("新ファイル名を入力して下さい！"),
                   QStringLiteral("複写元工事NO"), QStringLiteral("複写")) {}

void F_複写::run(const QString &source, const QString &target) { copyProject(dbData(), source, target); }

namespace {
// The right and the project lock are declared here; open itself checks neither.
const bool registered = Commands::add({{"mnu_bc"}, Right::Bukken, Haita::Bukken, [](MainList &l) { F_複写::open(l); }});
}

void F_複写::open(MainList &main) {
    F_複写 dlg(main.window());
    dlg.showFor(main);
}
