// PGeometryReader.h - turns the node records of a geometry file into a tree of scene nodes.
//
// Two static layouts (little-endian; a name is a 260-byte field cut at its first zero byte and
// lower-cased):
//   p3d   u32 -, name, position (3 f32), file quaternion (4 f32; the node's orientation is its
//         conjugate), physics block (box record), i32 V, V vertices (48 bytes), i32 I, I u16
//         indices, i32 N, N collision records (box records), i32 M, M child records;
//   plain u32 -, name, i32 V, vertices, i32 I, indices, i32 N, N boxes of 96 bytes (centre
//         4 f32, half sizes 4 f32, 64 bytes not used), i32 M, M child records.
// and the animated layout of the files of an "anim" description:
//   anim  name, 28 bytes not used, physics block (box record), bounding block (box record),
//         a vertex-animation block (PAnimation.h), i32 N, N collision records, i32 M, M child
//         records.
// A box record is 52 bytes: i32 kind (0 box, 1 cylinder, others skipped), f32 size 1 (x),
// size 2 (height, z), size 3 (y), base centre x, y, z (a box's centre lies size 2 / 2 above
// it), quaternion x, y, z, w, diameter, mass value (the mass is value x 0.01).
// docs/models.md gives the layouts, and the orientation rules, for content authors.
//
// Each node of a p3d file gets its SPPhysicsDesc: the physics block's sizes and mass as its
// inertia box and mass, and one shape per box or cylinder record. A box record's quaternion is
// kept as stored; a cylinder record's is conjugated (so in memory every shape holds the
// conjugate of its orientation, SPPhysicsDesc.h). Box records also give the node's collision
// boxes. Nodes of plain files get boxes as stored and no physics.
//
// Animated nodes (kind 1, a CPAnimatedObject) take every length of their record times the
// description's scale (box masses stay, cylinder mass values scale too); their animation is the
// library's under the key node name + "&" + animation file, filed under the entry's name. The
// node's box is the bounding block when its mass value is above 0, else the animation's box.
// Further files of the same description add their animations to the tree built from the first
// (ReadAnimationNode): children are found by their lower-cased names, and a record whose node
// the tree lacks is read past, so the file stays aligned.
//
// After a node's children, the element table of its name is applied (the element function).
//
// Bounded: every count is checked against the bytes left before anything is sized from it,
// indices must address the node's vertices, and trees deeper than kMaxDepth or larger than
// kMaxNodes are refused. A read that fails makes the whole file malformed: the reader answers
// false and the caller drops what was read.
#pragma once
#include "Render/objects/PRenderDescription.h"
#include "core/PFile.h"
#include "core/PPtr.h"
#include "platform/d3d/PD3D9Types.h"
#include "scene/PGameObject.h"

#include <cstdint>
#include <functional>
#include <string>

class CPAnimatedObject;
class CPRenderObject;

class CPGeometryReader {
public:
    static constexpr int kMaxDepth = 64;         // nesting of child records
    static constexpr int kMaxNodes = 4096;       // node records of one file
    static constexpr int kNameBytes = 260;

    // Applies the element table to a node read (the loader's ReadElement).
    using ElementFunction = std::function<void(const CPPtr<CPGameObject>& node, CPElementTable& table)>;

    // file: positioned at the first record; sections: the description whose element tables
    // apply; vertexColour: the diffuse colour every vertex read gets, whatever the file holds.
    CPGeometryReader(CPFile& file, CPRenderDescription& sections, D3DCOLOR vertexColour, ElementFunction elements);

    // One record of the file's kind at the read position, with its children; the read position
    // ends after them. false (node empty, logged) when the file is malformed.
    bool ReadP3dNode(CPPtr<CPGameObject>& node);
    bool ReadMeshNode(CPPtr<CPGameObject>& node);
    // Animated records (the caller has read the file's two leading integers). The first file of
    // a description builds the tree; each further file adds its animations to it (the caller has
    // read the root record's name). Both false (node empty, logged) when the file is damaged.
    bool ReadAnimatedNode(CPPtr<CPGameObject>& node, const std::string& animation, float scale);
    bool ReadAnimationNode(const CPPtr<CPGameObject>& node, const std::string& animation, float scale);
    // The animation file being read: part of every animation key.
    void SetAnimationFile(const std::string& file) { m_animationFile = file; }

    // The optional named-matrix table after the roots: i32 count, then entries of a 32-bit
    // length, the name and 12 f32. Read to check it and dropped; nothing uses it. false when it
    // is malformed.
    bool SkipNamedMatrices();

private:
    struct SPBoxRecord {
        int32_t kind = 0;
        float   size[3] = {0, 0, 0};             // x, height, y
        float   base[3] = {0, 0, 0};
        float   q[4] = {0, 0, 0, 1};
        float   diameter = 0.0f;
        float   mass = 0.0f;
    };
    static constexpr uint32_t kBoxRecordBytes = 52;
    static constexpr uint32_t kPlainBoxBytes = 96;

    using RecordReader = bool (CPGeometryReader::*)(CPPtr<CPGameObject>& node, int depth);
    bool ReadP3d(CPPtr<CPGameObject>& node, int depth);
    bool ReadPlain(CPPtr<CPGameObject>& node, int depth);
    bool ReadAnimated(CPPtr<CPGameObject>& node, int depth);
    // node may be empty: the record is then read past.
    bool ReadFurtherAnimation(CPGameObject* node, int depth);
    // The node's animation block through the library, filed in the drawable.
    bool ReadAnimationBlock(CPGameObject& node, CPAnimatedObject& drawable);
    std::string AnimationKey(const CPGameObject& node) const;   // name "&" animation file
    bool BeginNode(int depth);                   // depth and node-count limits
    // The child count and the child records (read), then the node's element table.
    bool ReadChildren(CPGameObject& node, int depth, uint32_t minRecord, RecordReader read);
    std::string ReadName();
    SPBoxRecord ReadBoxRecord();
    bool ReadMesh(CPRenderObject& mesh);      // V, vertices, I, indices
    // Lengths times scale (1 for static files; cylinder mass values scale with them).
    void AddCollisionRecord(const SPBoxRecord& d, float scale, CPGameObject& node, SPPhysicsDesc& physics) const;
    // A count that says how many records of recordBytes follow; false when negative records
    // are asked for with allowNegative false, or more than the bytes left hold.
    bool ReadCount(int32_t& count, uint32_t recordBytes, bool allowNegative, const char* what);
    uint32_t Remaining() const { return m_file.GetLength() - m_file.GetPosition(); }
    bool Fail(const char* what);                 // logs once, answers false

    CPFile&              m_file;
    CPRenderDescription& m_sections;
    D3DCOLOR             m_vertexColour;
    ElementFunction      m_elements;
    int                  m_nodes = 0;            // records begun so far
    std::string          m_animationFile;        // of the animated file being read
    std::string          m_animation;            // the entry's animation name
    float                m_scale = 1.0f;         // the description's scale (animated files)
    bool                 m_failed = false;
};
