#pragma once
#include "core/KojiNoDialog.h"

class MainList;

// Copies the active project of the main list under a new number.
class F_複写 : public KojiNoDialog {
public:
    explicit F_複写(QWidget *parent = nullptr);
    // 物件管理 › 複写: the dialog, the copy's row put in the list after it.
    static void open(MainList &main);

protected:
    void run(const QString &source, const QString &target) override;
};
