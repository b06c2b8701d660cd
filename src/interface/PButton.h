// PButton.h - a window with three looks (normal, hover, pressed) moved by the mouse.
//
// The button reads three window lines, one per look; the first gives its name, position and
// visibility. The hover and pressed lines give only their size and image: every look is drawn
// at the button's position, and the hit test uses the normal look's size at that position, so
// a button that a script moves is clicked where it is drawn.
//
// States: the cursor over it (hover, 1), leaving it (normal, 0), the left button pressed on it
// (pressed, 2); releasing the left button over it goes back to hover and sends "button" with
// its name to the interface's script, released elsewhere it goes back to normal. Showing,
// hiding, enabling and disabling go back to normal. Right and middle buttons do nothing.
#pragma once
#include "core/PPtr.h"
#include "interface/PWindow.h"

class CPButton : public CPWindow {
public:
    enum : int32_t { kNormal = 0, kHover = 1, kPressed = 2 };

    explicit CPButton(CPInterface* owner) : CPWindow(owner) {}

    int GetSize() const override { return sizeof(*this); }
    std::string GetClassName() const override { return "CPButton"; }

    // Normal state, the owner's buffers rebuilt, then the flag.
    void SetEnabled(bool enabled) override;
    bool HitTest(float px, float py) const override;
    bool Load(CPTextReader& reader, float textureWidth, float textureHeight) override;
    const SPVertex* GetVertices() const override;
    const uint16_t* GetIndices() const override;
    void SetVisible(bool visible) override;
    bool OnMouseMove(float x, float y) override;
    bool OnMouseLeave(float x, float y) override;
    bool OnMouseDown(int button, float x, float y) override;
    bool OnClick(int button, float x, float y) override;
    float GetWidth() const override;
    float GetHeight() const override;

    int32_t GetState() const { return m_state; }
    CPWindow* GetStateWindow(int32_t state) const { return m_looks[state].Get(); }

private:
    const CPWindow* Current() const;             // the window of the current state, or null

    CPPtr<CPWindow> m_looks[3];                  // normal, hover, pressed; empty until Load
    int32_t         m_state = kNormal;
};
