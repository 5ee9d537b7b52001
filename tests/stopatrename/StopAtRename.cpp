// Loaded ahead of a process under test (LD_PRELOAD) to stop it exactly where a kept file's new
// content is renamed over the old: the moment a kill or a power cut leaves the most behind. The
// first rename onto a file named $QX_STOP_AT_RENAME_ONTO (its last path component) is not made;
// the process gets $QX_STOP_AT_RENAME_SIGNAL ("KILL", the default, or "STOP" to hold it there,
// the write still under way, until the test lets it go on with SIGCONT).
#include <dlfcn.h>
#include <signal.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

std::atomic<bool> stopped{false};

bool isTheStoppingRename(const char* target)
{
    const char* onto = std::getenv("QX_STOP_AT_RENAME_ONTO");
    if (!onto || !*onto || !target)
        return false;
    const char* slash = std::strrchr(target, '/');
    return std::strcmp(slash ? slash + 1 : target, onto) == 0 && !stopped.exchange(true);
}

} // namespace

extern "C" int rename(const char* from, const char* to)
{
    using Rename = int (*)(const char*, const char*);
    static const auto next = reinterpret_cast<Rename>(::dlsym(RTLD_NEXT, "rename"));
    if (isTheStoppingRename(to)) {
        const char* signal = std::getenv("QX_STOP_AT_RENAME_SIGNAL");
        ::raise(signal && std::strcmp(signal, "STOP") == 0 ? SIGSTOP : SIGKILL);
    }
    return next(from, to);
}
