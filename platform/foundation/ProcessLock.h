#pragma once

class QLockFile;

namespace fnd {

// A lock file that one running process holds for as long as it runs (a client on its data root,
// a demo server on its folder).
struct ProcessLock {
    // Takes `lock` at once, or says false (lock.error() tells why). A lock left by a process that
    // is gone is taken over. Qt does so itself when the file names a process of this machine; a
    // file written under another host name (a container with a new one each start, a home shared
    // between machines) or one never written whole (its owner died between making and filling
    // it) names nobody this machine can ask, and is taken over only when no live process holds
    // it open; so is one naming a process of this machine that is gone, which Qt leaves where it
    // cannot write (a full disk: the lock then fails for that, not for a holder). A file still
    // being filled by a process starting beside this one is never taken: it names nobody yet,
    // but its owner is about to hold it.
    static bool tryTake(QLockFile& lock);
};

} // namespace fnd
