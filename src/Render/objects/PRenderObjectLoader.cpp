/*
 * Loads a named mesh description file and builds a node tree from it, using either static mesh
 * geometry or a sequence of animation geometry files. It then hangs the sprite, light and
 * particle-system nodes the description lists onto that tree. The geometry reader calls
 * ReadElement for each element it reads. ReadElement gives the node its material, shadow and fire
 * materials, flags, script, vertex effects or static mesh, and part animations. Per-load state is
 * reset at the start of each LoadDescription: the fire-texture cache, the part-animation tables,
 * the visit budget and the mesh name. A damaged description falls back once to kFallback.
 */
#include "Render/objects/PRenderObjectLoader.h"

#include "Render/animation/PAnimatedObject.h"
#include "Render/objects/PGeometryReader.h"
#include "Render/PLight.h"
#include "Render/materials/PMaterialManager.h"
#include "Render/objects/PNodeDrawables.h"
#include "Render/particles/PParticleSystem.h"
#include "Render/animation/PPartAnimation.h"
#include "Render/PRender.h"
#include "Render/objects/PRenderObject.h"
#include "Render/objects/PSprite.h"
#include "Render/textures/PTextureEffectFactory.h"
#include "base/PLog.h"
#include "core/PFile.h"
#include "core/PTokenizer.h"
#include "core/PUtilities.h"
#include "platform/PPathResolver.h"
#include "script/PScriptManager.h"

#include <climits>
#include <cstdlib>

namespace {

const char kTextureFolder[] = "Data\\Textures\\";
const char kAnimationFolder[] = "Data\\Animations\\";
const char kCannotLoad[] = "Невозможно загрузить файл - %s";
constexpr int32_t kFireLayer = 20;
const char kFireEffect[] = "holey.fx";
const char kHoleyEffect[] = "holey.fx";
const char kHoleyShadowEffect[] = "holey_shadow.fx";
const char kFireSuffix[] = "_fire.tga";

// The C library's text-to-integer rule (leading blanks, sign, digits; none: 0), held to int.
int ToInt(const std::string& text)
{
    // Clamps to the int range when long is wider than int. For example, "  -12abc" gives -12,
    // "abc" gives 0, and "99999999999" gives INT_MAX.
    const long value = std::strtol(text.c_str(), nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return int(value);
}

// The first name of a fire texture: texturefile1 up to its first "." and "_fire.tga". Names
// with wildcards are not searched for (the search would match other files). The name is
// resolved like any game path (letter case ignored), without listing the folder into a sorted
// table for every element read.
bool FireTextureExists(const std::string& fireTexture)
{
    if (fireTexture.find_first_of("*?") != std::string::npos)
        return false;
    std::string path;
    // Only the result counts; the resolved path is discarded.
    return ResolveExistingPath(kTextureFolder + fireTexture, path);
}

CPPtr<CPMaterial> GetMaterial(int32_t layer, const std::string& effect, const std::vector<std::string>& textures)
{
    CPMaterialManager* materials = CPMaterialManager::GetInstance();
    // A null material when there is no material manager instance.
    return materials ? materials->GetMaterial(layer, effect, textures) : CPPtr<CPMaterial>();
}

} // namespace

// A function-local static shared by every loader. BuildAnimated sets it to each animation entry's
// file, and it keeps the last one after loading ends.
std::string& CPRenderObjectLoader::CurrentAnimationFile()
{
    static std::string file;
    return file;
}

bool CPRenderObjectLoader::OpenGeometry(CPFile& file)
{
    // Load returns 0 on success.
    if (file.Load() == 0)
        return true;
    GetLog().Printf(EPLogLevel::Error, EPLogTag::Meshes, kCannotLoad, file.GetName().c_str());
    return false;
}

void CPRenderObjectLoader::Load(CPPtr<CPGameObject>& node, const std::string& name, int32_t layer)
{
    node = LoadDescription(name, layer, true);
    // Cleared again after the build, because ReadPartAnimations has already copied the tracks it
    // needed into the nodes.
    m_partAnimations.clear();                    // the nodes hold what they play
}

CPPtr<CPGameObject> CPRenderObjectLoader::LoadDescription(const std::string& name, int32_t layer, bool mayFallBack)
{
    const std::string path = std::string(kMeshFolder) + name;
    // The description path is kept for the warnings ReadPartAnimations logs.
    m_description = path;
    m_fireTextures.clear();
    m_partAnimations.clear();
    m_partAnimationVisits = 0;
    CPFile file(path);
    CPRenderDescription description;
    bool damaged = false;
    if (file.LoadText() != 0) {
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Meshes, kCannotLoad, path.c_str());
        damaged = true;
    } else if (!description.Parse(file.GetData(), file.GetLength())) {
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Meshes, "MESHES: [%s] damaged description: %s\n", path.c_str(),
                        description.GetDamage().c_str());
        damaged = true;
    }
    CPPtr<CPGameObject> root;
    if (!damaged) {
        // Only a failed build counts as damage. A missing geometry file returns true with root
        // unset, so the result is empty and there is no fallback.
        damaged = description.IsAnimated() ? !BuildAnimated(description, layer, root)
                                            : !BuildMesh(description, name, layer, root);
    }
    if (damaged) {
        if (!mayFallBack)
            return {};
        // The recursive call passes false, so a damaged fallback description returns an empty node
        // instead of recursing again.
        return LoadDescription(kFallback, layer, false);
    }
    // Animated descriptions get no sprite, light or particle-system nodes.
    if (!description.IsAnimated())
        AttachListNodes(description, layer, root);
    return root;
}

