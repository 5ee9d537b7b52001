#pragma once

// The ratio of two ways of doing the same work, as a guard can trust it on a busy machine: every
// round times both sides, one right after the other (which goes first changes each round, so
// neither always meets the caches the other warmed), and the median of the rounds' ratios is
// kept, so a spike of load that hits one side of a few rounds does not move it.

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace bench {

// Seconds the work took on the clock.
inline double secondsOf(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The median over `rounds` of ours / theirs, each side giving the time of one run of it (in any
// unit, the same for both); rounds where the baseline took no time are left out.
inline double medianRatio(int rounds, const std::function<double()>& ours, const std::function<double()>& theirs)
{
    std::vector<double> ratios;
    for (int round = 0; round < rounds; ++round) {
        double a = 0;
        double b = 0;
        if (round % 2 == 0) {
            a = ours();
            b = theirs();
        } else {
            b = theirs();
            a = ours();
        }
        if (b > 0)
            ratios.push_back(a / b);
    }
    return median(std::move(ratios));
}

} // namespace bench
