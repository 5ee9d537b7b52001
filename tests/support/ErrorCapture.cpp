/*
 * Points descriptor 2 at a temporary file and keeps a duplicate of the old one, which text() or
 * the destructor puts back.
 */
#include "tests/support/ErrorCapture.h"

#include <cstdio>

#include <unistd.h>

namespace qxtest {

ErrorCapture::ErrorCapture()
{
    std::fflush(stderr);
    if (!file_.open())
        return;
    saved_ = ::dup(2);
    if (saved_ >= 0)
        ::dup2(file_.handle(), 2);
}

ErrorCapture::~ErrorCapture()
{
    restore();
}

QString ErrorCapture::text()
{
    restore();
    file_.seek(0);
    return QString::fromUtf8(file_.readAll());
}

void ErrorCapture::restore()
{
    // Makes a second call harmless, as when the destructor follows text().
    if (saved_ < 0)
        return;
    std::fflush(stderr);
    ::dup2(saved_, 2);
    ::close(saved_);
    saved_ = -1;
}

} // namespace qxtest
