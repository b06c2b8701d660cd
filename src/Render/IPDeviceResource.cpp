#include "Render/IPDeviceResource.h"

IPDeviceResource::IPDeviceResource()
{
    Registry& registry = GetRegistry();
    m_position = registry.insert(registry.end(), this);
}

IPDeviceResource::~IPDeviceResource() { GetRegistry().erase(m_position); }

IPDeviceResource::Registry& IPDeviceResource::GetRegistry()
{
    static Registry registry;
    return registry;
}

// The next entry is taken before the call, so a notification may not destroy anything but
// the object it is given (objects are destroyed only by the kernel's sweep anyway).
template <class Fn> void IPDeviceResource::ForEach(Fn fn)
{
    Registry& registry = GetRegistry();
    for (auto it = registry.begin(); it != registry.end();) {
        IPDeviceResource* resource = *it++;
        fn(resource);
    }
}

void IPDeviceResource::NotifyLostDevice()
{
    ForEach([](IPDeviceResource* resource) { resource->OnLostDevice(); });
}

void IPDeviceResource::NotifyResetDevice()
{
    ForEach([](IPDeviceResource* resource) { resource->OnResetDevice(); });
}
