// Test support: swaps one GLEW entry point (glUseProgram is the pointer
// __glewUseProgram) for the life of the object and puts it back afterwards.
// GlCallCounter counts and forwards; ScopedGlEntry installs a fake. GL 1.1
// functions such as glBindTexture have no pointer to swap. Use after
// TestSupport::ensureGlContext(), one live swap per entry point.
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
