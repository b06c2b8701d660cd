// PResource9.h - what every object a device makes has in common: two reference counts, the
// pool it lives in, and the back-end object (a GL name) behind it.
//
// The application's references (AddRef/Release of the interface) and the device's own
// references (for what is bound to it) are counted apart, as on the platform: only the
// application's count decides whether a default-pool resource blocks a Reset. The object is
// deleted when both counts are zero. Every resource registers with its device, which waits for
// the last of them before it goes away.
//
// What a resource holds counts in the memory of whoever built it (CPMemoryCharge: the script
// whose step made it) until it is deleted: its own bytes and the back-end's copy of them.
#pragma once
#include "base/PMemoryCharge.h"
#include "platform/d3d/PD3D9.h"

#include <cstddef>
#include <cstdint>

class CPDevice9;

class CPResource9 {
public:
    // Registers with the device. heldBytes: the memory the resource holds, charged twice to this
    // thread's builder before anything is allocated (std::bad_alloc when its caps refuse).
    CPResource9(CPDevice9& device, D3DPOOL pool, size_t heldBytes = 0);
    virtual ~CPResource9();                       // unregisters (the device may then go)

    CPResource9(const CPResource9&) = delete;
    CPResource9& operator=(const CPResource9&) = delete;

    ULONG AddRefExternal() { return ++m_external; }
    ULONG ReleaseExternal();                      // the new count; deletes the object at 0/0
    void  AddRefInternal() { ++m_internal; }
    void  ReleaseInternal();                      // deletes the object at 0/0

    bool       IsHeldByApplication() const { return m_external > 0; }
    D3DPOOL    GetPool() const { return m_pool; }
    CPDevice9& GetDevice() const { return m_device; }

    uintptr_t GetBackendHandle() const { return m_backendHandle; }
    void      SetBackendHandle(uintptr_t handle) { m_backendHandle = handle; }

private:
    void DeleteIfUnused();

    CPMemoryCharge m_charge;                     // first: taken before the device knows us
    CPDevice9& m_device;
    D3DPOOL    m_pool;
    ULONG      m_external = 1;                    // the creator's reference
    ULONG      m_internal = 0;
    uintptr_t  m_backendHandle = 0;               // 0: none
};

// A device's own reference to a bound object (T has AddRefInternal and ReleaseInternal).
template <class T>
class TPBinding {
public:
    TPBinding() = default;
    ~TPBinding() { Set(nullptr); }
    TPBinding(const TPBinding&) = delete;
    TPBinding& operator=(const TPBinding&) = delete;

    void Set(T* object)
    {
        if (object)
            object->AddRefInternal();
        T* old = m_object;
        m_object = object;
        if (old)
            old->ReleaseInternal();
    }
    T* Get() const { return m_object; }

private:
    T* m_object = nullptr;
};
