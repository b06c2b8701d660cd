// PhysicsFixture.h - a physics task with its world, nodes carrying physic data, a settable frame
// delta and timer, and a recording AI entity for hits; the services come from the engine
// assembly (a test may ask for more before SetUp).
#pragma once
#include "Render/objects/PRenderObject.h"
#include "app/PEngine.h"
#include "core/PGlobalTimer.h"
#include "core/PPtr.h"
#include "physics/PPhysicData.h"
#include "physics/PPhysics.h"
#include "physics/PPlayerCar.h"
#include "scene/IPAIEntity.h"
#include "scene/PGameObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class RecordingEntity : public IPAIEntity {
public:
    struct Hit { float amount; bool weak; };
    void OnDamage(const Vec3&, const Vec3&, float amount, bool, bool, bool weakOnly) override
    {
        hits.push_back({amount, weakOnly});
    }
    void OnAnimationEnd() override {}
    void OnAttackFrame(float) override {}
    void OnAttackFrame2(float) override {}
    int GetSize() const override { return sizeof(*this); }
    std::string GetClassName() const override { return "RecordingEntity"; }

    std::vector<Hit> hits;
};

class PhysicsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_frameDelta = 0.0f;
        MakeEngine();
    }
    void TearDown() override
    {
        SetPlayerCarSource(nullptr);
        physics = nullptr;
        timer = nullptr;
        engine.reset();
        g_frameDelta = 0.0f;
    }

    // The engine of the services asked for (a fresh one: the earlier one goes first).
    void MakeEngine()
    {
        physics = nullptr;
        timer = nullptr;
        engine.reset();
        SPEngineDef def;
        def.services = services;
        def.audioBackend = audioBackend;
        engine = std::make_unique<CPEngine>(def);
        engine->StartTasks();
        timer = engine->Timer();
        physics = engine->Physics();
    }

    // A flat quad of side 200 at z = 0 as the terrain mesh, then Init.
    void InitWithGround(float z = 0.0f)
    {
        physics->AddStaticMesh(MakeQuadMesh(Vec3(0, 0, z), 100.0f));
        physics->Init();
    }

    // A node at the position holding a render object: a square of the half size at its z = 0.
    CPPtr<CPRenderObject> MakeQuadMesh(const Vec3& position, float half, std::vector<uint16_t> extra = {})
    {
        CPPtr<CPGameObject> node = new CPGameObject("ground");
        node->SetPosition(position);
        node->UpdateMatrices();
        nodes.push_back(node);
        CPPtr<CPRenderObject> mesh = new CPRenderObject(node.Get());
        std::vector<SPVertex> v(4);
        const float corners[4][2] = {{-half, -half}, {half, -half}, {half, half}, {-half, half}};
        for (int i = 0; i < 4; ++i) {
            v[size_t(i)] = SPVertex{};
            v[size_t(i)].x = corners[i][0];
            v[size_t(i)].y = corners[i][1];
        }
        std::vector<uint16_t> indices = {0, 1, 2, 0, 2, 3};
        indices.insert(indices.end(), extra.begin(), extra.end());
        mesh->SetGeometry(v, indices);
        return mesh;
    }

    // A node with physic data: one box shape of full sizes (x, height, y order of the record).
    CPPtr<CPGameObject> MakeNode(const Vec3& position, float mass, const Vec3& size = Vec3(1, 1, 1),
                                 const char* name = "crate")
    {
        CPPtr<CPGameObject> node = new CPGameObject(name);
        SPPhysicsDesc desc;                      // as the model loader gives it
        desc.inertiaX = size.x;
        desc.inertiaY = size.y;
        desc.inertiaHeight = size.z;
        desc.mass = mass;
        SPShapeRecord shape;
        shape.size[0] = size.x;
        shape.size[1] = size.z;
        shape.size[2] = size.y;
        desc.shapes.push_back(shape);
        node->SetPhysicsDesc(desc);
        EXPECT_NE(CPPhysicData::For(node.Get()), nullptr);
        node->SetPosition(position);
        nodes.push_back(node);
        return node;
    }

    static CPPhysicData* Data(const CPPtr<CPGameObject>& node)
    {
        return dynamic_cast<CPPhysicData*>(node->GetPhysicData().Get());
    }

    // Frames of the delta (s of game time).
    void Frames(int count, float delta)
    {
        g_frameDelta = delta;
        for (int i = 0; i < count; ++i)
            physics->Execute();
    }
    // Frames of exactly one step each.
    void StepFrames(int count) { Frames(count, CPPhysics::kStep / CPPhysics::kTimeScale * 1.0001f); }

    unsigned                         services = kServiceTimer | kServicePhysics;   // set before SetUp
    IPAudioBackend*                  audioBackend = nullptr;                       // with kServiceAudio
    std::unique_ptr<CPEngine>        engine;
    CPGlobalTimer*                   timer = nullptr;
    CPPhysics*                       physics = nullptr;
    std::vector<CPPtr<CPGameObject>> nodes;
};
