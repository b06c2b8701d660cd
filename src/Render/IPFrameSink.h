// IPFrameSink.h - what a render block hands on for the frame being collected: the lights of
// light nodes and itself, to be batched when the frame is drawn. The renderer is the sink of its
// render block; a block without a sink keeps its lights to itself and batches only when told.
#pragma once
#include "platform/d3d/PD3D9.h"

class CPRenderBlock;

class IPFrameSink {
public:
    virtual ~IPFrameSink() = default;

    // Queues a light for this frame (at most 30 a frame are kept).
    virtual void AddLight(const D3DLIGHT9& light) = 0;
    // Batches block at the start of the next frame.
    virtual void QueueForBatching(CPRenderBlock* block) = 0;
};