bool CPRenderObjectLoader::BuildMesh(CPRenderDescription& description, const std::string& name, int32_t layer,
                                     CPPtr<CPGameObject>& root)
{
    m_meshName = description.GetHeadValue();
    // Lower-cased, because ReadElement prefixes static mesh names with it: mesh "House" and node
    // "door" give "housedoor".
    ToLowerString(m_meshName);
    CPFile file(std::string(kMeshFolder) + description.GetHeadValue());
    if (!OpenGeometry(file))
        return true;                             // missing, not damaged: an empty result
    const bool p3d = description.IsP3dMesh();
    CPGeometryReader reader(file, description, m_vertexColour,
                            [this, layer](const CPPtr<CPGameObject>& node, CPElementTable& table) {
                                ReadElement(node, table, layer);
                            });
    auto readNode = [&](CPPtr<CPGameObject>& node) {
        return p3d ? reader.ReadP3dNode(node) : reader.ReadMeshNode(node);
    };
    file.ReadInt();                              // not used
    const int32_t roots = file.ReadInt();
    // Each root needs at least 280 bytes. For example, 10 roots with 2000 bytes left need 2800, so
    // the file is rejected. The product is taken in 64 bits to avoid overflow. A count of zero or
    // less passes and yields an empty group.
    if (file.HasFailed() || (roots > 0 && uint64_t(roots) * 280u > file.GetLength() - file.GetPosition())) {
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Meshes, "MESHES: [%s] damaged geometry (root count)\n", file.GetName().c_str());
        return false;
    }
    CPPtr<CPGameObject> built;
    // A single root is used as it is; any other count is wrapped in a group node.
    if (roots == 1) {
        if (!readNode(built))
            return false;
    } else {
        built = new CPGameObject(name);          // a group named as requested
        for (int32_t i = 0; i < roots; ++i) {
            CPPtr<CPGameObject> child;
            if (!readNode(child))
                return false;
            built->AddChild(child);
        }
    }
    // The named matrices after the nodes are skipped, not applied, but damage there still fails
    // the build.
    if (!reader.SkipNamedMatrices())
        return false;
    // World matrices are computed before the tree is returned.
    built->UpdateMatrices();
    root = built;
    return true;
}

bool CPRenderObjectLoader::BuildAnimated(CPRenderDescription& description, int32_t layer, CPPtr<CPGameObject>& root)
{
    // Entries whose file does not open are skipped. The first one that opens builds the root; each
    // later one first skips a name field of kNameBytes, then adds its animation to that root. If
    // none opens, the result is empty without damage.
    for (const SPAnimationEntry& entry : description.GetAnimations()) {
        CurrentAnimationFile() = entry.file;
        CPFile file(std::string(kMeshFolder) + entry.file);
        if (!OpenGeometry(file))
            continue;
        CPGeometryReader reader(file, description, m_vertexColour,
                                [this, layer](const CPPtr<CPGameObject>& node, CPElementTable& table) {
                                    ReadElement(node, table, layer);
                                });
        reader.SetAnimationFile(entry.file);
        file.ReadInt();                          // neither is used
        file.ReadInt();
        if (!root) {
            if (!reader.ReadAnimatedNode(root, entry.name, description.GetScale()))
                return false;
        } else {
            char name[CPGeometryReader::kNameBytes];
            file.Read(name, sizeof(name));
            if (!reader.ReadAnimationNode(root, entry.name, description.GetScale()))
                return false;
        }
        if (root)
            root->UpdateMatrices();
    }
    return true;
}

