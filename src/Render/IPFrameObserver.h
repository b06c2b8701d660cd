// IPFrameObserver.h - told of every frame the renderer has drawn and presented, with what the
// frame cost in draws. Frames skipped for a lost device are not reported. At most one observer
// is installed at a time (CPRender::SetFrameObserver); it outlives the frames it watches.
#pragma once
#include <cstdint>

// The draws of one frame. Every indexed draw is either a material's batch (one per effect pass
// over its range of the shared buffers) or one instance of a mesh drawn from its own buffers.
struct SPFrameCounts {
    int32_t batchDraws = 0;       // indexed draws of batches
    int32_t batchTriangles = 0;
    int32_t instanceDraws = 0;    // indexed draws of single instances
    int32_t instanceTriangles = 0;
    int32_t batchGroups = 0;      // (layer, effect, texture block) groups whose batch held geometry
    int32_t groups = 0;           // (layer, effect, texture block) groups drawn with any item

    int32_t Draws() const { return batchDraws + instanceDraws; }
    int32_t Triangles() const { return batchTriangles + instanceTriangles; }
};

class IPFrameObserver {
public:
    virtual ~IPFrameObserver() = default;
    virtual void OnFrameDrawn(const SPFrameCounts& counts) = 0;
};
