/*
 * Builds one interface screen from an ".int" text, turns its visible windows and buttons into a
 * single quad mesh, and routes the mouse to every live interface. Create makes the node and Load
 * reads the file. ReadHeader takes the script name, the texture and its size, and the light line.
 * ReadRecord then dispatches each lower-cased kind line to a window, button, cursor item or text
 * item, and UpdateBuffers builds the mesh at the end. A file-scope list holds every constructed
 * interface, and the static mouse handlers walk copies of it. Script calls change windows, text
 * and the cursor item, but the mesh is rebuilt only when a handler reports a change or
 * UpdateBuffers is called.
 */
#include "interface/PInterface.h"

#include "Input/IPMouseRouter.h"
#include "Input/NInput.h"
#include "Render/materials/PMaterialManager.h"
#include "Render/PRender.h"
#include "Render/PRenderBlock.h"
#include "Render/objects/PRenderObjectLoader.h"
#include "Render/PScreenSpace.h"
#include "base/PLog.h"
#include "base/PStringUtils.h"
#include "core/PFile.h"
#include "core/PTextReader.h"
#include "interface/PButton.h"
#include "interface/PFields.h"
#include "interface/PFontManager.h"
#include "platform/math/PD3DXMatrix.h"
#include "platform/math/PD3DXVector.h"
#include "script/PScriptManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

namespace {

// LoadQuadCursor's quad runs from -0.5 to kCursorSize - 0.5 = 31.5 on each axis, so it covers 32
// pixels with the half-pixel offset.
constexpr float kCursorSize = 32.0f;             // pixels, the built-in cursor quad

// Hands the input task's mouse to the interfaces, its window pixels mapped into the interface's
// units.
class CPInterfaceRouter : public IPMouseRouter {
public:
    void OnMouseDownAll(int button, float x, float y) override
    {
        // The space is fetched on every event rather than kept, so the mapping follows whatever
        // CPScreenSpace::Current reports at that moment.
        const CPScreenSpace space = CPScreenSpace::Current();
        CPInterface::OnMouseDownAll(button, space.ToUnitsX(x), space.ToUnitsY(y));
    }
    void OnMouseUpAll(int button, float x, float y) override
    {
        const CPScreenSpace space = CPScreenSpace::Current();
        CPInterface::OnMouseUpAll(button, space.ToUnitsX(x), space.ToUnitsY(y));
    }
    void OnMouseMove(float x, float y) override
    {
        const CPScreenSpace space = CPScreenSpace::Current();
        CPInterface::OnMouseMove(space.ToUnitsX(x), space.ToUnitsY(y));
    }
};

// One router serves all interfaces. The constructor installs it only when no router is set, and
// the destructor removes it only while it is still the installed one.
CPInterfaceRouter g_router;
// Null means ReadCursor falls back to LoadCursorDescription.
CPInterface::DescriptionLoader g_loader = nullptr;

// A function-local static is built on first use, so it exists before any interface registers
// itself. Entries stay in order of construction.
std::vector<CPInterface*>& LiveInterfaces()
{
    static std::vector<CPInterface*> live;
    return live;
}

// Heap-held so that nothing is released while static objects are torn down.
std::vector<CPPtr<CPInterface>>& ScriptInterfaces()
{
    // Only ReleaseScriptInterfaces empties it; the vector itself is never deleted.
    static auto* kept = new std::vector<CPPtr<CPInterface>>;
    return *kept;
}

// The texture a plain cursor quad shows: the description's name with ".tga" for its extension.
std::string QuadCursorTexture(const std::string& description)
{
    // For "arrow.rdf", rfind gives 5 and the result is "arrow.tga". For a name without a dot,
    // rfind returns npos, substr keeps the whole name, and "arrow" becomes "arrow.tga".
    const size_t dot = description.rfind('.');
    return description.substr(0, dot) + ".tga";
}

// A texture size from the file; anything not positive would make infinite texture coordinates.
float TextureSize(const std::string& text, const char* which)
{
    // For example, "256" gives 256, while "0", "-4" or an infinite value is logged and gives 1.
    const float size = FieldFloat(text);
    if (size > 0.0f && std::isfinite(size))
        return size;
    GetLog().Printf(EPLogLevel::Error, EPLogTag::Interface, "Interface: texture %s \"%s\" is not a size; 1 is used", which, text.c_str());
    return 1.0f;
}

// The element's vertex i placed at the element's position, turned about its centre by its angle.
SPVertex PlaceVertex(const CPWindow& element, const SPVertex& local)
{
    // The element's local corners are first offset by its position. With no angle, that offset is
    // the whole result.
    SPVertex vertex = local;
    vertex.x += element.GetX();
    vertex.y += element.GetY();
    const float angle = element.GetAngle();
    if (angle == 0.0f)
        return vertex;
    // D3DX multiplies row vectors, so product applies toCentre, then the Z rotation, then back, in
    // that order. The point is moved so the element's centre sits at the origin, turned by the
    // angle, and then translated by the element's position.
    D3DXMATRIX toCentre, rotation, back, product;
    D3DXMatrixTranslation(&toCentre, -element.GetX() - element.GetWidth() / 2.0f,
                          -element.GetY() - element.GetHeight() / 2.0f, 0.0f);
    D3DXMatrixRotationZ(&rotation, angle);
    D3DXMatrixTranslation(&back, element.GetX(), element.GetY(), 0.0f);
    D3DXMatrixMultiply(&product, &toCentre, &rotation);
    D3DXMatrixMultiply(&product, &product, &back);
    const D3DXVECTOR3 point(vertex.x, vertex.y, 0.0f);
    D3DXVECTOR3 moved;
    D3DXVec3TransformCoord(&moved, &point, &product);
    vertex.x = moved.x;
    vertex.y = moved.y;
    return vertex;
}

} // namespace

