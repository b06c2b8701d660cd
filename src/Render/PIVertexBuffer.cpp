/*
 * Keeps one or two pairs of vertex and 16-bit index buffers that each frame's batched geometry is
 * written into. Lock opens the current pair and starts the frame. Batch writes one block after
 * another behind what is written, moving to the frame's next unused pair when a block does not
 * fit. Unlock checks the indices and advances to the following pair. The write pointers and
 * written counts are shared by all of these and valid only while locked; lost and reset device
 * calls release the buffers and remake them with the settings Create recorded.
 */
#include "Render/PIVertexBuffer.h"

#include "Render/IPDeviceResource.h"
#include "base/PLog.h"
#include "platform/PDXError.h"

#include <algorithm>

namespace {

const char* const kSource = "Render\\PIVertexBuffer";
constexpr int kLineCreateVertices = 86;          // the lines of the DirectX error reports
constexpr int kLineCreateIndices = 97;
constexpr int kLineLockVertices = 152;
constexpr int kLineLockIndices = 157;

constexpr uint32_t kMaxPairVertices = 0x10000;   // what 16-bit indices reach
constexpr DWORD    kLockFlags = D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK;
const char* const  kIndexError =
    "\n\n\nERROR IN INDICES!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!\n\n\n\n";

template <class T> void ReleaseSlot(T*& slot)
{
    if (slot)
        slot->Release();
    slot = nullptr;
}

} // namespace

CPIVertexBuffer::~CPIVertexBuffer() { ReleaseBuffers(); }

bool CPIVertexBuffer::Create(bool single, uint32_t vertexCapacity, uint32_t indexCapacity)
{
    // Buffers in pair 0 refuse a second Create, so OnResetDevice remakes nothing unless
    // ReleaseBuffers ran first.
    if (m_vertexBuffers[0] || m_indexBuffers[0])
        return false;
    m_currentPair = 0;
    // A larger request is cut down, e.g. 100000 becomes 65536.
    m_vertexCapacity = vertexCapacity ? std::min(vertexCapacity, kMaxPairVertices) : kDefaultVertexCapacity;
    m_indexCapacity = indexCapacity ? indexCapacity : kDefaultIndexCapacity;
    m_single = single;
    m_verticesWritten = m_indicesWritten = 0;
    const DWORD usage = single ? 0 : D3DUSAGE_DYNAMIC;
    // m_pairCount is set before the device check, so OnResetDevice retries Create even when this
    // call found no device.
    m_pairCount = single ? 1 : kMaxPairs;
    IDirect3DDevice9* device = IPDeviceResource::GetDevice();
    if (!device) {
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Render, "Render: no device for the batching buffers");
        return false;
    }
    bool result = true;
    // A failed buffer stays null and the loop goes on; LockCurrentPair later refuses a pair with a
    // missing buffer.
    for (int pair = 0; pair < m_pairCount; ++pair) {
        HRESULT hr = device->CreateVertexBuffer(m_vertexCapacity * sizeof(SPVertex),
                                                usage | D3DUSAGE_WRITEONLY | D3DUSAGE_DONOTCLIP, kVertexFvf,
                                                D3DPOOL_DEFAULT, &m_vertexBuffers[pair], nullptr);
        if (FAILED(hr)) {
            LogDXError(kSource, kLineCreateVertices, hr);
            result = false;
        }
        hr = device->CreateIndexBuffer(m_indexCapacity * sizeof(uint16_t), usage | D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                       D3DPOOL_DEFAULT, &m_indexBuffers[pair], nullptr);
        if (FAILED(hr)) {
            LogDXError(kSource, kLineCreateIndices, hr);
            result = false;
        }
    }
    return result;
}

// ---- locking --------------------------------------------------------------------------------

bool CPIVertexBuffer::Lock(uint32_t vertexCount, uint32_t indexCount)
{
    // m_skipped counts per frame, while m_skipReported is cleared nowhere, so the full-buffer
    // message appears once per object.
    m_skipped = 0;
    if (m_locked || !LockCurrentPair(vertexCount, indexCount))
        return false;
    // The frame's first pair; StartNextPair may add one more when two pairs exist.
    m_pairsThisFrame = 1;
    return true;
}

