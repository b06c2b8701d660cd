// PDSRefCounted.h - the COM-style reference count of the sound layer's objects.
#pragma once
#include "platform/audio/PDSound8.h"

// Implements AddRef and Release of Interface: the count starts at 1 (the creator's reference)
// and the object deletes itself when it reaches 0.
template <class Interface>
class CPDSRefCounted : public Interface {
public:
    ULONG AddRef() override { return ++m_refCount; }
    ULONG Release() override
    {
        const ULONG count = --m_refCount;
        if (count == 0)
            delete this;
        return count;
    }

protected:
    ~CPDSRefCounted() override = default;

private:
    ULONG m_refCount = 1;
};
