// PAnimation.h - a vertex animation: a sequence of whole meshes, one per frame, played at a
// fixed frame time. Read from the animated node records of geometry files and shared by name
// through CPAnimationLibrary, so every node built from one description shows the same frames.
//
// The block in the file (little-endian):
//   i32 frame count n, f32 frame time in units of 1/2400 s,
//   then per frame a mesh record (PMeshRecord.h): i32 V, V vertices, i32 I, I u16 indices.
// Positions are multiplied by the load's scale, every diffuse colour becomes the loader's
// vertex colour; normals, specular colours and texture coordinates stay as stored.
//
// Each frame becomes a static mesh of the renderer, named "%s%d" from the animation's name and
// the frame index; the frame then keeps no vertices of its own (the mesh holds a copy, which
// batched drawing reads). A frame whose mesh cannot be made (no device) keeps its lists.
//
// Time: a play time t (seconds since the start) falls into pass p = the number of whole lengths
// before it, a time equal to a whole number of lengths staying in the earlier pass; the frame
// is the time within the pass divided by the frame time, held to the frames. Computed in one
// step, so a long play time costs no more than a short one. An animation without frames shows
// none; one of zero length (a frame time of 0 or less) shows its first frame, and any time
// after its start counts as past every pass.
#pragma once
#include "Render/objects/SPMesh.h"
#include "Render/SPVertex.h"
#include "core/IPMMObject.h"
#include "core/PFile.h"
#include "scene/PObb.h"

#include <cstdint>
#include <string>
#include <vector>

struct SPAnimFrame {
    std::vector<SPVertex> vertices;              // empty once the frame's mesh is made
    std::vector<uint16_t> indices;               // empty once the frame's mesh is made
    int32_t               index = 0;             // position in the animation, from 0
    std::string           meshName;              // "%s%d": animation name, index
    const SPMesh*         mesh = nullptr;        // the renderer's; not owned; null without device

    // What batched drawing writes for this frame: the mesh's copy, or the kept lists.
    const std::vector<SPVertex>& GetVertices() const { return mesh ? mesh->vertices : vertices; }
    const std::vector<uint16_t>& GetIndices() const { return mesh ? mesh->indices : indices; }
};

// Where a play time falls.
struct SPAnimPlace {
    int64_t pass = 0;                            // whole lengths passed (wraps)
    int     frame = -1;                          // frame index; -1 for an animation without frames
};

class CPAnimation : public IPMMObject {
public:
    static constexpr float   kTimeUnit = 1.0f / 2400.0f;   // stored frame times are in these
    static constexpr int64_t kEndlessPasses = int64_t(1) << 40; // a zero-length animation, once started

    // No frames. Enters the animation library's table under name (when a library exists).
    explicit CPAnimation(std::string name);
    // Leaves the library's table when its entry still names this animation. The frames'
    // meshes belong to the renderer and stay.
    ~CPAnimation() override;

    int GetSize() const override { return sizeof(*this); }
    std::string GetClassName() const override { return "CPAnimation"; }

    // Reads one block at the file's read position, positions times scale, colours colour.
    // true: the frames, times and box are replaced (meshes are looked up again by name).
    // false when the block is damaged (a count the file cannot hold, an index outside its
    // frame's vertices, the end of the file): the animation is unchanged, the read position
    // undefined. what then names the damage.
    bool Load(CPFile& file, float scale, D3DCOLOR colour, const char** what = nullptr);
    // Reads past one block without keeping it; false when it is damaged.
    static bool Skip(CPFile& file, const char** what = nullptr);

    // Where the play time t falls (see above).
    SPAnimPlace Locate(double t) const;
    // The mesh of the frame shown at play time t; null without frames or without a mesh.
    const SPMesh* GetFrameMesh(double t) const;

    const std::string& GetName() const { return m_name; }
    float   GetLength() const { return m_length; }   // frame count x frame time, seconds
    int32_t GetFrameCount() const { return int32_t(m_frames.size()); }
    float   GetFrameTime() const { return m_frameTime; }  // seconds
    // Frame i; null when i is outside the frames.
    const SPAnimFrame* GetFrame(int i) const
    {
        return i >= 0 && size_t(i) < m_frames.size() ? &m_frames[size_t(i)] : nullptr;
    }
    const CPObb& GetBox() const { return m_box; }    // around every scaled position of every frame

private:
    struct SPBlock;
    static bool ReadBlock(CPFile& file, float scale, D3DCOLOR colour, SPBlock& block, const char** what);

    std::string              m_name;
    float                    m_length = 0.0f;
    float                    m_frameTime = 0.0f;
    std::vector<SPAnimFrame> m_frames;
    CPObb                    m_box;
};