CPInterface::CPInterface() : CPGameObject("Interface")
{
    // This one render object carries the quads of every element and becomes the node's mesh
    // drawable.
    m_renderObject = new CPRenderObject(this);
    SetDrawable(kDrawableMesh, m_renderObject);
    LiveInterfaces().push_back(this);
    // A router installed by other code is left in place.
    if (!GetMouseRouter())
        SetMouseRouter(&g_router);
}

CPInterface::~CPInterface()
{
    auto& live = LiveInterfaces();
    // Erase-remove drops this interface and keeps the order of the others.
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    // The router goes only with the last interface, and only if nothing else has replaced it.
    if (live.empty() && GetMouseRouter() == &g_router)
        SetMouseRouter(nullptr);
}

// ---- loading --------------------------------------------------------------------------------

CPPtr<CPInterface> CPInterface::Create(const std::string& name, int32_t layer)
{
    // Only std::bad_alloc is caught; any other exception from Load leaves this function.
    try {
        CPPtr<CPInterface> made(new CPInterface);
        made->Load(name, layer);
        return made;
    } catch (const std::bad_alloc&) {            // the half-built interface is released on the way
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Interface, "Interface: \"%s\" ran out of memory while it was built; it is not made",
                        name.c_str());
        return CPPtr<CPInterface>();
    }
}

void CPInterface::Load(const std::string& name, int32_t layer)
{
    SetName(name);
    // For example, the name "menu" reads "Data\Interface\menu1024.int".
    CPFile file("Data\\Interface\\" + name + "1024.int");
    file.SetMaxLength(kMaxFileBytes);
    // The empty mesh is still built so the render object has geometry. SetOwner is never reached,
    // so the interface has no script.
    if (FAILED(file.LoadText())) {
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Interface, "Interface: \"%s\" cannot be read; the screen stays empty", file.GetName().c_str());
        UpdateBuffers();
        return;
    }
    LoadText(file.GetData(), int(file.GetLength()), layer);
}

void CPInterface::LoadText(const char* text, int length, int32_t layer)
{
    // ReadHeader consumes the first three lines. Each later line is lower-cased and taken as a
    // record kind, and every record reads its own following lines from the same reader. An unknown
    // kind is skipped, so the line after it is read as the next kind.
    CPTextReader reader(text, length);
    ReadHeader(reader, layer);
    std::string line;
    while (reader.ReadLine(line))
        ReadRecord(ToLowerString(line), reader, layer);
    UpdateBuffers();
}

