/*
 * Keeps a mesh in object space and, for batched drawing, a world-space copy that FillBuffers
 * writes into the frame's shared buffers, passing it through any texture effects. MakeStatic hands
 * the geometry to the mesh cache instead and empties that copy. CopyFrom and CloneFor duplicate an
 * object for another owner, cloning the effects and asking the cache for the static mesh again by
 * name. The world matrix comes from the owner when there is one.
 */
#include "Render/objects/PRenderObject.h"

#include "Render/objects/PMeshCache.h"
#include "scene/PGameObject.h"

#include <algorithm>
#include <utility>

// Starts from identity, so an object without an owner has its world vertices placed at the origin
// until SetWorldMatrix is called.
CPRenderObject::CPRenderObject(CPGameObject* owner) : m_owner(owner) { D3DXMatrixIdentity(&m_world); }

CPRenderObject::~CPRenderObject() = default;

const D3DXMATRIX& CPRenderObject::GetWorldMatrix() const { return m_owner ? m_owner->GetWorldMatrix() : m_world; }

void CPRenderObject::SetDrawMode(int32_t mode)
{
    m_drawMode = mode;
    // Compares sizes rather than testing for empty. If game code changed the number of drawn
    // vertices, they are rebuilt as well: after MakeStatic, for example, the drawn vertices are
    // empty, and a return to mode 0 refills them from the source vertices.
    if (IsBatched(mode) && m_drawnVertices.size() != m_sourceVertices.size()) {
        m_drawnVertices = m_sourceVertices;
        UpdateWorldVertices();
    }
}

void CPRenderObject::SetGeometry(std::vector<SPVertex> vertices, std::vector<uint16_t> indices)
{
    m_sourceVertices = std::move(vertices);
    m_indices = std::move(indices);
    m_drawnVertices = m_sourceVertices;
}

void CPRenderObject::AddVertexEffect(std::unique_ptr<CPTextureEffect> effect)
{
    if (CPTextureEffect::Append(m_effects, std::move(effect)))
        m_hasEffects = true;
}

void CPRenderObject::UpdateWorldVertices()
{
    const D3DXMATRIX& w = GetWorldMatrix();
    // The smaller count keeps the loop inside both vectors if game code resized the drawn
    // vertices.
    const size_t count = std::min(m_sourceVertices.size(), m_drawnVertices.size());
    for (size_t i = 0; i < count; ++i)
        PlaceVertex(m_drawnVertices[i], m_sourceVertices[i], w);
}

void CPRenderObject::FillBuffers(SPVertex* vertices, uint16_t* indices, uint16_t baseVertex)
{
    if (!IsBatched(m_drawMode) || m_drawnVertices.empty())
        return;
    if (m_owner && m_owner->NeedsVertexRefresh()) {
        UpdateWorldVertices();
        m_owner->ClearVertexRefresh();
    }
    const int count = int(m_drawnVertices.size());
    // The first effect reads the drawn vertices so they stay untouched; the rest transform the
    // output in place. With no effects the vertices are copied as they are.
    if (m_hasEffects && !m_effects.empty()) {
        m_effects.front()->Apply(vertices, m_drawnVertices.data(), count);
        for (size_t i = 1; i < m_effects.size(); ++i)
            m_effects[i]->Apply(vertices, vertices, count);
    } else {
        std::copy(m_drawnVertices.begin(), m_drawnVertices.end(), vertices);
    }
    // For example, index 2 with baseVertex 100 becomes 102. The sum is truncated to 16 bits, so
    // baseVertex plus the largest index must stay below 65536.
    for (uint16_t index : m_indices)
        *indices++ = uint16_t(index + baseVertex);
}

const SPMesh* CPRenderObject::RequestStaticMesh(const std::string& meshName) const
{
    CPMeshCache* meshes = CPMeshCache::GetInstance();
    // Builds the mesh from the source vertices, not the drawn ones. Returns null when there is no
    // mesh cache instance.
    return meshes ? meshes->CreateMesh(meshName, m_sourceVertices.data(), m_indices.data(), GetVertexCount(),
                                       int32_t(m_indices.size()))
                  : nullptr;
}

bool CPRenderObject::MakeStatic(const std::string& meshName)
{
    const SPMesh* mesh = RequestStaticMesh(meshName);
    // The mesh is requested before any member changes, so on failure the object keeps its geometry
    // and draw mode.
    if (!mesh)
        return false;
    m_staticMeshName = meshName;
    m_staticMesh = mesh;
    m_drawnVertices.clear();
    SetDrawMode(kDrawStatic);
    return true;
}

void CPRenderObject::CopyFrom(CPPtr<CPRenderObject> source)
{
    if (!source || source.Get() == this)
        return;
    m_owner = source->m_owner;
    m_sourceVertices = source->m_sourceVertices;
    m_drawnVertices = source->m_drawnVertices;
    m_indices = source->m_indices;
    m_material = source->m_material;
    m_world = source->m_world;
    // Clears the static mesh before SetDrawMode so that a batched copy never keeps the source's
    // mesh. SetDrawMode also refills the drawn vertices when their count differs from the source
    // vertices.
    m_staticMeshName.clear();
    m_staticMesh = nullptr;
    SetDrawMode(source->GetDrawMode());
    if (!IsBatched(m_drawMode)) {
        m_staticMeshName = source->m_staticMeshName;
        // The cache is asked by name rather than copying the pointer, so the copy gets its mesh
        // through the same path as MakeStatic.
        m_staticMesh = RequestStaticMesh(m_staticMeshName);
    }
    m_hasEffects = source->m_hasEffects;
    // Effects are uniquely owned, so they are cloned rather than shared.
    m_effects = CPTextureEffect::CloneAll(source->m_effects);
}

bool CPRenderObject::IsMirrored(const D3DXMATRIX& m)
{
    const D3DXVECTOR3 a(m._11, m._12, m._13), b(m._21, m._22, m._23), c(m._31, m._32, m._33);
    D3DXVECTOR3 cross;
    D3DXVec3Cross(&cross, &b, &a);
    // The sign of (b × a) · c is the opposite of the determinant's. For identity, b × a = (0,0,-1)
    // and its dot with (0,0,1) is -1, giving false. With _11 = -1, b × a = (0,0,1), the dot is 1,
    // giving true.
    return D3DXVec3Dot(&cross, &c) > 0.0f;
}

CPPtr<IPMMObject> CPRenderObject::CloneFor(CPGameObject* owner) const
{
    CPPtr<CPRenderObject> copy(new CPRenderObject(owner));
    // CopyFrom takes the source's owner, so SetOwner is called afterwards to put back the owner
    // passed to the constructor.
    copy->CopyFrom(const_cast<CPRenderObject*>(this));
    copy->SetOwner(owner);
    return copy;
}
