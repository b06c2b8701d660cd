/*
 * Reads one level file into an SPLevelContents in two passes over the loaded bytes. ReadSun takes
 * the header and the first light. ReadRecords then walks the named records and sends each, by its
 * base name, to the car's start, a checkpoint, an enemy source or a level object. Models come
 * through Model, which caches them by file name in m_models for one Read, and each record gets its
 * own copy from CopyModel. Model and TakeRoom share running counts and the m_full and
 * m_modelsSpent flags, so once a bound is passed no later record builds anything. Open must
 * succeed before Read.
 */
#include "world/level/PLevelLoader.h"

#include "Render/objects/PRenderObject.h"
#include "Render/objects/PRenderObjectLoader.h"
#include "base/PLog.h"
#include "base/PStringUtils.h"
#include "core/PRandom.h"
#include "physics/PPhysicData.h"
#include "scene/PAnimationRequest.h"
#include "scene/PLevelShadow.h"

#include <cctype>
#include <utility>

namespace {

constexpr float       kSunRange = 10000.0f;
// Colour int (4 bytes) plus twelve matrix floats (48 bytes) make the 52 bytes of the first light
// record.
constexpr int         kFirstLightBytes = 52;
// Every light after the first is skipped unread, 28 bytes each.
constexpr int         kFurtherLightBytes = 28;
// Each record's floats after its name; only the first seven are used, position in 0 to 2 and a
// quaternion in 3 to 6.
constexpr int         kRecordFloats = 10;
constexpr const char* kCannotOpen = "Невозможно открыть файл - %s.";

// A node is moving only when it has physics data whose description gives a positive mass; an empty
// pointer or a node without data counts as static.
bool IsMoving(const CPPtr<CPGameObject>& node)
{
    const CPPhysicData* data = node ? CPPhysicData::For(node.Get()) : nullptr;
    return data && data->GetDesc().mass > 0.0f;
}

float Unit() { return float(Rand()) / float(kRandMax); }

// Diffuse and specular share the colour, ambient stays zero.
D3DLIGHT9 SunLight(float r, float g, float b, const Vec3& direction)
{
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = D3DCOLORVALUE{r, g, b, 1.0f};
    light.Specular = light.Diffuse;
    light.Ambient = D3DCOLORVALUE{0.0f, 0.0f, 0.0f, 0.0f};
    light.Range = kSunRange;
    light.Direction = D3DVECTOR{direction.x, direction.y, direction.z};
    return light;
}

// The default start of a level without a "player" record.
Vec3 DefaultStart(const std::string& name)
{
    // The height is fixed whatever the level; for example "level4" starts at (-100, -100) and any
    // unlisted name at (100, 100).
    const float z = SPLevelContents::kCarStartHeight;
    if (name == "level2" || name == "level4" || name == "level6")
        return Vec3(-100.0f, -100.0f, z);
    if (name == "level7" || name == "level8" || name == "level9")
        return Vec3(100.0f, -100.0f, z);
    return Vec3(100.0f, 100.0f, z);
}

// The nodes of a tree and the vertices its meshes keep, which a copy of it holds again.
void MeasureTree(const CPGameObject& node, size_t& nodes, size_t& vertices)
{
    // Adds to the caller's running totals rather than starting from zero, so TakeRoom can pass in
    // what the records hold so far; only mesh drawables that are CPRenderObjects add vertices,
    // every node adds one node.
    ++nodes;
    if (node.GetDrawableKind() == kDrawableMesh)
        if (const auto* mesh = dynamic_cast<const CPRenderObject*>(node.GetDrawable().Get()))
            vertices += mesh->GetSourceVertices().size();
    for (const CPPtr<CPGameObject>& child : node.GetChildren())
        MeasureTree(*child, nodes, vertices);
}

// Bytes left to read.
uint32_t Left(const CPFile& file)
{
    // Returns 0 instead of wrapping round when the position is already past the length.
    return file.GetLength() > file.GetPosition() ? file.GetLength() - file.GetPosition() : 0;
}

// What a copy of a model leaves behind, node by node (the copy has the model's shape): the own
// boxes that culling needs, the collision flag that picks need and the parameter text.
void CopyWhatCopiesLeave(const CPGameObject& model, CPGameObject& copy)
{
    copy.SetBoundingObb(model.GetBoundingObb());
    copy.SetCollision(model.HasCollision());
    copy.SetParam(model.GetParam());
    const auto& from = model.GetChildren();
    const auto& to = copy.GetChildren();
    // Children are paired by index, up to the shorter list.
    for (size_t i = 0; i < from.size() && i < to.size(); ++i)
        CopyWhatCopiesLeave(*from[i], *to[i]);
}

}   // namespace

