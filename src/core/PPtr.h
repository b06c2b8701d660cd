// PPtr.h - the counted pointer: an owning reference to a memory-managed object.
//
// Holding a non-null pointer owns one reference. Assignment releases the old object first and
// then takes the new one; since destruction waits for the sweep, assigning a pointer its own
// object is safe.
#pragma once
#include "core/IPMMObject.h"

#include <type_traits>

template <class T>
class CPPtr {
public:
    CPPtr() = default;
    CPPtr(T* ptr) : m_ptr(ptr) { if (m_ptr) m_ptr->AddRef(); }                 // NOLINT: implicit
    CPPtr(const CPPtr& other) : m_ptr(other.m_ptr) { if (m_ptr) m_ptr->AddRef(); }
    template <class U, class = std::enable_if_t<std::is_convertible<U*, T*>::value>>
    CPPtr(const CPPtr<U>& other) : m_ptr(other.Get()) { if (m_ptr) m_ptr->AddRef(); } // NOLINT
    ~CPPtr() { if (m_ptr) m_ptr->Release(); }

    CPPtr& operator=(T* ptr)
    {
        if (m_ptr) m_ptr->Release();
        m_ptr = ptr;
        if (m_ptr) m_ptr->AddRef();
        return *this;
    }
    CPPtr& operator=(const CPPtr& other) { return *this = other.m_ptr; }
    template <class U, class = std::enable_if_t<std::is_convertible<U*, T*>::value>>
    CPPtr& operator=(const CPPtr<U>& other) { return *this = other.Get(); }

    T* Get() const { return m_ptr; }             // the raw pointer; the count is untouched
    T* operator->() const { return m_ptr; }
    T& operator*() const { return *m_ptr; }
    explicit operator bool() const { return m_ptr != nullptr; }

    // Drops the reference (same as assigning null).
    void Reset() { *this = static_cast<T*>(nullptr); }

private:
    T* m_ptr = nullptr;
};

template <class T, class U>
bool operator==(const CPPtr<T>& a, const CPPtr<U>& b) { return a.Get() == b.Get(); }
template <class T, class U>
bool operator!=(const CPPtr<T>& a, const CPPtr<U>& b) { return a.Get() != b.Get(); }
template <class T>
bool operator==(const CPPtr<T>& a, const T* b) { return a.Get() == b; }
template <class T>
bool operator!=(const CPPtr<T>& a, const T* b) { return a.Get() != b; }