void CPInterface::ReadHeader(CPTextReader& reader, int32_t layer)
{
    std::string line;
    // The script name is taken as written; unlike the record kinds, it is not lower-cased.
    reader.ReadLine(m_scriptName);
    reader.ReadLine(line);
    // The texture line is "name,width,height", such as "menu.tga,512,256", giving a width of 512
    // and a height of 256. Field 0 names the material's texture.
    const std::vector<std::string> texture = SplitFields(line, ",", true, 3);
    m_textureWidth = TextureSize(texture[1], "width");
    m_textureHeight = TextureSize(texture[2], "height");
    line.clear();
    reader.ReadLine(line);
    // ReadLight must run before the material is made, because it sets m_effectName, which the
    // material request uses.
    ReadLight(line);

    // Without a material manager, the render object gets no material. Windows use layer + 200.
    if (CPMaterialManager* materials = CPMaterialManager::GetInstance())
        m_renderObject->SetMaterial(materials->GetMaterial(layer + kWindowLayer, m_effectName, {texture[0]}));
    CPScriptManager* scripts = GetScriptManager();
    // A missing script manager or script leaves the owner null.
    SetOwner(scripts ? scripts->GetScript(m_scriptName) : CPPtr<CPLuaScript>());
}

void CPInterface::ReadLight(const std::string& line)
{
    // Field 1 switches the light, fields 2 to 4 give its direction, fields 5 to 7 give its red,
    // green and blue, and field 8 picks the effect. This line is not lower-cased, so only "on" and
    // "smooth" exactly match.
    const std::vector<std::string> f = SplitFields(line, ",", true, 9);
    m_lightOn = f[1] == "on";
    // The light is zeroed first so a light that is off keeps no earlier values.
    m_light = D3DLIGHT9{};
    if (m_lightOn) {
        const D3DCOLORVALUE colour = {FieldFloat(f[5]), FieldFloat(f[6]), FieldFloat(f[7]), 1.0f};
        m_light.Type = D3DLIGHT_DIRECTIONAL;
        m_light.Diffuse = colour;
        m_light.Specular = colour;
        m_light.Direction = {FieldFloat(f[2]), FieldFloat(f[3]), FieldFloat(f[4])};
        m_light.Range = 10000.0f;
    }
    // Any value other than "smooth", including an empty one, selects "interface.fx".
    m_effectName = f[8] == "smooth" ? "interface2.fx" : "interface.fx";
}

void CPInterface::ReadRecord(const std::string& kind, CPTextReader& reader, int32_t layer)
{
    if (kind == "window") {
        CPPtr<CPWindow> window(new CPWindow(this));
        window->SetVisible(true);
        window->Load(reader, m_textureWidth, m_textureHeight);
        // A window named "cursor" still consumes its lines, but it is neither drawn nor
        // hit-tested.
        if (window->GetName() != "cursor")
            AddElement(window);
    } else if (kind == "button") {
        CPPtr<CPWindow> button(new CPButton(this));
        button->SetVisible(true);
        button->Load(reader, m_textureWidth, m_textureHeight);
        AddElement(button);
    } else if (kind == "cursor") {
        ReadCursor(reader, layer);
    } else if (kind == "text") {
        ReadText(reader);
    }
}

void CPInterface::AddElement(CPPtr<CPWindow> element)
{
    // A duplicate name replaces the map entry, but both elements stay in m_elements. Both are
    // drawn, and FindWindow returns the later one.
    m_windows.Set(element->GetName(), element);
    m_elements.push_back(element);
}

void CPInterface::ReadCursor(CPTextReader& reader, int32_t layer)
{
    std::string line;
    reader.ReadLine(line);
    // The line is "item description", such as "arrow arrow.rdf": f[0] names the item for
    // SetCursorItem, and f[1] is passed to the loader.
    const std::vector<std::string> f = SplitFields(line, " ", true, 2);
    // Every record is counted, including those past the limit. The log line appears only for the
    // 65th.
    if (++m_cursorRecords > kMaxCursorRecords) {
        if (m_cursorRecords == kMaxCursorRecords + 1)
            GetLog().Printf(EPLogLevel::Error, EPLogTag::Interface, "Interface: \"%s\" has more than %zu cursor records; the rest are not built",
                            GetName().c_str(), kMaxCursorRecords);
        return;
    }
    const DescriptionLoader load = g_loader ? g_loader : &LoadCursorDescription;
    // Cursor items draw on layer + 206.
    CPPtr<CPGameObject> item = load(f[1], layer + kCursorLayer);
    if (!item) {
        // Nothing to show: no empty child, no entry, and the interface stays without it.
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Interface, "Interface: cursor \"%s\" of \"%s\" cannot be built", f[0].c_str(), GetName().c_str());
        return;
    }
    // The first item built becomes the current cursor and stays visible. Later ones stay hidden
    // until SetCursorItem picks them.
    if (!m_cursor) {
        m_cursor = item;
        m_cursorName = f[0];
    } else {
        item->SetVisible(false);
    }
    AddChild(item);
    // A repeated item name replaces the map entry, while the earlier node remains a child.
    m_cursorItems.Set(f[0], item);
}

