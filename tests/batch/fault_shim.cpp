// Loaded with LD_PRELOAD into hostrake-batch by test_batch: the call named
// by HOSTRAKE_FAIL fails with EIO, or (HOSTRAKE_SIGNAL_AT) the process gets
// SIGTERM just before that call runs.
#include <dlfcn.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace {

template <class F> F real(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

int intercepted(const char* name)
{
    const char* fail = getenv("HOSTRAKE_FAIL");
    const char* stop = getenv("HOSTRAKE_SIGNAL_AT");
    if (stop && strcmp(stop, name) == 0)
        raise(SIGTERM);
    if (fail && strcmp(fail, name) == 0) {
        errno = EIO;
        return 1;
    }
    return 0;
}

} // namespace

extern "C" {

int fdatasync(int fd)
{
    if (intercepted("fdatasync"))
        return -1;
    return real<int (*)(int)>("fdatasync")(fd);
}

int linkat(int olddirfd, const char* oldpath, int newdirfd, const char* newpath, int flags)
{
    if (intercepted("linkat"))
        return -1;
    return real<int (*)(int, const char*, int, const char*, int)>("linkat")(
        olddirfd, oldpath, newdirfd, newpath, flags);
}

int rename(const char* oldpath, const char* newpath)
{
    if (intercepted("rename"))
        return -1;
    return real<int (*)(const char*, const char*)>("rename")(oldpath, newpath);
}

} // extern "C"
