#pragma once
#include "core/MasterSheetWindow.h"
#include <QList>
#include <QStringList>

class MainList;

// The amount-item tree: levels and names in tree order, parents computed,
// new items given an ID and an amount row in every project. Every way of
// closing saves.
class F_マスタメンテ2 : public MasterSheetWindow {
public:
    explicit F_マスタメンテ2(QWidget *parent = nullptr);
    // ﾏｽﾀ-管理 › ﾒﾝﾃﾅﾝｽ › 工事金額名称ﾏｽﾀｰ.
    static void open(MainList &main);

    bool save() override;
    // The level check of a row; false (after the message) when refused.
    bool levelCheck(int row);
    void levelCheckAll();

protected:
    void reject() override;

private:
    QStringList levels() const;
    bool beforeDelete(int first, int last);
    void leftCell(int col, int row);
    QList<int> m_removed;      // items deleted since the last save
    bool m_checking = false;
};
