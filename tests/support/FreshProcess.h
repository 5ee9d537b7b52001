#pragma once

#include <QProcessEnvironment>
#include <QString>

#include <chrono>

namespace qxtest {

// Whether this process has mapped a shared library whose file name contains `name`.
bool isLibraryMapped(const QString& name);

// This process's environment for a child run of the test binary with a --gtest_filter of its
// own: without the share of the tests that a sharded CTest entry gives this process, by which
// the child would run only its share of the tests it is given, often none.
QProcessEnvironment childTestEnvironment();

// For tests of what a process does at its first use of something, which an earlier test in
// the same process may have used already: false in a process of the test binary started by
// runInFreshProcess, where the test runs its body; true elsewhere, after running `test` (a
// "Suite.Name") in such a process and checking that it passed. A child still running after
// `bound` has hung: it is killed, and the test fails then rather than at the test's own bound.
bool ranInFreshProcess(const char* test, std::chrono::milliseconds bound = std::chrono::minutes(4));

} // namespace qxtest
