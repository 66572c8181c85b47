#pragma once
#include <QDialog>
#include <vector>

class MainList;
class QPushButton;
class TextBox;

// The overview defaults: five headings and the names and contents of the
// twenty-five free items. 戻る saves; the close box leaves the row as it was.
class F_工事概要マスタ : public QDialog {
public:
    explicit F_工事概要マスタ(QWidget *parent = nullptr);
    // ﾏｽﾀ-管理 › ﾒﾝﾃﾅﾝｽ › 工事概要ﾏｽﾀｰ.
    static void open(MainList &main);

    bool save();

    TextBox *L_20[5];       // L_20(100) … L_20(500): the headings of groups 1 to 5
    TextBox *L_201[25];     // item names, index (g − 1) × 5 + k − 1
    TextBox *T_201[25];     // item contents, indexed as the names
    QPushButton *CMD_Return;

protected:
    bool m_loaded = false;   // the row was read; until then nothing is written
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    std::vector<TextBox *> m_walk;   // the Enter walk, group by group
};