void CPInterface::ReadText(CPTextReader& reader)
{
    // Each text item has its own node and render object, into which the font manager lays out the
    // glyphs.
    CPPtr<CPGameObject> node(new CPGameObject("text"));
    node->SetDrawable(kDrawableMesh, CPPtr<IPMMObject>(new CPRenderObject(node.Get())));
    std::string line;
    reader.ReadLine(line);
    // The line is "name font,x,y,text,wrap". For example, "score arial,10,20,0,300" gives a pen at
    // (10.5, 20.5), the text "0" and a wrap width of 300.
    const std::vector<std::string> item = SplitFields(line, " ", true, 2);
    const std::vector<std::string> f = SplitFields(item[1], ",", true, 5);
    SPTextItem text;
    text.object = node;
    text.fontName = f[0];
    text.x = FieldFloat(f[1]) + 0.5f;
    text.y = FieldFloat(f[2]) + 0.5f;
    text.wrapWidth = FieldFloat(f[4]);
    text.text = f[3];
    m_textItems.Set(item[0], text);
    AddChild(node);
    LayOut(text);
}

void CPInterface::LayOut(const SPTextItem& item)
{
    // Without a font manager, nothing is laid out, though the item and its text are still stored.
    if (CPFontManager* fonts = CPFontManager::GetInstance())
        fonts->LayoutText(item.object, item.x, item.y, item.fontName,
                          fonts->WrapText(item.fontName, item.text, item.wrapWidth));
}

CPPtr<CPGameObject> CPInterface::LoadCursorDescription(const std::string& name, int32_t layer)
{
    CPRenderObjectLoader* loader = CPRenderObjectLoader::GetInstance();
    CPFile description(CPRenderObjectLoader::kMeshFolder + name);
    // The description file is loaded only as an existence check; the render-object loader is
    // handed the name. An empty name, a missing loader or an unreadable file leads to the quad.
    if (loader && !name.empty() && SUCCEEDED(description.Load())) {
        CPPtr<CPGameObject> node;
        // If the loader leaves node null, ReadCursor logs the item and drops it.
        loader->Load(node, name, layer);
        return node;
    }
    GetLog().Printf(EPLogLevel::Error, EPLogTag::Interface, "Interface: no description \"%s\" for a cursor item; a plain quad shows \"%s\"",
                    name.c_str(), QuadCursorTexture(name).c_str());
    return LoadQuadCursor(name, layer);
}

CPPtr<CPGameObject> CPInterface::LoadQuadCursor(const std::string& name, int32_t layer)
{
    const std::string texture = QuadCursorTexture(name);
    CPPtr<CPGameObject> node(new CPGameObject(name));
    CPPtr<CPRenderObject> quad(new CPRenderObject(node.Get()));
    // e = 31.5, so the four corners span (-0.5, -0.5) to (31.5, 31.5), with texture coordinates 0
    // to 1. Indices 0-1-2 and 0-2-3 form the two triangles.
    const float e = kCursorSize - 0.5f;
    quad->SetGeometry({FlatVertex(-0.5f, -0.5f, 0, 0), FlatVertex(e, -0.5f, 1, 0), FlatVertex(e, e, 1, 1),
                       FlatVertex(-0.5f, e, 0, 1)},
                      {0, 1, 2, 0, 2, 3});
    if (CPMaterialManager* materials = CPMaterialManager::GetInstance())
        quad->SetMaterial(materials->GetMaterial(layer, "interface.fx", {texture}));
    node->SetDrawable(kDrawableMesh, quad);
    return node;
}

void CPInterface::SetDescriptionLoader(DescriptionLoader loader)
{
    g_loader = loader;
}