bool CPIVertexBuffer::LockCurrentPair(uint32_t vertexCount, uint32_t indexCount)
{
    IDirect3DVertexBuffer9* vertices = m_vertexBuffers[m_currentPair];
    IDirect3DIndexBuffer9* indices = m_indexBuffers[m_currentPair];
    if (!vertices || !indices)
        return false;
    // Counts restart at zero, so the index offset below is always 0 and each lock writes its pair
    // from the start.
    m_verticesWritten = m_indicesWritten = 0;
    void* vertexData = nullptr;
    void* indexData = nullptr;
    // A size of 0 locks the whole buffer.
    HRESULT hr = vertices->Lock(0, vertexCount * sizeof(SPVertex), &vertexData, kLockFlags);
    if (FAILED(hr)) {
        LogDXError(kSource, kLineLockVertices, hr);
        return false;
    }
    hr = indices->Lock(UINT(m_indicesWritten) * sizeof(uint16_t), indexCount * sizeof(uint16_t), &indexData, kLockFlags);
    if (FAILED(hr)) {
        LogDXError(kSource, kLineLockIndices, hr);
        // The vertex lock is undone so a failed index lock leaves the pair fully unlocked.
        vertices->Unlock();
        return false;
    }
    m_vertexBase = m_vertexWrite = static_cast<SPVertex*>(vertexData);
    m_indexBase = m_indexWrite = static_cast<uint16_t*>(indexData);
    m_locked = true;
    return true;
}

void CPIVertexBuffer::CheckIndices() const
{
    // Every written index is compared with the written vertex count; e.g. with 4 vertices written,
    // any index of 4 or more logs, once per such index.
    for (int32_t i = 0; i < m_indicesWritten; ++i)
        if (int32_t(m_indexBase[i]) >= m_verticesWritten)
            GetLog().Printf(EPLogLevel::Error, EPLogTag::Render, "%s", kIndexError);
}

void CPIVertexBuffer::Unlock()
{
    if (!m_locked)
        return;
    CheckIndices();
    m_vertexBuffers[m_currentPair]->Unlock();
    m_indexBuffers[m_currentPair]->Unlock();
    // With one pair the index stays 0; with two it alternates 0, 1, 0.
    m_currentPair = (m_currentPair + 1) % m_pairCount;
    m_locked = false;
    m_vertexWrite = m_vertexBase = nullptr;
    m_indexWrite = m_indexBase = nullptr;
}

bool CPIVertexBuffer::StartNextPair()
{
    // m_pairsThisFrame bounds the frame to m_pairCount pairs.
    if (!m_locked || m_pairsThisFrame >= m_pairCount)
        return false;
    Unlock();
    // Unlock has already advanced m_currentPair, so this locks the other pair whole.
    if (!LockCurrentPair(0, 0))
        return false;
    ++m_pairsThisFrame;
    return true;
}

// ---- batching -------------------------------------------------------------------------------

bool CPIVertexBuffer::Fits(int32_t vertices, int32_t indices) const
{
    // Sums run in 64 bits so large counts cannot overflow, and must stay strictly below capacity:
    // with 65000 of 65536 vertices written, 535 more fit and 536 do not.
    return int64_t(m_verticesWritten) + vertices < int64_t(m_vertexCapacity) &&
           int64_t(m_indicesWritten) + indices < int64_t(m_indexCapacity);
}

bool CPIVertexBuffer::Batch(CPIVBlock& block)
{
    // A fresh pair only helps when something was written in this one already.
    if (m_locked && m_verticesWritten + m_indicesWritten > 0 && !Fits(block.m_vertexCount, block.m_indexCount))
        StartNextPair();
    // Buffers are recorded after any pair change, so the block points at the pair its range lies
    // in; while unlocked they are null.
    block.m_vertexBuffer = m_locked ? m_vertexBuffers[m_currentPair] : nullptr;
    block.m_indexBuffer = m_locked ? m_indexBuffers[m_currentPair] : nullptr;
    // Starts are read after StartNextPair, which zeroes the counts when it moves on.
    block.m_indexStart = m_indicesWritten;
    block.m_vertexStart = m_verticesWritten;
    // Counts are rebuilt from what is actually written, so skipped drawables drop out of the
    // block's range.
    int32_t vertexCount = 0, indexCount = 0;
    for (const CPPtr<CPDrawable>& drawable : block.m_drawables) {
        const int32_t mode = drawable->GetDrawMode();
        if (mode == CPDrawable::kDrawAnimated)
            drawable->FillBuffers(m_vertexWrite, m_indexWrite, uint16_t(m_verticesWritten));
        else if (CPDrawable::IsBatched(mode))
            WriteDrawable(*drawable, vertexCount, indexCount);
    }
    block.m_vertexCount = vertexCount;
    block.m_indexCount = indexCount;
    BuildDrawList(block);
    block.m_batched = true;
    return true;
}

