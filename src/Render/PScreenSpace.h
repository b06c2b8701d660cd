// PScreenSpace.h - the interface's space of 1024 x 768 units and where it lies in the window.
//
// Every screen of the interface is laid out in 1024 x 768 units, whatever the window's size
// (the "1024" of the ".int" files). The renderer's screen layers (key 195 and up) draw in these
// units: the space is scaled by one factor for both axes, as large as the window holds it, and
// centred. So round things stay round and text keeps its shape; a window of another shape than
// 4:3 shows the picture behind it in two bars (left and right, or top and bottom), and the
// space reaches into them: the window's edges lie at units below 0 and past 1024 or 768 there.
// At 1024 x 768 a unit is a pixel and every mapping is exact.
//
// The input task's cursor is in window pixels; the interface maps it into units
// (ToUnitsX/ToUnitsY) before it hit-tests, places its cursor or tells the scripts.
// A plain value: make one for a size, or take the configured window's with Current().
#pragma once

class CPScreenSpace {
public:
    static constexpr float kWidth = 1024.0f;     // units across the space
    static constexpr float kHeight = 768.0f;

    // The space in a window of that size in pixels; a size below 1 counts as 1.
    CPScreenSpace(int windowWidth, int windowHeight);
    // The space in the configured window ("screenWidth" x "screenHeight").
    static CPScreenSpace Current();

    float GetScale() const { return m_scale; }   // window pixels per unit
    // Window pixels to units, and back.
    float ToUnitsX(float pixelX) const { return (pixelX - m_originX) / m_scale; }
    float ToUnitsY(float pixelY) const { return (pixelY - m_originY) / m_scale; }
    float ToPixelsX(float unitX) const { return unitX * m_scale + m_originX; }
    float ToPixelsY(float unitY) const { return unitY * m_scale + m_originY; }

    // The window's edges in units: left <= 0, top <= 0, right >= 1024, bottom >= 768, the
    // space centred between them.
    float GetLeft() const { return ToUnitsX(0.0f); }
    float GetTop() const { return ToUnitsY(0.0f); }
    float GetRight() const { return ToUnitsX(float(m_windowWidth)); }
    float GetBottom() const { return ToUnitsY(float(m_windowHeight)); }

    // A point given as fractions of the space (x / 1024, y / 768: "mouse_move", the scripts'
    // screen points) as fractions of the window, and back.
    float SpaceToWindowFractionX(float fx) const { return fx * FractionScaleX() + m_originX / float(m_windowWidth); }
    float SpaceToWindowFractionY(float fy) const { return fy * FractionScaleY() + m_originY / float(m_windowHeight); }
    float WindowToSpaceFractionX(float fx) const { return (fx - m_originX / float(m_windowWidth)) / FractionScaleX(); }
    float WindowToSpaceFractionY(float fy) const { return (fy - m_originY / float(m_windowHeight)) / FractionScaleY(); }

private:
    // The window's share of one fraction of the space: exactly 1 at 1024 x 768.
    float FractionScaleX() const { return kWidth * m_scale / float(m_windowWidth); }
    float FractionScaleY() const { return kHeight * m_scale / float(m_windowHeight); }

    int   m_windowWidth;
    int   m_windowHeight;
    float m_scale;                               // pixels per unit
    float m_originX;                             // the window pixel of the unit (0, 0)
    float m_originY;
};