// ---- drawing --------------------------------------------------------------------------------

void CPInterface::UpdateBuffers()
{
    std::vector<SPVertex> vertices;
    std::vector<uint16_t> indices;
    size_t quads = 0;
    for (const CPPtr<CPWindow>& element : m_elements) {
        if (!element->IsVisible())
            continue;
        // Hidden elements are skipped without being counted. The 16384th visible one is logged and
        // stops the walk, since 16383 × 4 = 65532 vertices still fit 16-bit indices.
        if (++quads > kMaxQuads) {
            GetLog().Printf(EPLogLevel::Error, EPLogTag::Interface, "Interface: \"%s\" shows only its first %zu elements", GetName().c_str(), kMaxQuads);
            break;
        }
        // Each element adds four vertices, so the third visible element gets base 8, and its
        // indices 0 to 3 become 8 to 11.
        const uint16_t base = uint16_t(vertices.size());
        const SPVertex* local = element->GetVertices();
        for (int i = 0; i < 4; ++i)
            vertices.push_back(PlaceVertex(*element, local[i]));
        const uint16_t* elementIndices = element->GetIndices();
        for (int i = 0; i < 6; ++i)
            indices.push_back(uint16_t(elementIndices[i] + base));
    }
    // The whole geometry is replaced each time; nothing is patched in place.
    m_renderObject->SetGeometry(std::move(vertices), std::move(indices));
}

void CPInterface::QueueForDrawing()
{
    CPRender* render = CPRender::GetInstance();
    if (!render)
        return;
    // The light is handed over on each call, so it lights only the frames in which this is called.
    if (m_lightOn)
        render->AddLight(m_light);
    // Without a render block, the light is still added, but the node is not queued.
    if (CPPtr<CPRenderBlock> block = render->GetRenderBlock())
        block->AddObjectTree(this);
}

// ---- activation -----------------------------------------------------------------------------

void CPInterface::Activate(int priority)
{
    m_active = true;
    // The last routed position is used when there is no input instance.
    float x = m_cursorX, y = m_cursorY;
    if (CNInput* input = CNInput::GetInstance()) {
        int pixelX = 0, pixelY = 0;
        input->GetCursorPos(pixelX, pixelY);
        const CPScreenSpace space = CPScreenSpace::Current();
        x = space.ToUnitsX(float(pixelX));
        y = space.ToUnitsY(float(pixelY));
    }
    // m_active is set first so this interface's own OnCursorMove places its cursor and hot
    // element. The static call also moves every other live interface and notifies the scripts.
    OnMouseMove(x, y);
    CPGameObject::Activate(priority);
}

void CPInterface::Deactivate()
{
    // The hot element stays hot. OnMouseDown and OnMouseUp do not check m_active, so presses still
    // reach it.
    m_active = false;
    CPGameObject::Deactivate();
}

// ---- mouse routing --------------------------------------------------------------------------

const std::vector<CPInterface*>& CPInterface::GetLiveInterfaces()
{
    return LiveInterfaces();
}

void CPInterface::OnMouseMove(float x, float y)
{
    if (CPScriptManager* scripts = GetScriptManager()) {
        char params[96];
        // For example, (512, 384) sends "0.500000,0.500000".
        std::snprintf(params, sizeof(params), "%f,%f", x / CPScreenSpace::kWidth, y / CPScreenSpace::kHeight);
        scripts->SendCommandToCategory("interface", "mouse_move", params);
    }
    const std::vector<CPInterface*> live = LiveInterfaces();   // a copy: the walk must not see changes
    for (CPInterface* target : live)
        target->OnCursorMove(x, y);
}

void CPInterface::OnMouseDownAll(int button, float x, float y)
{
    // Every live interface gets the press, whether active or not.
    const std::vector<CPInterface*> live = LiveInterfaces();
    for (CPInterface* target : live)
        target->OnMouseDown(button, x, y);
}

void CPInterface::OnMouseUpAll(int button, float x, float y)
{
    const std::vector<CPInterface*> live = LiveInterfaces();
    for (CPInterface* target : live)
        target->OnMouseUp(button, x, y);
}

