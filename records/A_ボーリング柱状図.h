#pragma once
#include "core/PrintReport.h"

class Spread;

// The boring log report: the borings as the boring log sheet shows them,
// saved or not, six side by side on a page.
class A_ボーリング柱状図 : public PrintReport {
public:
    static constexpr int BoringsPerPage = 6;

    // `a` and `b` are the sheet's Spread_A and Spread_B, read while the report runs.
    A_ボーリング柱状図(const Spread &a, const Spread &b, const QString &projectName);

    // Field names of boring position j (1..6) and layer k (1..20).
    static QString headField(const char *line, int j);
    static QString layerField(const char *what, int j, int k);

protected:
    void reportStart() override;
    void pageHeaderFormat(int page) override;
    bool detailFormat() override;

private:
    const Spread &m_a, &m_b;
    QString m_name;
    int m_last = 0;     // the last boring to print
    int m_next = 1;     // the first boring of the next page
    bool m_done = false;
};