// ---- sprites, lights and particle systems -------------------------------------------------

CPPtr<CPGameObject> CPRenderObjectLoader::BuildSprite(const SPSpriteLine& line, CPRenderDescription& description,
                                                      int32_t layer)
{
    CPPtr<CPGameObject> node(new CPGameObject(line.name));
    CPPtr<CPSprite> sprite(new CPSprite(line.size));
    sprite->SetOwner(node);
    node->SetDrawable(kDrawableSprite, sprite);
    node->SetShadow(false);
    node->SetPosition(Vec3(line.position[0], line.position[1], line.position[2]));
    // Sprites take their element properties from the description's table under the sprite's name,
    // so they get a material the same way mesh elements do.
    ReadElement(node, description.GetElements(line.name), layer);
    return node;
}

CPPtr<CPGameObject> CPRenderObjectLoader::BuildLight(const SPLightLine& line)
{
    CPPtr<CPGameObject> node(new CPGameObject(line.name));
    CPPtr<CPLight> light(new CPLight);
    light->SetOwner(node.Get());
    node->SetDrawable(kDrawableLight, light);
    node->SetShadow(false);
    D3DLIGHT9& record = light->GetRecord();
    // A point light with one colour for diffuse, specular and ambient, and only the linear
    // attenuation term set.
    record.Type = D3DLIGHT_POINT;
    const D3DCOLORVALUE colour = {line.colour[0], line.colour[1], line.colour[2], 0.0f};
    record.Diffuse = record.Specular = record.Ambient = colour;
    record.Range = line.range;
    record.Attenuation0 = 0.0f;
    record.Attenuation1 = line.attenuation;
    record.Attenuation2 = 0.0f;
    // The bounding box is built from the light's range on all three axes.
    node->SetBoundingObb(CPObb(D3DXVECTOR4(0, 0, 0, 0), D3DXVECTOR4(line.range, line.range, line.range, 0)));
    node->SetPosition(Vec3(line.position[0], line.position[1], line.position[2]));
    return node;
}

void CPRenderObjectLoader::AttachListNodes(CPRenderDescription& description, int32_t layer,
                                           const CPPtr<CPGameObject>& root)
{
    // Without a root every list node is dropped; sprites are still built (their sections
    // reach the material manager) as the description asks.
    bool attached = false;
    auto attach = [&](const CPPtr<CPGameObject>& node, const CPPtr<CPGameObject>& parent) {
        if (node && parent) {
            parent->AddChild(node);
            attached = true;
        }
    };
    // Matches the root itself by name, otherwise searches below it with FindChild.
    auto anyDepth = [&](const std::string& parent) {
        return root ? (parent == root->GetName() ? root : root->FindChild(parent)) : CPPtr<CPGameObject>();
    };
    for (const SPSpriteLine& line : description.GetSprites()) {
        const CPPtr<CPGameObject> node = BuildSprite(line, description, layer);
        // Sprites with no parent name go under the root. Lights always go through the name lookup,
        // so an empty parent is looked up like any other name.
        attach(node, line.parent.empty() ? root : anyDepth(line.parent));
    }
    for (const SPLightLine& line : description.GetLights())
        attach(BuildLight(line), anyDepth(line.parent));
    for (const SPParticleSystemLine& line : description.GetParticleSystems()) {
        const CPPtr<CPGameObject> parent =
            root ? (line.parent == root->GetName() ? root : root->GetChild(line.parent)) : CPPtr<CPGameObject>();
        attach(BuildParticleSystem(line), parent);
    }
    if (attached) {                              // place the new nodes at once
        // Runs only if something was attached; it recomputes the root's matrices so that the new
        // children get their world matrices straight away.
        root->SetBaseMatrix(root->GetBaseMatrix());
        root->UpdateMatrices();
    }
}