// m_file is built from m_path, which works only because m_path is declared before m_file; the
// length cap is set before anything is loaded.
CPLevelLoader::CPLevelLoader(const std::string& name)
    : m_name(name), m_path("Data\\Levels\\" + name + ".lvl"), m_file(m_path)
{
    m_file.SetMaxLength(kMaxFileBytes);
}

bool CPLevelLoader::Open()
{
    // Load reports success with 0; any other value is logged with the path, and the second line
    // adds the line end the first format lacks.
    if (m_file.Load() == 0)
        return true;
    GetLog().Printf(EPLogLevel::Error, EPLogTag::Level, kCannotOpen, m_path.c_str());
    GetLog().Printf(EPLogLevel::Error, EPLogTag::Level, "\n");
    return false;
}

void CPLevelLoader::Read(SPLevelContents& contents)
{
    // The records are read only when the header and sun were; whatever either pass put into
    // contents before failing stays there.
    if (!ReadSun(contents) || !ReadRecords(contents))
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Level,
                        "LEVEL: %s ends early (at byte %u); the level holds what came before\n",
                        m_path.c_str(), m_file.GetPosition());
    // The model cache lives for one Read only; contents keep the copies made from it.
    m_models.clear();
}

std::string CPLevelLoader::BaseName(const std::string& name)
{
    // Only trailing digits go: "tree12" gives "tree", "chk1a2" gives "chk1a", and "123" gives an
    // empty name.
    size_t end = name.size();
    while (end > 0 && std::isdigit(static_cast<unsigned char>(name[end - 1])))
        --end;
    return name.substr(0, end);
}

std::string CPLevelLoader::CheckpointNumberText(const std::string& baseName)
{
    std::string text;
    // Starts past a three-letter prefix and stops at the first character that is neither digit nor
    // '-': "chk07_a" gives "07"; a name of three characters or fewer gives an empty text.
    for (size_t i = 3; i < baseName.size(); ++i) {
        const char c = baseName[i];
        if (!std::isdigit(static_cast<unsigned char>(c)) && c != '-')
            break;
        text += c;
    }
    return text;
}

CPPtr<CPGameObject> CPLevelLoader::LoadModel(const std::string& name, int layer)
{
    CPPtr<CPGameObject> node;
    if (CPRenderObjectLoader* loader = CPRenderObjectLoader::GetInstance())
        loader->Load(node, name, layer);
    return node;
}

CPPtr<CPGameObject> CPLevelLoader::CopyModel(const CPPtr<CPGameObject>& model)
{
    // The model must not be empty, since it is dereferenced; the copy takes the model's name.
    CPPtr<CPGameObject> copy = new CPGameObject(model->GetName());
    copy->CopyFrom(model);
    CopyWhatCopiesLeave(*model, *copy);
    return copy;
}

