/*
 * Returns one shared static identity matrix as the world matrix.
 */
#include "Render/PDrawable.h"

const D3DXMATRIX& CPDrawable::GetWorldMatrix() const
{
    static const D3DXMATRIX identity(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    return identity;
}
