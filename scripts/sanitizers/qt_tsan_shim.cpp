// Qt comes uninstrumented: ThreadSanitizer cannot see its mutexes, read-write locks and
// semaphores (futexes), so everything they guard would look racy. Linked into every program
// of a ThreadSanitizer build, these wrappers stand in for Qt's lock entry points, call the
// real ones and tell ThreadSanitizer about the ordering they give. Calls Qt makes to its own
// locks stay unseen; scripts/sanitizers/tsan.supp names what that leaves.
#include <QtCore/qobjectdefs.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

extern "C" void __tsan_acquire(void *addr);
extern "C" void __tsan_release(void *addr);

namespace {

void *Lookup(const char *name)
{
    void *f = dlsym(RTLD_NEXT, name);
    if (!f) {
        std::fprintf(stderr, "qt_tsan_shim: %s not found\n", name);
        std::abort();
    }
    return f;
}

// The real entry point, looked up once (a function-local static: thread-safe).
#define REAL(type, name) static const auto real = reinterpret_cast<type>(Lookup(name))

// QDeadlineTimer as passed by value (two words).
struct DeadlineTimer
{
    long long t1;
    unsigned t2;
    int type;
};

// Releases the thread's address as its finished signal goes out, on the thread itself,
// after run() has returned. Built from Qt's header-only slot object; nothing else of Qt is
// referenced, so programs without Qt link the shim too.
struct ReleaseOnFinish : QtPrivate::QSlotObjectBase
{
    explicit ReleaseOnFinish(void *t) : QSlotObjectBase(&Impl), thread(t) {}
    static void Impl(int which, QSlotObjectBase *self, QObject *, void **, bool *)
    {
        auto *me = static_cast<ReleaseOnFinish *>(self);
        if (which == Call)
            __tsan_release(me->thread);
        else if (which == Destroy)
            delete me;
    }
    void *thread;
};

// QMetaObject::Connection as returned by value (through memory: it has a destructor).
struct Connection
{
    void *d = nullptr;
    ~Connection() {} // left to leak: one small record per thread start
};

void WatchThreadEnd(void *thread)
{
    using ConnectImpl = Connection (*)(const void *, void **, const void *, void **,
                                       QtPrivate::QSlotObjectBase *, int, const int *,
                                       const void *);
    static const auto connect = reinterpret_cast<ConnectImpl>(Lookup(
        "_ZN7QObject11connectImplEPKS_PPvS1_S3_PN9QtPrivate15QSlotObjectBaseEN2Qt14Connection"
        "TypeEPKiPK11QMetaObject"));
    static void *const finished = Lookup("_ZN7QThread8finishedENS_14QPrivateSignalE");
    static void *const metaObject = Lookup("_ZN7QThread16staticMetaObjectE");
    void *signal[2] = {finished, nullptr}; // a member function pointer: address, adjustment
    connect(thread, signal, thread, nullptr, new ReleaseOnFinish(thread), 1 /* direct */,
            nullptr, metaObject);
}

} // namespace



