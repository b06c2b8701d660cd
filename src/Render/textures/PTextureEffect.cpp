/*
 * Advances an effect at most once per global frame, then copies and changes the vertices.
 */
#include "Render/textures/PTextureEffect.h"

#include "core/PGlobalTimer.h"

void CPTextureEffect::Apply(SPVertex* destination, const SPVertex* source, int count)
{
    // m_advanced lets the first call advance the effect even while the frame counter still equals
    // the initial 0.
    if (!m_advanced || m_lastFrame != g_frameCounter) {
        Update(g_frameDelta);
        m_lastFrame = g_frameCounter;
        m_advanced = true;
    }
    for (int i = 0; i < count; ++i) {
        destination[i] = source[i];
        ChangeVertex(destination[i]);
    }
}
