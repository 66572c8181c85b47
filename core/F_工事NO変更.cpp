#include "core/F_工事NO変更.h"
#include "core/M_DB_Open.h"
#include "core/AppState.h"
#include "core/F_物件一覧.h"
#include "core/M_物件管理.h"

F_工事NO変更::F_工事NO変更(QWidget *parent)
    : KojiNoDialog(parent, QStringLiteral("F_工事NO変更"), QString(), QStringLiteral("新工事NOを入力して下さい！"),
                   QStringLiteral("変更元工事NO"), QStringLiteral("変更")) {}

void F_工事NO変更::run(const QString &source, const QString &target) { renumberProject(dbData(), source, target); }

void F_工事NO変更::open(F_物件一覧 &main) {
    runKanriCommand([&main] {
        F_工事NO変更 dlg(&main);
        dlg.showFor(main);
    });
}
