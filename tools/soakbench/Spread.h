#pragma once
// The spread of a set of timings as the soak benchmark reports it: the median, the 95th
// percentile (nearest rank) and the largest.
#include <algorithm>
#include <cmath>
#include <vector>

struct Spread {
    double p50 = 0, p95 = 0, max = 0;
};

inline Spread SpreadOf(std::vector<double> ms) {
    Spread s;
    if (ms.empty()) return s;
    std::sort(ms.begin(), ms.end());
    auto rank = [&](double p) {
        size_t k = static_cast<size_t>(std::ceil(p * static_cast<double>(ms.size())));
        return ms[std::max<size_t>(k, 1) - 1];
    };
    s.p50 = rank(0.50);
    s.p95 = rank(0.95);
    s.max = ms.back();
    return s;
}
