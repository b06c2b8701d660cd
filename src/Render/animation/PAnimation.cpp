/*
 * Reads a vertex animation block into per-frame meshes and maps play times onto frames. ReadBlock
 * parses the count, the frame time and the mesh records into an SPBlock, scaling positions and
 * tracking their bounds as it goes. Load and Skip both go through ReadBlock, so a damaged block
 * leaves the animation untouched. Load then hands each frame's lists to the mesh cache and builds
 * the box from the bounds. The constructor and destructor keep the animation library's name table
 * in step, and GetAnimation reuses a named animation or makes one.
 */
#include "Render/animation/PAnimation.h"

#include "Render/IPDeviceResource.h"
#include "Render/animation/PAnimationLibrary.h"
#include "Render/objects/PMeshCache.h"
#include "Render/objects/PMeshRecord.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

// Everything one block yields, gathered before the animation is touched; low and high mean
// something only once anyVertex is set.
struct CPAnimation::SPBlock {
    float                    frameTime = 0.0f;   // seconds
    std::vector<SPAnimFrame> frames;
    D3DXVECTOR3              low{0, 0, 0}, high{0, 0, 0};
    bool                     anyVertex = false;
};

namespace {

// The smallest frame: two zero counts.
constexpr uint32_t kMinFrameBytes = kMinMeshRecordBytes;

} // namespace

CPAnimation::CPAnimation(std::string name) : m_name(std::move(name))
{
    if (CPAnimationLibrary* library = CPAnimationLibrary::GetInstance())
        library->m_animations.Set(m_name, this);
}

CPAnimation::~CPAnimation()
{
    if (CPAnimationLibrary* library = CPAnimationLibrary::GetInstance())
        library->m_animations.Remove(this);
}

bool CPAnimation::ReadBlock(CPFile& file, float scale, D3DCOLOR colour, SPBlock& block, const char** what)
{
    // Records the damage when the caller gave a place for it and returns false, so each failure is
    // a single return.
    auto fail = [what](const char* damage) {
        if (what)
            *what = damage;
        return false;
    };
    const int32_t count = file.ReadInt();
    block.frameTime = file.ReadFloat() * kTimeUnit;
    if (file.HasFailed())
        return fail("animation head");
    // Every frame needs at least kMinFrameBytes, so a count the remaining bytes cannot hold is
    // rejected before any allocation; the 64-bit product cannot overflow. For example, 1000 frames
    // fail here whenever fewer than 1000 × kMinFrameBytes bytes remain.
    if (count > 0 && uint64_t(count) * kMinFrameBytes > uint64_t(file.GetLength() - file.GetPosition()))
        return fail("animation frame count");
    // A negative count gives zero frames rather than a huge size.
    block.frames.resize(size_t(std::max(count, 0)));
    D3DXVECTOR3& low = block.low;
    D3DXVECTOR3& high = block.high;
    for (size_t i = 0; i < block.frames.size(); ++i) {
        SPAnimFrame& frame = block.frames[i];
        frame.index = int32_t(i);
        if (const char* damage = ReadMeshRecord(file, colour, frame.vertices, frame.indices))
            return fail(damage);
        for (SPVertex& v : frame.vertices) {
            v.x *= scale;
            v.y *= scale;
            v.z *= scale;
            // The first vertex seeds both bounds, so the zero start value never enters the box.
            if (!block.anyVertex)
                low = high = D3DXVECTOR3(v.x, v.y, v.z);
            block.anyVertex = true;
            low = D3DXVECTOR3(std::min(low.x, v.x), std::min(low.y, v.y), std::min(low.z, v.z));
            high = D3DXVECTOR3(std::max(high.x, v.x), std::max(high.y, v.y), std::max(high.z, v.z));
        }
    }
    return true;
}

bool CPAnimation::Skip(CPFile& file, const char** what)
{
    SPBlock block;
    // The frames are thrown away, so scale 1 and colour 0 suffice; only the read position and the
    // damage check matter.
    return ReadBlock(file, 1.0f, 0, block, what);
}

