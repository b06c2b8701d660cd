/*
 * Reads one window line into a quad in window-local units, tests points against that quad and
 * reports clicks over it to the script of the interface that owns the window. Load sets the name,
 * position, size, texture rectangle and visibility that HitTest and OnClick then use. OnClick
 * reaches the script through the owner interface's own owner and the global script manager.
 */
#include "interface/PWindow.h"

#include "core/PTextReader.h"
#include "interface/PFields.h"
#include "interface/PInterface.h"
#include "script/PScriptManager.h"

#include <cstdio>

CPWindow::CPWindow(CPInterface* owner) : m_owner(owner) {}

bool CPWindow::HitQuad(const SPVertex* vertices, float x, float y, float px, float py)
{
    // Corner 0 is taken as the top-left and corner 2 as the bottom-right, as Load lays them out; a
    // 40 x 20 window at (100, 50) is hit at (140, 70) and missed at (140.1, 70).
    return x + vertices[0].x <= px && px <= x + vertices[1].x && y + vertices[0].y <= py && py <= y + vertices[2].y;
}

bool CPWindow::HitTest(float px, float py) const
{
    return HitQuad(m_vertices, m_x, m_y, px, py);
}

bool CPWindow::Load(CPTextReader& reader, float textureWidth, float textureHeight)
{
    std::string line;
    reader.ReadLine(line);
    const std::vector<std::string> parts = SplitFields(line, " ", true, 2);
    const std::vector<std::string> f = SplitFields(parts[1], ",", true, 9);
    m_name = parts[0];
    // A window read at x 100 sits at 99.5; SetWindowPositionShop applies the same shift to
    // positions set from scripts.
    m_x = FieldFloat(f[0]) - 0.5f;
    m_y = FieldFloat(f[1]) - 0.5f;
    m_width = FieldFloat(f[2]);
    m_height = FieldFloat(f[3]);
    // Texture coordinates are fractions of the texture; a 64-pixel-wide image at u 128 in a
    // 512-pixel texture spans 0.25 to 0.375.
    const float left = FieldFloat(f[4]) / textureWidth;
    const float top = FieldFloat(f[5]) / textureHeight;
    const float right = left + FieldFloat(f[6]) / textureWidth;
    const float bottom = top + FieldFloat(f[7]) / textureHeight;
    // An empty ninth field keeps the current visibility, and any text other than "false" shows the
    // window.
    if (!f[8].empty())
        SetVisible(f[8] != "false");

    const float corners[4][4] = {
        {0.0f, 0.0f, left, top}, {m_width, 0.0f, right, top},
        {m_width, m_height, right, bottom}, {0.0f, m_height, left, bottom},
    };
    for (int i = 0; i < 4; ++i) {
        m_vertices[i] = SPVertex{};
        m_vertices[i].x = corners[i][0];
        m_vertices[i].y = corners[i][1];
        m_vertices[i].u = corners[i][2];
        m_vertices[i].v = corners[i][3];
    }
    return true;
}

bool CPWindow::OnClick(int button, float x, float y)
{
    if (HitTest(x, y)) {
        char position[96];
        // A release at (512, 384) over a window named Ok sends "Ok,512.000000,384.000000".
        std::snprintf(position, sizeof(position), ",%f,%f", x, y);
        SendToOwnerScript("window", m_name + position);
    }
    return false;
}

void CPWindow::SendToOwnerScript(const char* command, const std::string& params) const
{
    CPScriptManager* scripts = GetScriptManager();
    // Nothing is sent when there is no script manager, no owner interface, or the interface has no
    // owner.
    if (scripts && m_owner && m_owner->GetOwner())
        scripts->SendCommandToScript(m_owner->GetOwner(), command, params);
}
