/*
 * Builds the pickup tests' world on top of the player fixture: it turns on the AI service before
 * the base setup builds the engine, defines four more effects of the recording kind, and builds a
 * 400 x 400 level with a camera and a car made of boxes only. The helpers spawn shots and return
 * the newest one, step physics and then weapons, and add enemies either as level nodes with a mark
 * or as counting entities in the AI list. Teardown releases the AI entities, car, level and marks,
 * then sweeps released objects before the base teardown.
 */
#include "PickupFixture.h"


namespace pickup_test {

void PickupFixture::SetUp()
{
    // This must come before the base SetUp, which copies services into the engine definition.
    services |= kServiceAI;
    PlayerFixture::SetUp();
    // A failed ASSERT in the base SetUp returns only from that call, so the rest of the setup is
    // stopped here.
    if (HasFatalFailure())
        return;
    for (const char* name : {"appear", "vanish", "take", "boom"})
        ASSERT_TRUE(weapons->DefinePrototype(name, CPRecordingShot::kKeyword, CPShot::kNoSound));
    level = std::make_unique<CPLevel>();
    level->SetExtent(400.0f, 400.0f);
    level->CreateCamera();
    plainCar = new CPPlayer;
    plainCar->SetBoundingObb(LevelBox(Vec3(), Vec3(1, 1, 1)));
    plainCar->GetCollisionBoxes().push_back(LevelBox(Vec3(), Vec3(1, 1, 1)));
    plainCar->SetPosition(Vec3(0, 0, 1));
    plainCar->UpdateMatrices();
    level->SetPlayer(plainCar);
    ai = engine->AI();
}

void PickupFixture::TearDown()
{
    if (ai)
        ai->GetEntityList().Clear();
    ai = nullptr;
    plainCar.Reset();
    level.reset();
    marks.clear();
    // The sweep runs after every reference above is dropped, while the engine still exists.
    IPMMObject::DeleteReleasedObjects();
    g_timeScale = 1.0f;
    SetSoundsSpeed(1.0f);
    PlayerFixture::TearDown();
}

void PickupFixture::Define(const std::string& name, const std::string& keyword, const std::string& params)
{
    EXPECT_TRUE(weapons->DefinePrototype(name, keyword, params)) << name;
}

CPShot* PickupFixture::Spawn(const std::string& name, const Vec3& position, const Vec3& direction)
{
    weapons->Spawn(name, &position, &direction, -1.0f, CPPtr<CPGameObject>(), nullptr);
    // Null when the spawn left no live shot; otherwise back() is the one just added.
    return weapons->GetLiveShots().empty() ? nullptr : weapons->GetLiveShots().back().Get();
}

void PickupFixture::Step(float delta)
{
    g_frameDelta = delta;
    physics->Execute();
    weapons->Execute();
}

CPPtr<CPGameObject> PickupFixture::Enemy(const std::string& name, const Vec3& position)
{
    CPPtr<CPGameObject> node = BoxNode(name, position, Vec3(0.5f, 0.5f, 0.5f));
    CPPtr<IPAIEntity> mark = new CPEnemyMark;
    // marks keeps a reference to the link, because the node receives only its raw pointer.
    marks.push_back(mark);
    node->SetAIEntity(mark.Get());
    level->AddEnemyObject(node);
    keep.push_back(node);
    return node;
}

CPPtr<CPCountingEnemy> PickupFixture::ListedEnemy()
{
    CPPtr<CPCountingEnemy> enemy = new CPCountingEnemy;
    ai->GetEntityList().AddEntity(CPPtr<AI_Entity>(enemy.Get()));
    return enemy;
}

std::vector<SPSpawn> PickupFixture::SpawnsOf(const std::string& name) const
{
    std::vector<SPSpawn> out;
    for (const SPSpawn& spawn : spawns)
        if (spawn.name == name)
            out.push_back(spawn);
    return out;
}

}   // namespace pickup_test