void CPInterface::OnCursorMove(float x, float y)
{
    // The position is stored even when inactive, so Activate and SetCursorItem can use the latest
    // one.
    m_cursorX = x;
    m_cursorY = y;
    // With no cursor item, the hot element is not tracked either.
    if (!m_active || !m_cursor)
        return;
    m_cursor->SetPosition(Vec3(x, y, 0.0f));
    m_cursor->UpdateMatrices();

    bool changed = false;
    // The old hot element gets OnMouseLeave only once the cursor is off it. Its return value
    // counts as a change.
    if (m_hot && !m_hot->HitTest(x, y)) {
        changed = m_hot->OnMouseLeave(x, y);
        m_hot.Reset();
    }
    // The first hit element in file order wins. An element still under the cursor stays hot and
    // gets OnMouseMove on every move.
    for (const CPPtr<CPWindow>& element : m_elements) {
        if (element->IsEnabled() && element->IsVisible() && element->HitTest(x, y)) {
            m_hot = element;
            if (element->OnMouseMove(x, y))
                changed = true;
            break;
        }
    }
    if (changed)
        UpdateBuffers();
}

void CPInterface::OnMouseDown(int button, float x, float y)
{
    // With no hot element, the press is dropped.
    if (m_hot && m_hot->OnMouseDown(button, x, y))
        UpdateBuffers();
}

void CPInterface::OnMouseUp(int button, float x, float y)
{
    // A release is delivered to the hot element as OnClick.
    if (m_hot && m_hot->OnClick(button, x, y))
        UpdateBuffers();
}

// ---- what the script functions use ----------------------------------------------------------

CPWindow* CPInterface::FindWindow(const std::string& name) const
{
    const CPPtr<CPWindow>* found = m_windows.Find(name);
    return found ? found->Get() : nullptr;
}

const SPTextItem* CPInterface::FindTextItem(const std::string& name) const
{
    return m_textItems.Find(name);
}

void CPInterface::SetWindowVisible(const std::string& name, bool visible)
{
    // No rebuild happens here; scripts call UpdateInterfaceBuffers to show the change.
    if (CPWindow* window = FindWindow(name))
        window->SetVisible(visible);
}

void CPInterface::SetWindowPosition(const std::string& name, float x, float y)
{
    // As with visibility, the mesh keeps the old position until UpdateBuffers.
    if (CPWindow* window = FindWindow(name))
        window->SetPosition(x, y);
}

void CPInterface::GetWindowPosition(const std::string& name, float& x, float& y) const
{
    if (const CPWindow* window = FindWindow(name)) {
        x = window->GetX();
        y = window->GetY();
    }
}

void CPInterface::SetItemText(const std::string& name, const std::string& text)
{
    SPTextItem* item = m_textItems.Find(name);
    if (!item)
        return;
    // The new text is kept even when LayOut finds no font manager.
    item->text = text;
    LayOut(*item);
}

void CPInterface::LockButton(const std::string& name)
{
    CPWindow* window = FindWindow(name);
    if (!window)
        return;
    window->SetEnabled(false);
    if (m_hot == window) {
        // The leave's return value is ignored, and the mesh is not rebuilt here.
        m_hot->OnMouseLeave(0.0f, 0.0f);
        m_hot.Reset();
    }
}

void CPInterface::UnlockButton(const std::string& name)
{
    if (CPWindow* window = FindWindow(name))
        window->SetEnabled(true);
}

void CPInterface::SetCursorItem(const std::string& name)
{
    // The previous item is hidden first so that only one item ever shows.
    if (m_cursor)
        m_cursor->SetVisible(false);
    const CPPtr<CPGameObject>* found = m_cursorItems.Find(name);
    // With an unknown name, m_cursor becomes null. OnCursorMove then returns early, so hot-element
    // tracking stops until a known name is set.
    m_cursor = found ? *found : CPPtr<CPGameObject>();
    m_cursorName = name;
    if (!m_cursor)
        return;
    m_cursor->SetVisible(true);
    m_cursor->SetPosition(Vec3(m_cursorX, m_cursorY, 0.0f));
    m_cursor->UpdateMatrices();
}

// ---- interfaces kept for the scripts ---------------------------------------------------------

void CPInterface::KeepForScripts(CPInterface* made)
{
    ScriptInterfaces().emplace_back(made);
}

void CPInterface::ReleaseScriptInterfaces()
{
    // Clearing drops the kept references to every interface CreateInterface made.
    ScriptInterfaces().clear();
}