// The header, then the sun: its colour and direction from the first light record (the default
// sun without one), the shadow it casts onto the ground.
bool CPLevelLoader::ReadSun(SPLevelContents& contents)
{
    m_file.ReadFloat();                         // two reserved floats
    m_file.ReadFloat();
    // The file's two values are doubled into the grid's width and depth.
    const float width = 2.0f * m_file.ReadFloat();
    const float depth = 2.0f * m_file.ReadFloat();
    const int32_t lights = m_file.ReadInt();
    // One check covers all five reads; on failure the grid stays unsized.
    if (m_file.HasFailed())
        return false;
    contents.grid.SetExtent(width, depth);
    contents.sized = true;

    Vec3 direction = Vec3(0.3f, 0.4f, -1.0f);
    direction = direction.normalize();
    float r = 0.75f, g = 0.75f, b = 0.75f;
    if (lights > 0) {
        // The whole first light must fit before any of it is read.
        if (Left(m_file) < uint32_t(kFirstLightBytes))
            return false;
        const uint32_t colour = uint32_t(m_file.ReadInt());
        // Colour bytes as 0x00RRGGBB: 0x00FF8000 gives r = 255/256, about 0.996, g = 128/256 =
        // 0.5, b = 0.
        r = float((colour >> 16) & 0xFF) / 256.0f;
        g = float((colour >> 8) & 0xFF) / 256.0f;
        b = float(colour & 0xFF) / 256.0f;
        float m[12];                            // three columns, each from row 0 to row 3
        for (float& v : m)
            v = m_file.ReadFloat();
        // p0 = (0, 0, 0, 1) and p1 = (0, 0, -1, 1) through the matrix: (p0.x - p1.x, p1.y -
        // p0.y, p1.z - p0.z) is (m20, -m21, -m22).
        direction = Vec3(m[2], -m[6], -m[10]);
        // Computed in 64 bits so that a large count times 28 cannot wrap; three lights skip 56
        // bytes, and more than is left fails before reading.
        const uint64_t skip = uint64_t(lights - 1) * kFurtherLightBytes;
        if (skip > Left(m_file))
            return false;
        char chunk[kFurtherLightBytes];
        for (int32_t i = 1; i < lights; ++i)
            m_file.Read(chunk, kFurtherLightBytes);
    }
    contents.sun = SunLight(r, g, b, direction);
    // A w of 0 makes D3DXMatrixShadow treat the light as directional; the plane (0, 0, -1, 0) is z
    // = 0.
    const D3DXVECTOR4 light(direction.x, direction.y, direction.z, 0.0f);
    const D3DXPLANE ground(0.0f, 0.0f, -1.0f, 0.0f);
    D3DXMatrixShadow(&contents.shadowMatrix, &light, &ground);
    // The matrix also goes straight into the scene's global as it is read.
    g_levelShadowMatrix = contents.shadowMatrix;
    return true;
}

bool CPLevelLoader::ReadRecords(SPLevelContents& contents)
{
    const int32_t count = m_file.ReadInt();
    // The defaults are set before the count is checked, so even a file that fails here leaves the
    // name's default start.
    contents.carStart = DefaultStart(m_name);
    contents.carStartRotation = D3DXQUATERNION(0.0f, 0.0f, 0.0f, 1.0f);
    if (m_file.HasFailed())
        return false;
    for (int32_t i = 0; i < count; ++i) {
        // A name's length and the record's floats must lie inside the file.
        if (Left(m_file) < 4)
            return false;
        const std::string name = m_file.ReadString();
        float values[kRecordFloats];
        for (float& v : values)
            v = m_file.ReadFloat();
        // One check covers the name and all ten floats.
        if (m_file.HasFailed())
            return false;
        const std::string base = BaseName(name);
        if (base == "player") {
            // The record's z is ignored, and its quaternion is used as read, unlike checkpoints
            // and objects, which are conjugated.
            contents.carStart = Vec3(values[0], values[1], SPLevelContents::kCarStartHeight);
            contents.carStartRotation = D3DXQUATERNION(values[3], values[4], values[5], values[6]);
        } else if (base.compare(0, 3, "chk") == 0) {
            AddCheckpoint(base, values, contents);
        } else if (base.compare(0, 3, "src") == 0) {
            // The key starts at the fifth character: "src_a7" has base "src_a" and key "a"; a base
            // of four characters or fewer gives an empty key.
            contents.sources.emplace_back(base.size() > 4 ? base.substr(4) : std::string(),
                                          Vec3(values[0], values[1], values[2]));
        } else {
            AddLevelObject(base, values, contents);
        }
    }
    return true;
}

