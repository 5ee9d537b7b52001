#pragma once

#include <QString>
#include <QTemporaryFile>

namespace qxtest {

// What this process writes to its standard error from now until text() is asked (the lines a
// service in this process says), kept aside rather than shown.
class ErrorCapture {
public:
    ErrorCapture();
    ~ErrorCapture();
    ErrorCapture(const ErrorCapture&) = delete;
    ErrorCapture& operator=(const ErrorCapture&) = delete;

    // What was written; the standard error is the process's own again from then on.
    QString text();

private:
    void restore();

    QTemporaryFile file_;
    int saved_ = -1;
};

} // namespace qxtest
