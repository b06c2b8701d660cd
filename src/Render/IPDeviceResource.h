// IPDeviceResource.h - the interface of every object whose device objects a device reset loses.
//
// Constructing an object registers it at the end of one global registry and destroying it
// removes it (in constant time), so the registry holds the live resources in the order they
// were made. Before the device is reset every registered object is told OnLostDevice, after a
// successful reset OnResetDevice, both in registry order. Objects in the managed pool (textures,
// static meshes) survive a reset and need not register.
//
// The registry also hands out the device itself: the renderer installs it when it has made it
// and clears it before releasing it, so every resource reaches the device here, and a test can
// build a resource on a device of its own without a renderer.
#pragma once
#include <list>

class IDirect3DDevice9;

class IPDeviceResource {
public:
    IPDeviceResource();                          // appended to the registry
    virtual ~IPDeviceResource();                 // leaves the registry

    IPDeviceResource(const IPDeviceResource&) = delete;
    IPDeviceResource& operator=(const IPDeviceResource&) = delete;

    // Release or invalidate what does not survive a reset. May be called again on an object
    // that is already lost (a second reset after a failed one).
    virtual void OnLostDevice() = 0;
    // Rebuild after a successful reset.
    virtual void OnResetDevice() = 0;

    static void NotifyLostDevice();              // OnLostDevice of every registered object
    static void NotifyResetDevice();             // OnResetDevice of every registered object

    // The device resources are made on, without a reference; null when there is none.
    static IDirect3DDevice9* GetDevice() { return s_device; }
    static void SetDevice(IDirect3DDevice9* device) { s_device = device; }   // not counted

private:
    using Registry = std::list<IPDeviceResource*>;
    static Registry& GetRegistry();
    template <class Fn> static void ForEach(Fn fn);

    Registry::iterator m_position;               // this object's entry
    static inline IDirect3DDevice9* s_device = nullptr;
};
