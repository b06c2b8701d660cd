/*
 * Keeps one counter set per node kind in a file-wide array. Each constructor and destructor
 * updates the Render slot and, for any other kind, that kind's slot too.
 */
#include "Render/PRenderNode.h"

namespace {

SPRenderNodeCounter g_counters[size_t(EPRenderNodeKind::Count)];

SPRenderNodeCounter& CounterOf(EPRenderNodeKind kind) { return g_counters[size_t(kind)]; }

void CountMade(EPRenderNodeKind kind)
{
    ++CounterOf(kind).live;
    ++CounterOf(kind).added;
}

void CountDestroyed(EPRenderNodeKind kind)
{
    --CounterOf(kind).live;
    ++CounterOf(kind).deleted;
}

} // namespace

CPRenderNode::CPRenderNode(EPRenderNodeKind kind) : m_kind(kind)
{
    // A plain render node is counted once, not twice.
    CountMade(EPRenderNodeKind::Render);
    if (kind != EPRenderNodeKind::Render)
        CountMade(kind);
}

CPRenderNode::~CPRenderNode()
{
    CountDestroyed(EPRenderNodeKind::Render);
    if (m_kind != EPRenderNodeKind::Render)
        CountDestroyed(m_kind);
}

const SPRenderNodeCounter& CPRenderNode::GetCounter(EPRenderNodeKind kind) { return CounterOf(kind); }
