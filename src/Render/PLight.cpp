/*
 * Gives a light's record its owner node's world position, and clones lights for new owners.
 */
#include "Render/PLight.h"

#include "scene/PGameObject.h"

const D3DLIGHT9* CPLight::GetLight()
{
    if (m_owner) {
        const D3DXMATRIX& world = m_owner->GetWorldMatrix();
        // Row 4 of the world matrix holds its translation.
        m_light.Position = {world._41, world._42, world._43};
    }
    return &m_light;
}

CPPtr<IPMMObject> CPLight::CloneFor(CPGameObject* owner) const
{
    CPPtr<CPLight> copy(new CPLight);
    copy->m_light = *const_cast<CPLight*>(this)->GetLight();
    copy->SetOwner(owner);
    return copy;
}
