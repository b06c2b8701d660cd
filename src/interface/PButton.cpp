/*
 * A button with three looks and a small state machine. Load builds one window per look from
 * consecutive reader lines and takes the name, position and visibility from the normal look. The
 * mouse handlers move m_state between normal, hover and pressed, and the vertex and index getters
 * serve whichever look matches m_state. A click counts only when the release lands inside the
 * normal look's quad at the button's position.
 */
#include "interface/PButton.h"

#include "interface/PInterface.h"

void CPButton::SetEnabled(bool enabled)
{
    m_state = kNormal;
    if (m_owner)
        m_owner->UpdateBuffers();
    m_enabled = enabled;
}

// The normal look's quad at the button's own position: where a moved button is drawn.
bool CPButton::HitTest(float px, float py) const
{
    return m_looks[kNormal] && HitQuad(m_looks[kNormal]->GetVertices(), m_x, m_y, px, py);
}

bool CPButton::Load(CPTextReader& reader, float textureWidth, float textureHeight)
{
    m_state = kNormal;
    for (CPPtr<CPWindow>& look : m_looks) {
        // Each look reads its own line, so the three looks take three consecutive lines in the
        // order normal, hover, pressed.
        look = new CPWindow(m_owner);
        look->Load(reader, textureWidth, textureHeight);
    }
    const CPWindow& normal = *m_looks[kNormal];
    // SetVisible also puts the state back to normal.
    SetVisible(normal.IsVisible());
    m_name = normal.GetName();
    m_x = normal.GetX();
    m_y = normal.GetY();
    return true;
}

const CPWindow* CPButton::Current() const
{
    // A state outside 0..2 gives null, and the getters then fall back on the button's own vertex
    // and index lists.
    return m_state >= kNormal && m_state <= kPressed ? m_looks[m_state].Get() : nullptr;
}

const SPVertex* CPButton::GetVertices() const
{
    const CPWindow* look = Current();
    return look ? look->GetVertices() : m_vertices;
}

const uint16_t* CPButton::GetIndices() const
{
    const CPWindow* look = Current();
    return look ? look->GetIndices() : m_indices;
}

void CPButton::SetVisible(bool visible)
{
    m_state = kNormal;
    m_visible = visible;
}

bool CPButton::OnMouseMove(float x, float y)
{
    m_state = kHover;
    return true;
}

bool CPButton::OnMouseLeave(float x, float y)
{
    m_state = kNormal;
    return true;
}

bool CPButton::OnMouseDown(int button, float x, float y)
{
    if (button != 0)
        return false;
    // The cursor position is not checked here: any left press the button receives presses it.
    m_state = kPressed;
    return true;
}

bool CPButton::OnClick(int button, float x, float y)
{
    if (button != 0)
        return false;
    // The release is tested against the button's own position, so a press released elsewhere goes
    // back to normal without sending anything.
    if (HitTest(x, y)) {
        m_state = kHover;
        SendToOwnerScript("button", m_name);
    } else {
        m_state = kNormal;
    }
    return true;
}

float CPButton::GetWidth() const
{
    return m_looks[kNormal] ? m_looks[kNormal]->GetWidth() : 0.0f;
}

float CPButton::GetHeight() const
{
    return m_looks[kNormal] ? m_looks[kNormal]->GetHeight() : 0.0f;
}