// ---- element properties --------------------------------------------------------------------

void CPRenderObjectLoader::ReadElement(CPPtr<CPGameObject> node, CPElementTable& table, int32_t layer)
{
    if (!node)
        return;
    // The first slot is always taken from texturefile1; the others only when their key exists. For
    // example, texturefile2 and texturefile4 without texturefile3 give three textures.
    std::vector<std::string> textures = {table["texturefile1"]};
    for (const char* key : {"texturefile2", "texturefile3", "texturefile4"})
        if (const std::string* texture = table.Find(key))
            textures.push_back(*texture);
    const std::string effect = table["effectfile"];
    // The element's "type" value offsets the layer the material is requested on.
    const CPPtr<CPMaterial> material =
        GetMaterial(CPMaterialManager::OffsetLayer(layer, ToInt(table["type"]), "element \"" + node->GetName() + "\" type"),
                    effect, textures);

    if (node->CastsShadow()) {
        CPPtr<CPMaterial> shadow;
        // Elements drawn with the holey effect get a holey shadow material on the shadow layer.
        // Others get the renderer's shared shadow material, or null when there is no renderer.
        if (effect == kHoleyEffect)
            shadow = GetMaterial(CPRender::kShadowLayer, kHoleyShadowEffect, textures);
        else if (CPRender* render = CPRender::GetInstance())
            shadow = render->GetShadowMaterial();
        node->SetShadowMaterial(shadow);
    }

    // The material goes to the first drawable kind the node has: mesh, then animated object, then
    // sprite.
    if (CPRenderObject* mesh = GetRenderObject(*node))
        mesh->SetMaterial(material);
    else if (CPAnimatedObject* animated = GetAnimatedObject(*node))
        animated->SetSource(material);
    else if (CPSprite* sprite = GetSprite(*node))
        sprite->SetMaterial(material);

    // Each of these flags changes the node only when its key is present, so absent keys leave the
    // node's values as they are.
    if (const std::string* value = table.Find("visible"))
        node->SetVisible(ToInt(*value) != 0);
    if (const std::string* value = table.Find("shadow"))
        node->SetShadow(ToInt(*value) != 0);
    if (const std::string* value = table.Find("param"))
        node->SetParam(*value);
    if (const std::string* value = table.Find("collision"))
        node->SetCollision(ToInt(*value) != 0);
    if (const std::string* value = table.Find("flametype"))
        node->SetFlameType(ToInt(*value));

    const std::string& first = textures.front();
    // For example, "rock.tga" gives "rock_fire.tga". A name without a dot keeps its whole text, so
    // "rock" also gives "rock_fire.tga".
    const std::string fireTexture = first.substr(0, first.find('.')) + kFireSuffix;
    auto known = m_fireTextures.find(fireTexture);
    // Results are cached for each description, misses included, so each fire name is looked up
    // once per load.
    if (known == m_fireTextures.end())
        known = m_fireTextures.emplace(fireTexture, FireTextureExists(fireTexture)).first;
    if (known->second)
        node->SetFireMaterial(GetMaterial(kFireLayer, kFireEffect, {fireTexture}));

    if (const std::string* value = table.Find("script")) {
        CPScriptManager* scripts = CPScriptManager::GetInstance();
        // With the key present but no script manager instance, the node's owner is set to null.
        node->SetOwner(scripts ? scripts->GetScript(*value) : CPPtr<CPLuaScript>());
    }

    if (const std::string* value = table.Find("vertexeffect")) {
        // For example, "wave 1,2;scroll" gives kind "wave" with parameters "1" and "2", then kind
        // "scroll" with none. Text after a second space in an entry is ignored.
        for (const std::string& entry : CPTokenizer::Split(*value, ";")) {
            const std::vector<std::string> parts = CPTokenizer::Split(entry, " ");
            const std::string kindName = parts.empty() ? std::string() : parts[0];
            const std::vector<std::string> parameters = parts.size() > 1 ? CPTokenizer::Split(parts[1], ",") : std::vector<std::string>();
            std::unique_ptr<CPTextureEffect> textureEffect = CPTextureEffectFactory(kindName, parameters);
            if (!textureEffect)
                continue;                        // refused entries are skipped
            // Meshes and animated objects keep the effect and their node becomes non-static. For
            // any other drawable the effect is discarded at the end of the iteration.
            if (CPRenderObject* mesh = GetRenderObject(*node)) {
                mesh->AddVertexEffect(std::move(textureEffect));
                node->SetStatic(false);
            } else if (CPAnimatedObject* animated = GetAnimatedObject(*node)) {
                animated->AddTextureEffect(std::move(textureEffect));
                node->SetStatic(false);
            }
        }
    } else if (CPRenderObject* mesh = GetRenderObject(*node)) {
        if (mesh->GetDrawMode() == CPDrawable::kDrawBatched)
            mesh->MakeStatic(m_meshName + node->GetName());
    } else if (CPAnimatedObject* animated = GetAnimatedObject(*node)) {
        if (animated->GetDrawMode() == CPDrawable::kDrawBatched)
            animated->SetDrawMode(CPDrawable::kDrawAnimated);
    }

    if (const std::string* value = table.Find("animation"))
        ReadPartAnimations(*node, *value);
}