// A drawable that does not fit behind what is written is skipped rather than started on a new
// pair: the block's range must stay in the pair it began in.
void CPIVertexBuffer::WriteDrawable(CPDrawable& drawable, int32_t& vertexCount, int32_t& indexCount)
{
    const int32_t vertices = drawable.GetVertexCount();
    const int32_t indices = drawable.GetIndexCount();
    // Nothing is written while unlocked, so the block's counts stay 0.
    if (!m_locked || vertices < 0 || indices < 0)
        return;
    if (!Fits(vertices, indices)) {
        ++m_skipped;
        if (!m_skipReported)
            GetLog().Printf(EPLogLevel::Error, EPLogTag::Render, "Render: the batching buffers are full; a drawable of %d vertices and %d indices "
                               "is not drawn this frame", int(vertices), int(indices));
        m_skipReported = true;
        return;
    }
    // The vertex count so far is passed as 16 bits; the capacity cap of 65536 keeps it at most
    // 65535.
    drawable.FillBuffers(m_vertexWrite, m_indexWrite, uint16_t(m_verticesWritten));
    m_vertexWrite += vertices;
    m_indexWrite += indices;
    m_verticesWritten += vertices;
    m_indicesWritten += indices;
    vertexCount += vertices;
    indexCount += indices;
}

void CPIVertexBuffer::BuildDrawList(CPIVBlock& block)
{
    m_meshGroups.clear();
    m_grouped.clear();
    for (const CPPtr<CPDrawable>& drawable : block.m_drawables) {
        if (CPDrawable::IsBatched(drawable->GetDrawMode()))
            continue;
        const SPMesh* mesh = drawable->GetInstanceMesh();
        if (!mesh)
            continue;
        // try_emplace keeps a mesh's first group number: meshes M1, M2, M1 get groups 0, 1, 0, and
        // the stable sort yields M1, M1, M2 with each mesh's drawables in their original order.
        const size_t group = m_meshGroups.try_emplace(mesh, m_meshGroups.size()).first->second;
        m_grouped.emplace_back(group, drawable.Get());
    }
    std::stable_sort(m_grouped.begin(), m_grouped.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    block.m_drawList.clear();
    for (const auto& entry : m_grouped)
        block.m_drawList.emplace_back(entry.second);
}

// ---- device loss ----------------------------------------------------------------------------

void CPIVertexBuffer::ReleaseBuffers()
{
    // A pair still locked at device loss is unlocked before it is released.
    if (m_locked) {
        m_vertexBuffers[m_currentPair]->Unlock();
        m_indexBuffers[m_currentPair]->Unlock();
        m_locked = false;
    }
    m_vertexWrite = m_vertexBase = nullptr;
    m_indexWrite = m_indexBase = nullptr;
    // All kMaxPairs slots are walked; those never made are null and ReleaseSlot passes over them.
    for (int pair = 0; pair < kMaxPairs; ++pair) {
        ReleaseSlot(m_vertexBuffers[pair]);
        ReleaseSlot(m_indexBuffers[pair]);
    }
}

void CPIVertexBuffer::OnLostDevice() { ReleaseBuffers(); }

void CPIVertexBuffer::OnResetDevice()
{
    // m_pairCount stays 0 until Create has run, so a reset creates no buffers for an object that
    // never had them.
    if (m_pairCount > 0)
        Create(m_single, m_vertexCapacity, m_indexCapacity);
}
