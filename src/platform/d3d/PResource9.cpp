/*
 * Keeps a device resource's application and device reference counts apart; either release path
 * deletes the object once both are zero, and the constructor and destructor register it with its
 * device and unregister it.
 */
#include "platform/d3d/PResource9.h"

#include "platform/d3d/PDevice9.h"

CPResource9::CPResource9(CPDevice9& device, D3DPOOL pool, size_t heldBytes)
    : m_charge(CPMemoryCharge::FromBuilder(2 * heldBytes)), m_device(device), m_pool(pool)
{
    m_device.RegisterResource(this);
}

CPResource9::~CPResource9()
{
    m_device.UnregisterResource(this);
}

ULONG CPResource9::ReleaseExternal()
{
    if (m_external == 0)
        return 0;                                 // an extra Release: ignored
    const ULONG count = --m_external;
    DeleteIfUnused();
    return count;
}

void CPResource9::ReleaseInternal()
{
    if (m_internal > 0)
        --m_internal;
    DeleteIfUnused();
}

void CPResource9::DeleteIfUnused()
{
    if (m_external == 0 && m_internal == 0)
        delete this;
}
