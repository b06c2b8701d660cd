// PWindow.h - a textured rectangle of an interface, with a name.
//
// Its quad (four vertices, six indices) is kept in window-local units; the interface places it
// at (x, y) when it rebuilds its buffers. A window hit by the cursor can become its interface's
// hot element; a mouse button released over it sends "window" with "<name>,<x>,<y>" (the
// cursor in interface units, six decimals) to the interface's script. Its look never changes
// with the mouse.
//
// The window line it reads: "<name> <x>,<y>,<width>,<height>,<u>,<v>,<du>,<dv>[,<visible>]",
// double quotes grouping; interface units (1024 x 768, Render/PScreenSpace.h), then the
// image's corner and size in texture pixels; "false" as the ninth field hides it. Missing
// numbers read as 0.
//
// Ownership: the interface holds its windows; a window points back at it without a reference.
#pragma once
#include "Render/SPVertex.h"
#include "core/IPMMObject.h"

#include <cstdint>
#include <string>

class CPInterface;
class CPTextReader;

class CPWindow : public IPMMObject {
public:
    explicit CPWindow(CPInterface* owner);       // visible and enabled, angle 0, empty name

    int GetSize() const override { return sizeof(*this); }
    std::string GetClassName() const override { return "CPWindow"; }

    virtual void SetEnabled(bool enabled) { m_enabled = enabled; }
    // x <= px <= x + width and y <= py <= y + height, edges included; the angle is not looked at.
    virtual bool HitTest(float px, float py) const;
    // Reads one window line (see above) against a texture of that size in pixels. true.
    virtual bool Load(CPTextReader& reader, float textureWidth, float textureHeight);
    virtual const SPVertex* GetVertices() const { return m_vertices; }   // four
    virtual const uint16_t* GetIndices() const { return m_indices; }     // six
    virtual void SetVisible(bool visible) { m_visible = visible; }
    // The mouse reactions; true when the look changed (the interface then rebuilds its buffers).
    virtual bool OnMouseMove(float x, float y) { return false; }
    virtual bool OnMouseLeave(float x, float y) { return false; }
    virtual bool OnMouseDown(int button, float x, float y) { return false; }
    // Any button: sends "window" when the point hits; false.
    virtual bool OnClick(int button, float x, float y);
    // The size the hit test and the rotation use.
    virtual float GetWidth() const { return m_width; }
    virtual float GetHeight() const { return m_height; }

    const std::string& GetName() const { return m_name; }
    bool  IsVisible() const { return m_visible; }
    bool  IsEnabled() const { return m_enabled; }
    float GetX() const { return m_x; }
    float GetY() const { return m_y; }
    void  SetPosition(float x, float y) { m_x = x; m_y = y; }            // drawn there at the next rebuild
    float GetAngle() const { return m_angle; }
    void  SetAngle(float angle) { m_angle = angle; }                     // radians, about the centre
    CPInterface* GetOwner() const { return m_owner; }

protected:
    // The rectangle test of a quad whose local corners are vertices[0] and vertices[2], placed
    // at (x, y).
    static bool HitQuad(const SPVertex* vertices, float x, float y, float px, float py);
    // Sends a command with its parameter text to the owner interface's script.
    void SendToOwnerScript(const char* command, const std::string& params) const;

    CPInterface* m_owner;                        // not counted
    SPVertex     m_vertices[4] = {};
    uint16_t     m_indices[6] = {0, 1, 2, 0, 2, 3};
    std::string  m_name;
    bool         m_visible = true;
    bool         m_enabled = true;
    float        m_x = 0.0f;                     // top-left corner, interface units
    float        m_y = 0.0f;
    float        m_angle = 0.0f;
    float        m_width = 0.0f;
    float        m_height = 0.0f;
};
