#pragma once

#include <QString>

#include <functional>

#include <sys/types.h>

namespace qxtest {

// While it lives, no write of this process may make a file longer than `bytes`: a write that
// would is cut short or refused with EFBIG (SIGXFSZ is ignored meanwhile), as on a full disk,
// where tests otherwise never reach. Only the soft limit is lowered, so the end of the scope
// lifts it again and what follows may retry.
class FileSizeLimit {
public:
    explicit FileSizeLimit(off_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    off_t earlier_ = 0;
    bool earlierKnown_ = false;
    void (*earlierHandler_)(int) = nullptr;
};

// Runs `body` in a forked child of this process, so that a limit it sets or a state it leaves
// behind never reaches the other tests; this process's events are handled meanwhile, so its
// peers answer the child's requests. Gives what `body` gave (empty when all its checks held,
// else what failed) or a description of how the child ended otherwise.
QString inChildProcess(const std::function<QString()>& body);

} // namespace qxtest
