// Qt comes uninstrumented: ThreadSanitizer cannot see its mutexes, read-write locks and
// semaphores (futexes), so everything they guard would look racy. Linked into every program
// of a ThreadSanitizer build, these wrappers stand in for Qt's lock entry points, call the
// real ones and tell ThreadSanitizer about the ordering they give. Calls Qt makes to its own
// locks stay unseen; scripts/sanitizers/tsan.supp names what that leaves.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

extern "C" void __tsan_acquire(void *addr);
extern "C" void __tsan_release(void *addr);

namespace {

template <typename F>
F Real(F &slot, const char *name)
{
    if (!slot) {
        slot = reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
        if (!slot) {
            std::fprintf(stderr, "qt_tsan_shim: %s not found\n", name);
            std::abort();
        }
    }
    return slot;
}

} // namespace



extern "C" {

void _ZN6QMutex4lockEv(void *m)
{
    static void (*real)(void *);
    Real(real, "_ZN6QMutex4lockEv")(m);
    __tsan_acquire(m);
}

void _ZN6QMutex6unlockEv(void *m)
{
    static void (*real)(void *);
    __tsan_release(m);
    Real(real, "_ZN6QMutex6unlockEv")(m);
}

bool _ZN6QMutex7tryLockEi(void *m, int timeout)
{
    static bool (*real)(void *, int);
    const bool ok = Real(real, "_ZN6QMutex7tryLockEi")(m, timeout);
    if (ok)
        __tsan_acquire(m);
    return ok;
}

// The slow paths behind QBasicMutex's inline lock and unlock (whose fast paths are atomics
// compiled into our own code, so seen).
void _ZN11QBasicMutex12lockInternalEv(void *m)
{
    static void (*real)(void *);
    Real(real, "_ZN11QBasicMutex12lockInternalEv")(m);
    __tsan_acquire(m);
}

void _ZN11QBasicMutex14unlockInternalEv(void *m)
{
    static void (*real)(void *);
    __tsan_release(m);
    Real(real, "_ZN11QBasicMutex14unlockInternalEv")(m);
}

void _ZN14QReadWriteLock11lockForReadEv(void *l)
{
    static void (*real)(void *);
    Real(real, "_ZN14QReadWriteLock11lockForReadEv")(l);
    __tsan_acquire(l);
}

void _ZN14QReadWriteLock12lockForWriteEv(void *l)
{
    static void (*real)(void *);
    Real(real, "_ZN14QReadWriteLock12lockForWriteEv")(l);
    __tsan_acquire(l);
}

bool _ZN14QReadWriteLock14tryLockForReadEi(void *l, int timeout)
{
    static bool (*real)(void *, int);
    const bool ok = Real(real, "_ZN14QReadWriteLock14tryLockForReadEi")(l, timeout);
    if (ok)
        __tsan_acquire(l);
    return ok;
}

bool _ZN14QReadWriteLock15tryLockForWriteEi(void *l, int timeout)
{
    static bool (*real)(void *, int);
    const bool ok = Real(real, "_ZN14QReadWriteLock15tryLockForWriteEi")(l, timeout);
    if (ok)
        __tsan_acquire(l);
    return ok;
}

void _ZN14QReadWriteLock6unlockEv(void *l)
{
    static void (*real)(void *);
    __tsan_release(l);
    Real(real, "_ZN14QReadWriteLock6unlockEv")(l);
}

void _ZN10QSemaphore7acquireEi(void *s, int n)
{
    static void (*real)(void *, int);
    Real(real, "_ZN10QSemaphore7acquireEi")(s, n);
    __tsan_acquire(s);
}

bool _ZN10QSemaphore10tryAcquireEi(void *s, int n)
{
    static bool (*real)(void *, int);
    const bool ok = Real(real, "_ZN10QSemaphore10tryAcquireEi")(s, n);
    if (ok)
        __tsan_acquire(s);
    return ok;
}

bool _ZN10QSemaphore10tryAcquireEii(void *s, int n, int timeout)
{
    static bool (*real)(void *, int, int);
    const bool ok = Real(real, "_ZN10QSemaphore10tryAcquireEii")(s, n, timeout);
    if (ok)
        __tsan_acquire(s);
    return ok;
}

void _ZN10QSemaphore7releaseEi(void *s, int n)
{
    static void (*real)(void *, int);
    __tsan_release(s);
    Real(real, "_ZN10QSemaphore7releaseEi")(s, n);
}

} // extern "C"