extern "C" {

void _ZN6QMutex4lockEv(void *m)
{
    REAL(void (*)(void *), "_ZN6QMutex4lockEv");
    real(m);
    __tsan_acquire(m);
}

void _ZN6QMutex6unlockEv(void *m)
{
    REAL(void (*)(void *), "_ZN6QMutex6unlockEv");
    __tsan_release(m);
    real(m);
}

bool _ZN6QMutex7tryLockEi(void *m, int timeout)
{
    REAL(bool (*)(void *, int), "_ZN6QMutex7tryLockEi");
    const bool ok = real(m, timeout);
    if (ok)
        __tsan_acquire(m);
    return ok;
}

// The slow paths behind QBasicMutex's inline lock and unlock (whose fast paths are atomics
// compiled into our own code, so seen).
void _ZN11QBasicMutex12lockInternalEv(void *m)
{
    REAL(void (*)(void *), "_ZN11QBasicMutex12lockInternalEv");
    real(m);
    __tsan_acquire(m);
}

void _ZN11QBasicMutex14unlockInternalEv(void *m)
{
    REAL(void (*)(void *), "_ZN11QBasicMutex14unlockInternalEv");
    __tsan_release(m);
    real(m);
}

void _ZN14QReadWriteLock11lockForReadEv(void *l)
{
    REAL(void (*)(void *), "_ZN14QReadWriteLock11lockForReadEv");
    real(l);
    __tsan_acquire(l);
}

void _ZN14QReadWriteLock12lockForWriteEv(void *l)
{
    REAL(void (*)(void *), "_ZN14QReadWriteLock12lockForWriteEv");
    real(l);
    __tsan_acquire(l);
}

bool _ZN14QReadWriteLock14tryLockForReadEi(void *l, int timeout)
{
    REAL(bool (*)(void *, int), "_ZN14QReadWriteLock14tryLockForReadEi");
    const bool ok = real(l, timeout);
    if (ok)
        __tsan_acquire(l);
    return ok;
}

bool _ZN14QReadWriteLock15tryLockForWriteEi(void *l, int timeout)
{
    REAL(bool (*)(void *, int), "_ZN14QReadWriteLock15tryLockForWriteEi");
    const bool ok = real(l, timeout);
    if (ok)
        __tsan_acquire(l);
    return ok;
}

void _ZN14QReadWriteLock6unlockEv(void *l)
{
    REAL(void (*)(void *), "_ZN14QReadWriteLock6unlockEv");
    __tsan_release(l);
    real(l);
}

void _ZN10QSemaphore7acquireEi(void *s, int n)
{
    REAL(void (*)(void *, int), "_ZN10QSemaphore7acquireEi");
    real(s, n);
    __tsan_acquire(s);
}

bool _ZN10QSemaphore10tryAcquireEi(void *s, int n)
{
    REAL(bool (*)(void *, int), "_ZN10QSemaphore10tryAcquireEi");
    const bool ok = real(s, n);
    if (ok)
        __tsan_acquire(s);
    return ok;
}

bool _ZN10QSemaphore10tryAcquireEii(void *s, int n, int timeout)
{
    REAL(bool (*)(void *, int, int), "_ZN10QSemaphore10tryAcquireEii");
    const bool ok = real(s, n, timeout);
    if (ok)
        __tsan_acquire(s);
    return ok;
}

void _ZN10QSemaphore7releaseEi(void *s, int n)
{
    REAL(void (*)(void *, int), "_ZN10QSemaphore7releaseEi");
    __tsan_release(s);
    real(s, n);
}

// Waiting unlocks the mutex inside Qt and locks it again before it returns.
bool _ZN14QWaitCondition4waitEP6QMutexm(void *c, void *m, unsigned long ms)
{
    REAL(bool (*)(void *, void *, unsigned long), "_ZN14QWaitCondition4waitEP6QMutexm");
    __tsan_release(m);
    const bool woken = real(c, m, ms);
    __tsan_acquire(m);
    __tsan_acquire(c);
    return woken;
}

bool _ZN14QWaitCondition4waitEP6QMutex14QDeadlineTimer(void *c, void *m, DeadlineTimer t)
{
    REAL(bool (*)(void *, void *, DeadlineTimer), "_ZN14QWaitCondition4waitEP6QMutex14QDeadlineTimer");
    __tsan_release(m);
    const bool woken = real(c, m, t);
    __tsan_acquire(m);
    __tsan_acquire(c);
    return woken;
}

void _ZN14QWaitCondition7wakeOneEv(void *c)
{
    REAL(void (*)(void *), "_ZN14QWaitCondition7wakeOneEv");
    __tsan_release(c);
    real(c);
}

void _ZN14QWaitCondition7wakeAllEv(void *c)
{
    REAL(void (*)(void *), "_ZN14QWaitCondition7wakeAllEv");
    __tsan_release(c);
    real(c);
}

// Ending a thread orders its work before whoever sees it finished (Qt's threads are
// detached, so no join tells ThreadSanitizer).
void _ZN7QThread5startENS_8PriorityE(void *t, int priority)
{
    REAL(void (*)(void *, int), "_ZN7QThread5startENS_8PriorityE");
    WatchThreadEnd(t);
    real(t, priority);
}

bool _ZN7QThread4waitE14QDeadlineTimer(void *t, DeadlineTimer d)
{
    REAL(bool (*)(void *, DeadlineTimer), "_ZN7QThread4waitE14QDeadlineTimer");
    const bool done = real(t, d);
    if (done)
        __tsan_acquire(t);
    return done;
}

bool _ZN7QThread4waitEm(void *t, unsigned long ms)
{
    REAL(bool (*)(void *, unsigned long), "_ZN7QThread4waitEm");
    const bool done = real(t, ms);
    if (done)
        __tsan_acquire(t);
    return done;
}

bool _ZNK7QThread10isFinishedEv(void *t)
{
    REAL(bool (*)(void *), "_ZNK7QThread10isFinishedEv");
    const bool done = real(t);
    if (done)
        __tsan_acquire(t);
    return done;
}

} // extern "C"
