// Test support: counts the calls made through one GLEW entry point while the
// counter lives. GLEW reaches every post-1.1 GL function through a global
// pointer (glUseProgram is __glewUseProgram); the counter swaps in a wrapper
// that counts and forwards, and puts the real pointer back when it dies.
// ScopedGlEntry swaps in a replacement that does not forward (for faking what
// the driver reports). GL 1.1 functions (glBindTexture) have no such pointer.
// Use after TestSupport::ensureGlContext(); one live swap per entry point.
#pragma once

#include <type_traits>

namespace TestSupport {

namespace detail {

template <auto& Entry, typename Pointer>
struct CountingForwarder;

template <auto& Entry, typename Result, typename... Args>
struct CountingForwarder<Entry, Result (*)(Args...)> {
    static inline Result (*real)(Args...) = nullptr;
    static inline int calls = 0;

    static Result call(Args... args)
    {
        ++calls;
        return real(args...);
    }
};

} // namespace detail

template <auto& Entry>
class GlCallCounter {
    using Pointer = std::remove_reference_t<decltype(Entry)>;
    using Forwarder = detail::CountingForwarder<Entry, Pointer>;

public:
    GlCallCounter()
    {
        Forwarder::real = Entry;
        Forwarder::calls = 0;
        Entry = &Forwarder::call;
    }
    ~GlCallCounter() { Entry = Forwarder::real; }

    int count() const { return Forwarder::calls; }
    void reset() { Forwarder::calls = 0; }

    GlCallCounter(const GlCallCounter&) = delete;
    GlCallCounter& operator=(const GlCallCounter&) = delete;
};

template <auto& Entry>
class ScopedGlEntry {
    using Pointer = std::remove_reference_t<decltype(Entry)>;

public:
    explicit ScopedGlEntry(Pointer replacement)
        : saved(Entry)
    {
        Entry = replacement;
    }
    ~ScopedGlEntry() { Entry = saved; }

    // The entry point that was in place before, for a fake that forwards some calls.
    Pointer original() const { return saved; }

    ScopedGlEntry(const ScopedGlEntry&) = delete;
    ScopedGlEntry& operator=(const ScopedGlEntry&) = delete;

private:
    Pointer saved;
};

} // namespace TestSupport
