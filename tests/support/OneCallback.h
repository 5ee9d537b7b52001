#pragma once

#include "tests/support/EventLoop.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

namespace qxtest {

// Runs a request of a web client and waits for its answer: success when exactly one callback was
// written down in `calls` and the network indicator `indicator` is back where it was.
inline ::testing::AssertionResult completesWithOneCallback(const std::function<void()>& request, const QStringList& calls,
                                                           const int& indicator)
{
    const int indicatorBefore = indicator;
    const qsizetype before = calls.size();
    request();
    if (!runUntil([&] { return calls.size() > before; }))
        return ::testing::AssertionFailure() << "no callback";
    drainEvents();
    if (calls.size() != before + 1)
        return ::testing::AssertionFailure() << "callbacks: " << calls.mid(before).join(", ").toStdString();
    if (indicator != indicatorBefore)
        return ::testing::AssertionFailure() << "indicator at " << indicator << " after " << indicatorBefore;
    return ::testing::AssertionSuccess();
}

} // namespace qxtest