// Each "name,file" entry: the file's tracks go to the nodes of the subtree named like their
// parts, in pre-order, each node a track of its own that shares the file's keys. An entry visits
// every node of the subtree; past the description's visits nothing more is given.
void CPRenderObjectLoader::ReadPartAnimations(CPGameObject& node, const std::string& value)
{
    // m_partAnimationVisits never goes past the maximum, because it is raised only when the new
    // visits fit. The subtraction below therefore cannot wrap.
    if (m_partAnimationVisits == kMaxPartAnimationVisits)
        return;                                  // spent, and said so
    const std::vector<std::string> entries = CPTokenizer::Split(value, ";");
    std::vector<CPPtr<CPGameObject>> subtree;
    node.CollectObjects(subtree);
    // Visits cost the entry count times the subtree size: 3 entries on a 50-node subtree cost 150.
    // When they do not fit, the budget is spent at once, so the warning is logged once and every
    // later call returns at the top.
    if (entries.size() * subtree.size() > kMaxPartAnimationVisits - m_partAnimationVisits) {
        m_partAnimationVisits = kMaxPartAnimationVisits;
        GetLog().Printf(EPLogLevel::Warning, EPLogTag::Meshes,
                        "MESHES: [%s] part animations would visit more than %zu nodes: from node \"%s\" on none is given\n",
                        m_description.c_str(), kMaxPartAnimationVisits, node.GetName().c_str());
        return;
    }
    m_partAnimationVisits += entries.size() * subtree.size();
    for (const std::string& entry : entries) {
        const std::vector<std::string> fields = CPTokenizer::Split(entry, ",");
        const std::string name = fields.empty() ? std::string() : fields[0];
        // An entry without a file field asks for the empty name. That table loads nothing, so no
        // node below it gets a track.
        const CPPartAnimationTable& tracks = PartAnimations(fields.size() > 1 ? fields[1] : std::string());
        for (const CPPtr<CPGameObject>& object : subtree) {
            const CPPtr<CPPartAnimation>* found = tracks.Find(object->GetName());
            if (!found)
                continue;
            // Each node gets its own track, copied from the table's and aimed at that node.
            CPPtr<CPPartAnimation> track(new CPPartAnimation);
            track->CopyFrom(*found);
            track->SetTarget(object.Get());
            object->AddAnimation(name, track);
        }
    }
}

const CPPartAnimationTable& CPRenderObjectLoader::PartAnimations(const std::string& fileName)
{
    std::unique_ptr<CPPartAnimationTable>& table = m_partAnimations[fileName];
    if (!table) {
        // The table is stored before loading, so a missing or damaged file is cached as an empty
        // table and is not read again during this load.
        table.reset(new CPPartAnimationTable(100));
        LoadAnimation(fileName, *table);
    }
    return *table;
}

// ---- particle-system nodes -----------------------------------------------------------------

namespace {

CPPtr<CPGameObject> NewParticleSystemNode(const std::string& name, const std::vector<std::string>& names,
                                          float timeStep)
{
    CPPtr<CPGameObject> node(new CPGameObject(name));
    CPPtr<CPParticleSystem> system(new CPParticleSystem(node.Get(), names));
    system->SetTimeStep(timeStep);               // logs "DTime - ..."; a step of 0 or less emits nothing
    node->SetDrawable(kDrawableParticles, system);
    node->SetShadow(false);
    // A fixed small bounding box, because the node has no size of its own.
    node->SetBoundingObb(CPObb(D3DXVECTOR4(0, 0, 0, 0), D3DXVECTOR4(0.5f, 0.5f, 0.5f, 0)));
    return node;
}

} // namespace

