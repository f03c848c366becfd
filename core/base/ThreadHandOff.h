#pragma once

// A hand-over between two threads that Qt orders with its own locks (a blocking queued call,
// a thread's end), made visible to ThreadSanitizer, which cannot see inside the library.
// The side that hands over calls HandOffRelease(token); the side that takes over calls
// HandOffAcquire(token) with the same token. Outside a ThreadSanitizer build they do nothing.

#if defined(__SANITIZE_THREAD__)
#define KX_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define KX_THREAD_SANITIZER 1
#endif
#endif

#ifdef KX_THREAD_SANITIZER
extern "C" void __tsan_acquire(void *addr);
extern "C" void __tsan_release(void *addr);
inline void HandOffRelease(const void *token) { __tsan_release(const_cast<void *>(token)); }
inline void HandOffAcquire(const void *token) { __tsan_acquire(const_cast<void *>(token)); }
#else
inline void HandOffRelease(const void *) {}
inline void HandOffAcquire(const void *) {}
#endif

// The taking side of a blocking call for its whole length: takes over on entry, hands back
// on exit.
class HandOffScope
{
public:
    explicit HandOffScope(const void *token) : token(token) { HandOffAcquire(token); }
    ~HandOffScope() { HandOffRelease(token); }
    HandOffScope(const HandOffScope &) = delete;
    HandOffScope &operator=(const HandOffScope &) = delete;

private:
    const void *token;
};

// The calling side of a blocking call: hands over, calls, takes back.
template <class Call>
void BlockingHandOff(const void *token, Call &&call)
{
    HandOffRelease(token);
    call();
    HandOffAcquire(token);
}
