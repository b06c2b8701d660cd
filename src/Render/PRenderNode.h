// PRenderNode.h - base of the render queue's nodes (layer, effect, texture), with the node
// census that the object dump reports.
//
// Every node remembers the frame it was last drawn in and a usage count. For each node class
// three counters are kept: live, added and deleted. Making a node adds 1 to live and added of
// its class and of the base class (every node is also a render node); destroying one takes 1
// from live and adds 1 to deleted of both. Nodes are never copied, so live always equals
// added minus deleted.
#pragma once
#include <cstddef>
#include <cstdint>

// Buckets asked for by the hash maps of effect and texture nodes.
constexpr size_t kRenderNodeBuckets = 100;

enum class EPRenderNodeKind { Render, Layer, Effect, Texture, Count };

struct SPRenderNodeCounter {
    int32_t live = 0;
    int32_t added = 0;
    int32_t deleted = 0;
};

class CPRenderNode {
public:
    CPRenderNode() : CPRenderNode(EPRenderNodeKind::Render) {}
    virtual ~CPRenderNode();

    CPRenderNode(const CPRenderNode&) = delete;
    CPRenderNode& operator=(const CPRenderNode&) = delete;

    // Leaves the queue: does nothing except for texture nodes.
    virtual void Unregister() {}

    int32_t GetLastFrame() const { return m_lastFrame; }
    void    SetLastFrame(int32_t frame) { m_lastFrame = frame; }
    int32_t GetCount() const { return m_count; }
    void    AddCount(int32_t delta) { m_count += delta; }
    // True when more than 10 frames passed since the node was last drawn (an unsigned 32-bit
    // difference, so it holds across the counter's wrap and for a never-drawn node, -1).
    bool    IsIdle(uint32_t frameCounter) const { return frameCounter - uint32_t(m_lastFrame) > 10u; }

    static const SPRenderNodeCounter& GetCounter(EPRenderNodeKind kind);

protected:
    explicit CPRenderNode(EPRenderNodeKind kind); // counts the node as a render node and as kind

private:
    EPRenderNodeKind m_kind;
    int32_t          m_lastFrame = -1;           // the frame counter when last drawn
    int32_t          m_count = 0;                // usage count (see the render queue)
};
