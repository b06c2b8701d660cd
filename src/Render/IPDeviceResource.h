// IPDeviceResource.h - the interface of every object whose device objects a device reset loses.
//
// Constructing an object registers it at the end of one global registry and destroying it
// removes it (in constant time), so the registry holds the live resources in the order they
// were made. Before the device is reset every registered object is told OnLostDevice, after a
// successful reset OnResetDevice, both in registry order. Objects in the managed pool (textures,
// static meshes) survive a reset and need not register.
#pragma once
#include <list>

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

private:
    using Registry = std::list<IPDeviceResource*>;
    static Registry& GetRegistry();
    template <class Fn> static void ForEach(Fn fn);

    Registry::iterator m_position;               // this object's entry
};
