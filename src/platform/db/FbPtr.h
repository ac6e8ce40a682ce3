#pragma once

// Ownership of one Firebird interface object. Reference-counted interfaces (attachments,
// transactions, statements, cursors, metadata, providers, blobs) are released, disposable ones
// (status vectors, parameter-block builders) disposed of, when the owner goes, so nothing leaks
// when an error is thrown half-way. Only code that includes <firebird/Interface.h> can create or
// destroy an owner; headers may hold one of a type they only declare.

#include <type_traits>
#include <utility>

namespace Firebird {
class IDisposable;
}

namespace db {

template <class T>
class FbPtr {
public:
    FbPtr() = default;
    explicit FbPtr(T *p) : m_p(p) {}
    ~FbPtr() { reset(); }
    FbPtr(FbPtr &&o) noexcept : m_p(std::exchange(o.m_p, nullptr)) {}
    FbPtr &operator=(FbPtr &&o) noexcept
    {
        if (this != &o)
            reset(std::exchange(o.m_p, nullptr));
        return *this;
    }
    FbPtr(const FbPtr &) = delete;
    FbPtr &operator=(const FbPtr &) = delete;

    T *get() const { return m_p; }
    T *operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }

    // Gives up the object and frees it (nothing when empty).
    void reset(T *p = nullptr)
    {
        T *old = std::exchange(m_p, p);
        if (!old)
            return;
        if constexpr (std::is_base_of_v<Firebird::IDisposable, T>)
            old->dispose();
        else
            old->release();
    }
    // Forgets the object without freeing it: for calls that free it themselves when they succeed
    // (commit, rollback, detach, closing a cursor, freeing a statement).
    void forget() { m_p = nullptr; }

private:
    T *m_p = nullptr;
};

} // namespace db