// One checkpoint from a record: its number from the base name, the model "checkpoint.rdf"
// (nothing without it), hidden, at the record's position with the file's quaternion conjugated.
void CPLevelLoader::AddCheckpoint(const std::string& baseName, const float* values, SPLevelContents& contents)
{
    SPLevelCheckpoint checkpoint;
    checkpoint.numberText = CheckpointNumberText(baseName);
    int32_t number = 0;
    // A number outside the int range refuses the whole checkpoint, logged.
    if (ReadInt32(checkpoint.numberText, number).clamped) {
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Level,
                        "LEVEL: checkpoint \"%s\": its number %s lies beyond the int range; refused\n",
                        baseName.c_str(), checkpoint.numberText.c_str());
        return;
    }
    checkpoint.number = number;                  // no number (or a lone "-"): 0
    // Once full, the checkpoint is dropped entirely rather than kept without an object.
    if (m_full)
        return;
    // Every checkpoint reads the same file, so it is read once, but TakeRoom counts each copy.
    const CPPtr<CPGameObject> model = Model("checkpoint.rdf", baseName);
    if (!model || !TakeRoom(*model, baseName))
        return;
    checkpoint.object = CopyModel(model);
    checkpoint.object->SetVisible(false);
    checkpoint.object->SetPosition(Vec3(values[0], values[1], values[2]));
    // The vector part is negated, conjugating the file's quaternion.
    checkpoint.object->SetRotation(D3DXQUATERNION(-values[3], -values[4], -values[5], values[6]));
    checkpoint.object->UpdateMatrices();
    contents.checkpoints.push_back(std::move(checkpoint));
}

void CPLevelLoader::AddLevelObject(const std::string& baseName, const float* values, SPLevelContents& contents)
{
    if (m_full)
        return;
    const CPPtr<CPGameObject> model = Model(baseName + ".rdf", baseName);
    if (!model || !TakeRoom(*model, baseName))
        return;
    CPPtr<CPGameObject> object = CopyModel(model);
    object->SetPosition(Vec3(values[0], values[1], values[2]));
    object->SetRotation(D3DXQUATERNION(-values[3], -values[4], -values[5], values[6]));
    object->UpdateMatrices();
    // Animated objects loop "idle" at a speed from 0.8 to 1.2 and a random start offset; Unit 0.5
    // gives speed 1.0.
    if (object->GetDrawableKind() == kDrawableAnimated) {
        // Level objects idle out of step with each other.
        SPAnimationRequest request;
        request.name = "idle";
        request.speed = 0.8f + 0.4f * Unit();
        request.cycleLimit = 0;
        request.startOffset = Unit();
        object->SetAnimation(request, true);
    }
    // Mass is checked on the copy: mass above zero sends it to be parked, otherwise it joins the
    // static objects.
    if (IsMoving(object))
        contents.moving.push_back(object);
    else
        contents.staticObjects.push_back(object);
}

CPPtr<CPGameObject> CPLevelLoader::Model(const std::string& file, const std::string& record)
{
    // An empty result is cached too, so a missing file is tried once per Read.
    const auto found = m_models.find(file);
    if (found != m_models.end())
        return found->second;
    // The bound counts distinct file names tried, including those that gave no model.
    if (m_models.size() < kMaxModelFiles)
        return m_models.emplace(file, LoadModel(file, kModelLayer)).first->second;
    if (!m_modelsSpent)
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Level,
                        "LEVEL: %s: \"%s\" would read a model file past the %zu a level reads; the records of models "
                        "not read yet are left out\n",
                        m_path.c_str(), record.c_str(), kMaxModelFiles);
    m_modelsSpent = true;
    return {};
}

bool CPLevelLoader::TakeRoom(const CPGameObject& model, const std::string& record)
{
    // Works on copies of the counters, so a refused model leaves the totals as they were: at 1,000
    // nodes, a 30-node model reaches 1,030, over 1,024, and sets m_full.
    size_t nodes = m_objectNodes, vertices = m_objectVertices;
    MeasureTree(model, nodes, vertices);
    if (!m_full && nodes <= kMaxObjectNodes && vertices <= kMaxObjectVertices) {
        m_objectNodes = nodes;
        m_objectVertices = vertices;
        return true;
    }
    if (!m_full)
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Level,
                        "LEVEL: %s: with \"%s\" its objects would hold more than %zu nodes or %zu vertices; it and "
                        "the later records' objects are left out\n",
                        m_path.c_str(), record.c_str(), kMaxObjectNodes, kMaxObjectVertices);
    m_full = true;
    return false;
}
