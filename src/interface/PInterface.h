// PInterface.h - one screen of the user interface (a menu, the shop, the in-game display),
// built from an ".int" file.
//
// The interface is a scene node whose render object carries the quads of all its windows and
// buttons (rebuilt by UpdateBuffers whenever something visible changes); its text items and
// cursor items are child nodes with drawables of their own. Coordinates are the interface's
// units from the top left: a space of 1024 x 768 that the screen layers scale to the window
// (Render/PScreenSpace.h).
//
// "Data\Interface\<name>1024.int" (docs/interface.md): the script that receives the screen's
// messages; the texture and its size in pixels; the light and effect line; then records
// "window", "button", "cursor" and "text", each a kind line followed by its own lines. Windows
// draw on render layer layer + 200, fonts on 201 and up, cursor items on layer + 206 and up.
// A cursor item is a render-object description ("cursor.rdf"), built when the file is read.
//
// Mouse routing: the input task hands every move, press and release (in window pixels) through
// IPMouseRouter, installed while any interface exists, which maps them into units for the static
// OnMouseMove, OnMouseDownAll and OnMouseUpAll; these walk every live interface in order of
// construction. An active interface with
// a cursor moves the cursor and tracks the element under it (its hot element); presses and
// releases go to the hot element of every interface, active or not.
//
// Lifetime: CreateInterface keeps each interface it makes until ReleaseScriptInterfaces (the
// shell's shut-down). Windows point back at their interface without a reference.
#pragma once
#include "Render/objects/PRenderObject.h"
#include "core/PHashMap.h"
#include "core/PPtr.h"
#include "interface/PWindow.h"
#include "platform/d3d/PD3D9Types.h"
#include "scene/PGameObject.h"

#include <cstdint>
#include <string>
#include <vector>

class CPTextReader;

// One text item: the node that carries the laid-out glyphs, its font, its pen position and the
// width its lines are broken to.
struct SPTextItem {
    CPPtr<CPGameObject> object;
    std::string         fontName;
    float               x = 0.0f;                // pixels: the file's value + 0.5
    float               y = 0.0f;
    float               wrapWidth = 0.0f;        // pixels; 0: the lines as the text gives them
    std::string         text;                    // the text last laid out, as given (unbroken)
};

class CPInterface : public CPGameObject {
public:
    // Builds a cursor item's node from a render-object description name and render layer; null
    // when it cannot.
    using DescriptionLoader = CPPtr<CPGameObject> (*)(const std::string& name, int32_t layer);

    static constexpr int32_t kWindowLayer = 200;  // added to the load's layer
    static constexpr int32_t kCursorLayer = 206;
    static constexpr size_t  kMaxQuads = 16383;   // drawn elements: indices stay 16-bit
    // The longest ".int" file read: some three times the largest screen the game ships (5 KB).
    // A screen of nothing but text lines (199 of 60 glyphs) takes some 6 MB built, a script's 64
    // screens some 380 MB; the texture and the cursor items a screen names add their own
    // bounds' worth (docs/interface.md).
    static constexpr uint32_t kMaxFileBytes = 16 * 1024;
    // The most cursor records a screen builds: each builds a whole model (a shipped screen has at
    // most 4). Past them a record's line is read and nothing built (one line says so).
    static constexpr size_t kMaxCursorRecords = 64;

    CPInterface();                               // named "Interface", inactive, joins the live list
    ~CPInterface() override;                     // leaves the live list

    int GetSize() const override { return sizeof(*this); }
    std::string GetClassName() const override { return "CPInterface - " + GetName(); }

    // A new interface loaded from "<name>1024.int" (Load). Null, logged, when memory runs out
    // while it is built: what it had built goes with it, and the engine stays as it was.
    static CPPtr<CPInterface> Create(const std::string& name, int32_t layer);
    // Reads "Data\Interface\<name>1024.int" and builds everything from it; the node takes the
    // name. A file that cannot be read (logged) leaves an empty interface without script.
    void Load(const std::string& name, int32_t layer);
    // The same from the file's text.
    void LoadText(const char* text, int length, int32_t layer);
    // Rebuilds the quads of the visible elements, in element order.
    void UpdateBuffers();

    // Sets the active flag, routes the input task's cursor (OnMouseMove, in units), then
    // activates the node.
    void Activate(int priority) override;
    void Deactivate() override;                  // clears the flag; the hot element stays
    bool IsInterfaceActive() const { return m_active; }

    // --- Mouse routing (see the file comment); coordinates in units ---
    // Sends "mouse_move" with x / 1024 and y / 768 ("%f,%f", fractions of the interface's
    // space) to the category "interface", then OnCursorMove on every live interface.
    static void OnMouseMove(float x, float y);
    static void OnMouseDownAll(int button, float x, float y);
    static void OnMouseUpAll(int button, float x, float y);
    void OnCursorMove(float x, float y);
    void OnMouseDown(int button, float x, float y);
    void OnMouseUp(int button, float x, float y);
    // Every interface that exists, in order of construction.
    static const std::vector<CPInterface*>& GetLiveInterfaces();

