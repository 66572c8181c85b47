/*
 * Gives a project a new number: the base dialog asks for it, and run passes the old and the new
 * number to renumberProject. The "mnu_bm" command starts this through open.
 */
#include "core/F_工事NO変更.h"
#include "core/M_DB_Open.h"
#include "core/AppState.h"
#include "core/Commands.h"
#include "core/M_物件管理.h"

F_工事NO変更::F_工事NO変更(QWidget *parent)
    : KojiNoDialog(parent, QStringLiteral("F_工事NO変更"), QString(), QStringLiteral("新工事NOを入力して下さい！"),
                   QStringLiteral("変更元工事NO"), QStringLiteral("変更")) {}

void F_工事NO変更::run(const QString &source, const QString &target) { renumberProject(dbData(), source, target); }

namespace {
const bool registered = Commands::add({{"mnu_bm"}, Right::Bukken, Haita::Bukken, [](MainList &l) { F_工事NO変更::open(l); }});
}

void F_工事NO変更::open(MainList &main) {
    F_工事NO変更 dlg(main.window());
    dlg.showFor(main);
}
