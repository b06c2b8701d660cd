// PRenderObject.h - the mesh drawable of a node of kind 0.
//
// It keeps its mesh in object space (source vertices and a triangle list) and shows it in one
// of two draw modes:
//   0  batched: a world-space copy (the drawn vertices) is written into the frame's shared
//      buffers every frame, through its texture effects when it has any. The copy is refreshed
//      from the owner node's world matrix when the node says its matrix changed.
//   1  static: the mesh was uploaded once as a named static mesh (MakeStatic) and is drawn per
//      instance with the owner's world matrix; the drawn vertices are then empty.
// In draw mode 0 the drawn vertices always match the source vertices in number, so the object
// writes exactly what it announces.
//
// Ownership: the owner node holds the render object; the render object only points back. The
// texture effects are owned; the static mesh belongs to the renderer's mesh table.
#pragma once
#include "Render/objects/PDrawable.h"
#include "Render/materials/PMaterial.h"
#include "Render/textures/PTextureEffect.h"
#include "Render/SPVertex.h"
#include "core/PPtr.h"
#include "platform/math/PD3DXMatrix.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CPGameObject;

class CPRenderObject : public CPDrawable {
public:
    // No geometry, no material, draw mode 0, no effects, no static mesh. The owner (may be
    // null) is not counted.
    explicit CPRenderObject(CPGameObject* owner = nullptr);
    ~CPRenderObject() override;                  // deletes the effects, releases the material

    int GetSize() const override { return sizeof(*this); }
    std::string GetClassName() const override { return "CPRenderObject"; }

    // --- CPDrawable ---
    int32_t GetDrawMode() const override { return m_drawMode; }
    // Going back to draw mode 0 without drawn vertices rebuilds them from the source vertices
    // placed by the world matrix, so the object never announces geometry it cannot write.
    void    SetDrawMode(int32_t mode) override;
    int32_t GetVertexCount() const override { return int32_t(m_sourceVertices.size()); }
    // Indices only when there are drawn vertices to write them for: an object without any
    // announces none, so the batch never draws index slots it did not write.
    int32_t GetIndexCount() const override { return m_drawnVertices.empty() ? 0 : int32_t(m_indices.size()); }
    // Draw mode 0 only (otherwise nothing): refreshes the drawn vertices when the owner's
    // vertex-refresh flag is set (and clears it), writes them through the effects in list order
    // (the first reads the drawn vertices, the others work on the output in place) or as they
    // are, then writes each index plus baseVertex.
    void FillBuffers(SPVertex* vertices, uint16_t* indices, uint16_t baseVertex) override;
    CPPtr<CPMaterial> GetMaterial() const override { return m_material; }
    const SPMesh* GetInstanceMesh() const override { return m_staticMesh; }
    // The owner's world matrix, or without an owner the one handed over last (identity at first).
    const D3DXMATRIX& GetWorldMatrix() const override;

    // --- What the node and the loaders call ---
    // The owner node's new world matrix; kept for an object without owner.
    void SetWorldMatrix(const D3DXMATRIX& world) override { m_world = world; }
    // The burnt look: the fire material becomes the object's material.
    void ApplyFireMaterial(CPPtr<IPMaterial> material) override { SetMaterial(CPMaterial::From(material)); }
    // Replaces the material (null allowed); the old one is released.
    virtual void SetMaterial(CPPtr<CPMaterial> material) { m_material = material; }
    void SetOwner(CPGameObject* owner) { m_owner = owner; }
    CPGameObject* GetOwner() const { return m_owner; }
    void SetOwnerNode(CPGameObject* owner) override { m_owner = owner; }
    // A new render object for owner copying this one (CopyFrom).
    CPPtr<IPMMObject> CloneFor(CPGameObject* owner) const override;
    // The mesh in object space; the drawn vertices become a copy of the vertices. Indices must
    // address the vertices (a triangle list).
    void SetGeometry(std::vector<SPVertex> vertices, std::vector<uint16_t> indices);
    // Appends an effect (owned from now on) and marks the object as having effects.
    void AddVertexEffect(std::unique_ptr<CPTextureEffect> effect);
    // Uploads the mesh as the static mesh of that name (shared with every object that makes one
    // of the same name), empties the drawn vertices and switches to draw mode 1. false when the
    // renderer cannot make the mesh (logged there); the object then stays batched as it was.
    bool MakeStatic(const std::string& meshName);
    // Makes this object a copy of source: owner, geometry, material, draw mode, the static mesh
    // by name, and clones of its effects. The caller sets the new owner afterwards.
    virtual void CopyFrom(CPPtr<CPRenderObject> source);

    const std::vector<SPVertex>& GetSourceVertices() const { return m_sourceVertices; }
    const std::vector<SPVertex>& GetDrawnVertices() const { return m_drawnVertices; }
    // Game code may write world positions into the drawn vertices itself (draw mode 0); they
    // are drawn as written until the owner's matrix changes again. Keep their number.
    std::vector<SPVertex>& GetDrawnVertices() { return m_drawnVertices; }
    const std::vector<uint16_t>& GetIndices() const { return m_indices; }
    const std::string& GetStaticMeshName() const { return m_staticMeshName; }
    bool HasVertexEffects() const { return m_hasEffects; }
    size_t GetVertexEffectCount() const { return m_effects.size(); }

    // True when the upper-left 3 x 3 part of m mirrors (its determinant is negative).
    static bool IsMirrored(const D3DXMATRIX& m);

private:
    // Drawn vertex i = source vertex i placed by the world matrix: positions with translation,
    // normals without (not renormalised); colours and texture coordinates stay.
    void UpdateWorldVertices();
    // The renderer's static mesh of that name, made from this object's geometry when it is the
    // first of the name; null without a renderer or when it cannot be made.
    const SPMesh* RequestStaticMesh(const std::string& meshName) const;

    CPGameObject*                                 m_owner;
    bool                                          m_hasEffects = false;
    std::vector<std::unique_ptr<CPTextureEffect>> m_effects;
    std::vector<SPVertex>                         m_sourceVertices;
    std::vector<uint16_t>                         m_indices;
    std::vector<SPVertex>                         m_drawnVertices;
    CPPtr<CPMaterial>                             m_material;
    int32_t                                       m_drawMode = kDrawBatched;
    std::string                                   m_staticMeshName;
    const SPMesh*                                 m_staticMesh = nullptr;
    D3DXMATRIX                                    m_world;
};
