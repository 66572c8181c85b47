#pragma once
#include <QElapsedTimer>
#include <algorithm>
#include <functional>
#include <vector>

// The benchmarks' measures: milliseconds of one run, the median of several.
inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

inline double timeMs(const std::function<void()> &f) {
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}
