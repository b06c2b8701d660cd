/*
 * Reference release for error-text buffers: the last Release deletes the buffer.
 */
#include "platform/d3d/PD3DXBuffer.h"

ULONG CPD3DXBuffer::Release()
{
    const ULONG count = --m_refs;
    if (count == 0)
        delete this;
    return count;
}
