// SceneFakes.h - recording stand-ins for what a scene node holds and calls: drawables, part
// animations, particle systems, the flame list, the AI entity, physic data.
#pragma once
#include "AI/AI_Entity.h"
#include "physics/PPhysicData.h"
#include "scene/IPFlameList.h"
#include "Render/animation/PAnimatedObject.h"
#include "Render/materials/PMaterial.h"
#include "Render/animation/PPartAnimation.h"
#include "Render/particles/PParticleSystem.h"
#include "Render/objects/PRenderObject.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

// Keeps the last world matrix and material it was given and counts matrix updates, so a test can
// check what a node pushes to its drawable.
class FakeRenderObject : public CPRenderObject {
public:
    void SetWorldMatrix(const D3DXMATRIX& m) override { world = m; ++worldUpdates; }
    void SetMaterial(CPPtr<CPMaterial> m) override { material = m; }
    int GetSize() const override { return sizeof(*this); }
    std::string GetClassName() const override { return "FakeRenderObject"; }

    D3DXMATRIX        world;
    int               worldUpdates = 0;
    CPPtr<CPMaterial> material;
};

// Knows the animations named in its table; records every start it is asked for.
class FakeAnimatedObject : public CPAnimatedObject {
public:
    // With the default empty table, no start ever changes the current name.
    explicit FakeAnimatedObject(std::set<std::string> names = {}) : table(std::move(names)) {}

    void SetWorldMatrix(const D3DXMATRIX& m) override { world = m; ++worldUpdates; }
    // Stored in material, which GetMaterial hands back.
    void SetSource(CPPtr<CPMaterial> m) override { material = m; }
    const std::string& GetCurrentAnimationName() const override { return current; }
    // Every request is recorded with its restart flag, known or not. Only a name in the table
    // becomes current, so an unknown request leaves the previous name in place.
    void StartAnimation(const SPAnimationRequest& request, bool restart) override
    {
        starts.emplace_back(request, restart);
        if (table.count(request.name))
            current = request.name;
    }
    // Draws nothing: it reports no vertices or indices, fills no buffers and ignores draw mode
    // changes.
    int32_t GetDrawMode() const override { return kDrawAnimated; }
    void SetDrawMode(int32_t) override {}
    int32_t GetVertexCount() const override { return 0; }
    int32_t GetIndexCount() const override { return 0; }
    void FillBuffers(SPVertex*, uint16_t*, uint16_t) override {}
    CPPtr<CPMaterial> GetMaterial() const override { return material; }
    int GetSize() const override { return sizeof(*this); }
    std::string GetClassName() const override { return "FakeAnimatedObject"; }

    std::set<std::string>                           table;
    std::string                                     current;
    std::vector<std::pair<SPAnimationRequest, bool>> starts;
    D3DXMATRIX                                      world;
    int                                             worldUpdates = 0;
    CPPtr<CPMaterial>                               material;
};

// A part animation whose step does nothing, for nodes that only need one to hold.
class FakePartAnimation : public CPPartAnimation {
public:
    void Execute() override {}
    int GetTaskType() const override { return kTaskTypeLevel; }
    int GetSize() const override { return sizeof(*this); }
    std::string GetClassName() const override { return "FakePartAnimation"; }
};

class FakeParticleSystem : public CPParticleSystem {
public:
    // The index is -1 by default. FakeFlameList passes the index it was asked for.
    explicit FakeParticleSystem(int flameIndex = -1)
        : CPParticleSystem(nullptr, std::vector<std::string>()), index(flameIndex) {}
    void Execute() override {}
    int GetTaskType() const override { return kTaskTypeLevel; }
    int GetSize() const override { return sizeof(*this); }
    std::string GetClassName() const override { return "FakeParticleSystem"; }

    int index;                                   // the prepared flame it was cloned from
};

// count prepared flames; every clone handed out is recorded by its index.
class FakeFlameList : public IPFlameList {
public:
    // GetFlame does not compare an index against count; count is only reported.
    explicit FakeFlameList(int flameCount) : count(flameCount) {}
    int GetFlameCount() const override { return count; }
    // Each call makes a new system, so asking twice for one index gives two distinct objects and
    // two entries in requested.
    CPPtr<IPTask> GetFlame(int i) override
    {
        requested.push_back(i);
        return CPPtr<IPTask>(new FakeParticleSystem(i));
    }

    int              count;
    std::vector<int> requested;
};

// Keeps each damage call as a Hit, in order, and writes the other callbacks as text into calls.
// For example, OnAttackFrame(0.5f) adds "attack1 0.500000", since std::to_string prints six
// decimals.
class FakeAIEntity : public AI_Entity {
public:
    struct Hit {
        Vec3  point, direction;
        float amount;
        bool  noEffect, oilOnly, weakOnly;
    };
    void OnDamage(const Vec3& p, const Vec3& d, float amount, bool noEffect, bool oilOnly,
                  bool weakOnly) override
    {
        hits.push_back({p, d, amount, noEffect, oilOnly, weakOnly});
    }
    void OnAnimationEnd() override { calls.push_back("end"); }
    void OnAttackFrame(float v) override { calls.push_back("attack1 " + std::to_string(v)); }
    void OnAttackFrame2(float v) override { calls.push_back("attack2 " + std::to_string(v)); }
    int GetSize() const override { return sizeof(*this); }
    std::string GetClassName() const override { return "FakeAIEntity"; }

    std::vector<Hit>         hits;
    std::vector<std::string> calls;
};

// Takes the base constructors and records, in call order, each position and rotation set on it.
// These overrides do not call the base.
class FakePhysicData : public CPPhysicData {
public:
    using CPPhysicData::CPPhysicData;
    void SetPosition(const Vec3& p) override { positions.push_back(p); }
    void SetRotation(const D3DXQUATERNION& q) override { rotations.push_back(q); }

    std::vector<Vec3>           positions;
    std::vector<D3DXQUATERNION> rotations;
};