    // --- What the script functions use; names compare exactly ---
    CPWindow* FindWindow(const std::string& name) const;   // null when none
    const SPTextItem* FindTextItem(const std::string& name) const;
    void SetWindowVisible(const std::string& name, bool visible);   // buffers not rebuilt
    void SetWindowPosition(const std::string& name, float x, float y);
    // Writes the window's position; leaves x and y as they are when there is no such window.
    void GetWindowPosition(const std::string& name, float& x, float& y) const;
    // Lays text out into the text item with the item's font and pen, its lines broken at blanks
    // to the item's wrap width (CPFontManager::WrapText); nothing when there is no such item.
    void SetItemText(const std::string& name, const std::string& text);
    // Disables the window; when it is the hot element it gets OnMouseLeave at (0, 0) and stops
    // being hot. UnlockButton enables it again.
    void LockButton(const std::string& name);
    void UnlockButton(const std::string& name);
    // Hides the current cursor item and shows the named one at the last cursor position. A name
    // the interface has no cursor item for leaves no cursor item showing (the name is kept).
    void SetCursorItem(const std::string& name);
    // Hands the light to the renderer when it is on (at most 30 lights a frame) and queues the
    // node and its visible children for this frame's drawing.
    void QueueForDrawing();

    const std::string& GetScriptName() const { return m_scriptName; }
    const std::vector<CPPtr<CPWindow>>& GetElements() const { return m_elements; }
    CPWindow* GetHotElement() const { return m_hot.Get(); }
    const CPPtr<CPRenderObject>& GetRenderObject() const { return m_renderObject; }
    const CPPtr<CPGameObject>& GetCursorObject() const { return m_cursor; }
    const std::string& GetCursorItemName() const { return m_cursorName; }
    const CPHashMap<CPPtr<CPGameObject>>& GetCursorItems() const { return m_cursorItems; }
    const CPHashMap<SPTextItem>& GetTextItems() const { return m_textItems; }
    const CPHashMap<CPPtr<CPWindow>>& GetWindows() const { return m_windows; }
    bool IsLightOn() const { return m_lightOn; }
    const D3DLIGHT9& GetLight() const { return m_light; }
    const std::string& GetEffectName() const { return m_effectName; }
    float GetCursorX() const { return m_cursorX; }
    float GetCursorY() const { return m_cursorY; }

    // The loader of cursor items; null restores the game's (LoadCursorDescription). Tests
    // install their own.
    static void SetDescriptionLoader(DescriptionLoader loader);
    // The game's loader: the render-object description of that name ("Data\Meshes\<name>")
    // built by the render-object loader the shell made. A description the game lacks, or a
    // game without that loader, gets LoadQuadCursor's quad instead, with a log line.
    static CPPtr<CPGameObject> LoadCursorDescription(const std::string& name, int32_t layer);
    // The fall-back: a 32 x 32 pixel quad showing the texture named like the description with
    // ".tga" for ".rdf" ("arrow.rdf" shows "arrow.tga"), its top-left texel on the node's
    // position.
    static CPPtr<CPGameObject> LoadQuadCursor(const std::string& name, int32_t layer);

    // The interfaces CreateInterface made are kept until this is called (at shut-down).
    static void KeepForScripts(CPInterface* made);
    static void ReleaseScriptInterfaces();

private:
    void ReadHeader(CPTextReader& reader, int32_t layer);
    void ReadLight(const std::string& line);
    void ReadRecord(const std::string& kind, CPTextReader& reader, int32_t layer);
    void AddElement(CPPtr<CPWindow> element);
    void ReadCursor(CPTextReader& reader, int32_t layer);
    void ReadText(CPTextReader& reader);
    static void LayOut(const SPTextItem& item);  // its text into its node, broken to its width

    float                          m_cursorX = 0.0f;   // last cursor position routed here
    float                          m_cursorY = 0.0f;
    CPPtr<CPRenderObject>          m_renderObject;     // also the node's drawable
    CPHashMap<CPPtr<CPWindow>>     m_windows{100};     // by name; a later one replaces
    std::vector<CPPtr<CPWindow>>   m_elements;         // file order: drawing and hit tests
    CPPtr<CPWindow>                m_hot;              // the element under the cursor
    CPHashMap<SPTextItem>          m_textItems{100};
    D3DLIGHT9                      m_light = {};
    bool                           m_lightOn = false;
    CPPtr<CPGameObject>            m_cursor;           // the current cursor item
    CPHashMap<CPPtr<CPGameObject>> m_cursorItems{100};
    bool                           m_active = false;
    std::string                    m_cursorName;
    size_t                         m_cursorRecords = 0;   // read so far, built or not
    std::string                    m_scriptName;
    std::string                    m_effectName;       // of the windows' material
    float                          m_textureWidth = 1.0f;
    float                          m_textureHeight = 1.0f;
};
