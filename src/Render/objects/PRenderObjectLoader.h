// PRenderObjectLoader.h - turns render-object descriptions (".rdf" in "Data\Meshes") into
// trees of scene nodes: the geometry file's node tree, each node given the rendering
// properties of its section (ReadElement), with the description's sprites and point lights
// hung under named nodes.
//
// Each Load builds new nodes; nothing of a tree is cached (meshes, materials and textures are
// shared through their own managers). A description that cannot be read, or whose description
// or geometry is damaged, is replaced by "wrong.rdf" once (logged); when that fails too the
// result is empty. A description whose geometry file is missing yields an empty result.
//
// One loader exists for the whole run (the shell makes it at start-up); it is not
// memory-managed. docs/models.md describes the files for content authors.
#pragma once
#include "Render/animation/PPartAnimation.h"
#include "Render/objects/PRenderDescription.h"
#include "core/PHashMap.h"
#include "core/PPtr.h"
#include "core/PSingleton.h"
#include "platform/d3d/PD3D9Types.h"
#include "scene/PGameObject.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class CPFile;

// Part animations by lower-case part name (LoadAnimation).
using CPPartAnimationTable = CPHashMap<CPPtr<CPPartAnimation>>;

class CPRenderObjectLoader : public CPSingleton<CPRenderObjectLoader> {
public:
    static constexpr const char* kFallback = "wrong.rdf";
    static constexpr const char* kMeshFolder = "Data\\Meshes\\";   // of descriptions and geometry
    // The nodes one description's part animations may visit: each entry of a node's "animation"
    // key visits every node of the node's subtree, and the subtrees of nested nodes overlap. The
    // shipped turret makes 3; past the bound no more part animations are given (logged once).
    static constexpr size_t kMaxPartAnimationVisits = 65536;

    CPRenderObjectLoader() = default;            // vertex colour opaque white, no mesh name
    virtual ~CPRenderObjectLoader() = default;

    // Reads the description name (with its extension) from "Data\Meshes" and builds its tree for
    // the render layer (each node's material layer is this plus its "type"). node: the root, or
    // empty when no geometry could be built.
    void Load(CPPtr<CPGameObject>& node, const std::string& name, int32_t layer);

    // Applies one section's element table to a node (material, shadow and fire materials, flags,
    // receiver script, vertex effects, static mesh or animated mesh, part animations of the
    // node's subtree). Keys the table lacks among "effectfile", "texturefile1" and "type" are
    // added empty.
    void ReadElement(CPPtr<CPGameObject> node, CPElementTable& table, int32_t layer);

    // A new node of kind 4 named "psystem" holding a new particle system of those emitter names
    // (Data\particlesystems.dat) with that time step, owned by the node: no shadow, a box of
    // half size 0.5 at its centre, not attached, not activated, at the origin. Activating the
    // node starts the system.
    static void CreateParticleSystem(CPPtr<CPGameObject>& node, const std::vector<std::string>& names,
                                     float timeStep);

    // Reads the part-animation file "Data\Animations\<fileName>" and files one new track per
    // part in table under the part's lower-cased name (replacing an entry of that name). The
    // file (little-endian): i32 part count (0 or less: no parts), then per part a string (i32
    // length, the bytes), i32 key count (0 or less: an empty track) and per key f32 seconds to
    // the next key and 12 f32: the key matrix's first three columns, column by column, rows 1
    // to 4 (the fourth column is 0, 0, 0, 1). A missing file adds nothing; a damaged one
    // (counts the file cannot hold, cut short) adds nothing and is logged once.
    static void LoadAnimation(const std::string& fileName, CPPartAnimationTable& table);

    // The diffuse colour every vertex read from a geometry file gets (the level sets its own).
    void     SetVertexColour(D3DCOLOR colour) { m_vertexColour = colour; }
    D3DCOLOR GetVertexColour() const { return m_vertexColour; }
    // The lower-cased mesh file name of the description read last; static meshes are named
    // with it in front of the node's name.
    const std::string& GetMeshName() const { return m_meshName; }
    // The animation file of the "anim" entry read last (an animation key is the node's name,
    // "&" and this).
    static const std::string& GetCurrentAnimationFile() { return CurrentAnimationFile(); }

private:
    CPPtr<CPGameObject> LoadDescription(const std::string& name, int32_t layer, bool mayFallBack);
    // false when the geometry is damaged; root stays empty when it is only missing.
    bool BuildMesh(CPRenderDescription& description, const std::string& name, int32_t layer,
                   CPPtr<CPGameObject>& root);
    bool BuildAnimated(CPRenderDescription& description, int32_t layer, CPPtr<CPGameObject>& root);
    void AttachListNodes(CPRenderDescription& description, int32_t layer, const CPPtr<CPGameObject>& root);
    CPPtr<CPGameObject> BuildSprite(const SPSpriteLine& line, CPRenderDescription& description, int32_t layer);
    static CPPtr<CPGameObject> BuildLight(const SPLightLine& line);
    // A "psystem" line's node (CreateParticleSystem's node under the line's name), placed at
    // the line's position; the description's scale and sections do not apply.
    virtual CPPtr<CPGameObject> BuildParticleSystem(const SPParticleSystemLine& line);
    static bool OpenGeometry(CPFile& file);      // logs a file that cannot be loaded
    static std::string& CurrentAnimationFile();
    void ReadPartAnimations(CPGameObject& node, const std::string& value);
    // The tracks of a part-animation file, read once while one description is read.
    const CPPartAnimationTable& PartAnimations(const std::string& fileName);

    D3DCOLOR    m_vertexColour = 0xFFFFFFFF;
    std::string m_meshName;
    // Whether each fire texture name asked for while one description is read exists (its
    // elements often share a texture); emptied when the next description is read.
    std::unordered_map<std::string, bool> m_fireTextures;
    // The part-animation files read while one description is read, by name: each file is read
    // once however many nodes name it; emptied when the description is built.
    std::unordered_map<std::string, std::unique_ptr<CPPartAnimationTable>> m_partAnimations;
    size_t      m_partAnimationVisits = 0;       // by the description being read
    std::string m_description;                   // its path, for the log
};
