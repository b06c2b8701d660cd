/*
 * Computes the byte offset of each part of an FVF vertex by walking the parts in their fixed
 * order. Each part that is present claims room after the position, which takes 12 bytes for XYZ
 * and 16 for XYZRHW. The final offset becomes the stride.
 */
#include "platform/d3d/PFvfLayout.h"

bool SPFvfLayout::Describe(DWORD fvf, SPFvfLayout& layout)
{
    layout = SPFvfLayout();
    const DWORD position = fvf & D3DFVF_POSITION_MASK;
    const DWORD texCount = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    const DWORD known = D3DFVF_POSITION_MASK | D3DFVF_NORMAL | D3DFVF_PSIZE | D3DFVF_DIFFUSE |
                        D3DFVF_SPECULAR | D3DFVF_TEXCOUNT_MASK;
    if ((position != D3DFVF_XYZ && position != D3DFVF_XYZRHW) || (fvf & ~known) || texCount > 2)
        return false;
    layout.rhw = position == D3DFVF_XYZRHW;
    UINT offset = layout.rhw ? 16 : 12;
    auto take = [&offset](bool present, UINT size) {
        if (!present)
            return kAbsent;
        const int at = int(offset);
        offset += size;
        return at;
    };
    // For XYZ | NORMAL | DIFFUSE with one texture set: normal lands at 12, diffuse at 24 and
    // texCoord[0] at 28, and the stride is 36.
    layout.normal = take(fvf & D3DFVF_NORMAL, 12);
    take(fvf & D3DFVF_PSIZE, 4);
    layout.diffuse = take(fvf & D3DFVF_DIFFUSE, 4);
    layout.specular = take(fvf & D3DFVF_SPECULAR, 4);
    for (DWORD i = 0; i < texCount; ++i)
        layout.texCoord[i] = take(true, 8);
    layout.stride = offset;
    return true;
}
