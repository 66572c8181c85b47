#pragma once
#include "core/KojiNoDialog.h"

class MainList;

// Gives the active project of the main list a new construction number.
class F_工事NO変更 : public KojiNoDialog {
public:
    explicit F_工事NO変更(QWidget *parent = nullptr);
    // 物件管理 › 工事NOの変更: right, lock 10, the dialog, the project's row renumbered after it.
    static void open(MainList &main);

protected:
    void run(const QString &source, const QString &target) override;
    bool movesSource() const override { return true; }
};
