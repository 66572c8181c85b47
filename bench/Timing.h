#pragma once
#include <QByteArray>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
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

// Ours over the bare form run by run: each pair ran side by side, so a busy
// moment of the machine weighs on both.
inline std::vector<double> runRatios(const std::vector<double> &ours, const std::vector<double> &bare) {
    std::vector<double> r;
    for (size_t i = 0; i < std::min(ours.size(), bare.size()); ++i)
        r.push_back(ours[i] / bare[i]);
    return r;
}

// Set once any line misses its goal: the benchmark then ends with 1.
inline bool &benchGoalMissed() {
    static bool missed = false;
    return missed;
}

// The one line a measure ends with: the median of the runs' ratios, the
// smallest and largest beside it (a busy machine moves single runs a lot).
// Returns whether the goal is held.
inline bool benchLine(const QByteArray &name, const std::vector<double> &ratios, double goal) {
    const double m = ratios.empty() ? 0 : median(ratios);
    const auto [lo, hi] = std::minmax_element(ratios.begin(), ratios.end());
    std::printf("BENCH %s ratio=%.2f goal<=%g min=%.2f max=%.2f%s\n", name.constData(), m, goal, ratios.empty() ? 0 : *lo,
                ratios.empty() ? 0 : *hi, m <= goal ? "" : "  (goal missed)");
    std::fflush(stdout);
    if (m > goal)
        benchGoalMissed() = true;
    return m <= goal;
}

inline bool benchLine(const QByteArray &name, const std::vector<double> &ours, const std::vector<double> &bare, double goal) {
    return benchLine(name, runRatios(ours, bare), goal);
}

// The exit status of a benchmark: 1 when a line missed its goal.
inline int benchExit() { return benchGoalMissed() ? 1 : 0; }