bool CPAnimation::Load(CPFile& file, float scale, D3DCOLOR colour, const char** what)
{
    SPBlock block;
    if (!ReadBlock(file, scale, colour, block, what))
        return false;
    // Members change only after the whole block has read without damage.
    m_frameTime = block.frameTime;
    // For example, 10 frames of 0.05 s give a length of 0.5 s.
    m_length = float(block.frames.size()) * m_frameTime;
    m_frames = std::move(block.frames);
    // Without a device no mesh is made, and every frame keeps its own lists.
    CPMeshCache* meshes = IPDeviceResource::GetDevice() ? CPMeshCache::GetInstance() : nullptr;
    for (SPAnimFrame& frame : m_frames) {
        char index[16];
        // A buffer of 16 holds any 32-bit decimal index with its sign.
        std::snprintf(index, sizeof(index), "%d", int(frame.index));
        frame.meshName = m_name + index;
        // A frame with no vertices or no indices gets no mesh.
        if (meshes && !frame.vertices.empty() && !frame.indices.empty())
            frame.mesh = meshes->CreateMesh(frame.meshName, std::move(frame.vertices), std::move(frame.indices));
        if (frame.mesh) {                        // the mesh keeps the copy batching reads
            frame.vertices = std::vector<SPVertex>();
            frame.indices = std::vector<uint16_t>();
        }
    }
    // When no frame had a vertex, both bounds stay zero and the box collapses to the origin.
    const D3DXVECTOR3 centre = (block.low + block.high) * 0.5f;
    const D3DXVECTOR3 half = (block.high - block.low) * 0.5f;
    m_box = CPObb(D3DXVECTOR4(centre.x, centre.y, centre.z, 1.0f), D3DXVECTOR4(half.x, half.y, half.z, 0.0f));
    return true;
}

SPAnimPlace CPAnimation::Locate(double t) const
{
    SPAnimPlace place;
    if (m_frames.empty())
        return place;
    place.frame = 0;
    if (!(t > 0.0))                              // before the start (or not a number)
        return place;
    const double length = double(m_frameTime) * double(m_frames.size());
    if (!(length > 0.0) || !std::isfinite(length)) {
        place.pass = kEndlessPasses;
        return place;
    }
    // Worked example with frame time 0.1 and 5 frames (length 0.5). At t = 1.2, floor(2.4) = 2 and
    // 1.0 < 1.2, so the time falls in pass 2, 0.2 into it, which is frame 2. At t = 1.0, 2 × 0.5 ≥
    // 1.0, so the pass drops to 1 and the time is 0.5 into it, which gives frame 5, clamped to
    // frame 4.
    double passes = std::floor(t / length);
    if (passes * length >= t)                    // a time equal to the length stays
        passes -= 1.0;
    // Clamping keeps the conversion to int64 in range for huge times.
    passes = std::min(std::max(passes, 0.0), double(kEndlessPasses));
    const double within = std::min(std::max(t - passes * length, 0.0), length);
    place.pass = int64_t(passes);
    const double frame = within / double(m_frameTime);
    place.frame = int(std::min(frame, double(m_frames.size() - 1)));
    return place;
}

const SPMesh* CPAnimation::GetFrameMesh(double t) const
{
    // Locate gives frame -1 without frames, which GetFrame turns into null.
    const SPAnimFrame* frame = GetFrame(Locate(t).frame);
    return frame ? frame->mesh : nullptr;
}

CPPtr<CPAnimation> CPAnimationLibrary::GetAnimation(const std::string& name, CPFile& file, float scale,
                                                   D3DCOLOR colour, const char** what)
{
    CPAnimationLibrary* library = GetInstance();
    // The reference is held while loading, so the animation lives through Load.
    CPPtr<CPAnimation> animation(library ? library->Find(name) : nullptr);
    if (!animation) {
        CPPtr<CPAnimation> made(new CPAnimation(name));
        if (!made->Load(file, scale, colour, what))
            return {};
        return made;
    }
    // An existing animation is reloaded in place, which replaces the frames for every holder.
    if (!animation->Load(file, scale, colour, what))
        return {};
    return animation;
}