void CPRenderObjectLoader::CreateParticleSystem(CPPtr<CPGameObject>& node, const std::vector<std::string>& names,
                                                float timeStep)
{
    // Always named "psystem" and left at its default position, unlike BuildParticleSystem.
    node = NewParticleSystemNode("psystem", names, timeStep);
}

CPPtr<CPGameObject> CPRenderObjectLoader::BuildParticleSystem(const SPParticleSystemLine& line)
{
    CPPtr<CPGameObject> node = NewParticleSystemNode(line.name, line.systems, line.timeStep);
    node->SetPosition(Vec3(line.position[0], line.position[1], line.position[2]));
    return node;
}

// ---- part-animation files ------------------------------------------------------------------

namespace {

// 52 bytes per key. These sizes only serve the bound checks, which reject counts the remaining
// bytes cannot hold.
constexpr uint32_t kPartKeyBytes = 4 + 12 * 4;   // duration, 12 matrix elements
constexpr uint32_t kMinPartBytes = 4 + 4;        // empty name, no keys

struct SPPartTrack {
    std::string                 name;
    // Shared, so the table's animation and every copy made in ReadPartAnimations use the same key
    // data.
    std::shared_ptr<SPPartKeys> keys = std::make_shared<SPPartKeys>();
};

// The whole file, or false at the first damage.
bool ReadPartTracks(CPFile& file, std::vector<SPPartTrack>& tracks)
{
    auto remaining = [&file] { return uint64_t(file.GetLength() - file.GetPosition()); };
    const int32_t parts = file.ReadInt();
    // A part count of zero or less reads nothing and succeeds.
    if (file.HasFailed() || (parts > 0 && uint64_t(parts) * kMinPartBytes > remaining()))
        return false;
    for (int32_t part = 0; part < parts; ++part) {
        SPPartTrack track;
        track.name = file.ReadString();
        ToLowerString(track.name);
        const int32_t keys = file.ReadInt();
        if (file.HasFailed() || (keys > 0 && uint64_t(keys) * kPartKeyBytes > remaining()))
            return false;
        for (int32_t key = 0; key < keys; ++key) {
            track.keys->durations.push_back(file.ReadFloat());
            D3DXMATRIX m;
            // The file stores twelve floats column by column. The first four fill _11, _21, _31
            // and _41, so each column's last float lands in the translation row.
            float* columns[3][4] = {{&m._11, &m._21, &m._31, &m._41},
                                    {&m._12, &m._22, &m._32, &m._42},
                                    {&m._13, &m._23, &m._33, &m._43}};
            for (auto& column : columns)
                for (float* element : column)
                    *element = file.ReadFloat();
            // The fourth column is forced to 0, 0, 0, 1, so each key is an affine matrix.
            m._14 = m._24 = m._34 = 0.0f;
            m._44 = 1.0f;
            track.keys->keys.push_back(m);
        }
        // Reads inside the key loop are not checked one by one; a single failure check after the
        // loop drops the part and the whole file.
        if (file.HasFailed())
            return false;
        tracks.push_back(std::move(track));
    }
    return true;
}

} // namespace

void CPRenderObjectLoader::LoadAnimation(const std::string& fileName, CPPartAnimationTable& table)
{
    CPFile file(kAnimationFolder + fileName);
    // An empty name or a file that cannot be loaded adds nothing and logs nothing here.
    if (fileName.empty() || file.Load() != 0)
        return;                                  // nothing to add, as for any missing file
    std::vector<SPPartTrack> tracks;
    // Tracks reach the table only after the whole file has been read, so a damaged file leaves the
    // table empty rather than partly filled.
    if (!ReadPartTracks(file, tracks)) {
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Meshes, "MESHES: [%s] damaged part animation at byte %u\n", file.GetName().c_str(),
                        file.GetPosition());
        return;
    }
    for (const SPPartTrack& track : tracks) {
        CPPtr<CPPartAnimation> animation(new CPPartAnimation);
        animation->SetKeys(track.keys);
        table.Set(track.name, animation);
    }
}

