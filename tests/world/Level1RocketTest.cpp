// In the demo level "level1": the player's guided rocket (the demo line "srocket1" and its
// explosion "rocket_exp1") fired at an enemy explodes at it, pushes it, damages it and sets it
// alight (with the first flame of flames.dat).
#include "LevelRunFixture.h"

#include "Render/particles/PParticlesManager.h"
#include "physics/PPhysicData.h"
#include "platform/physics/PPhysicsBody.h"
#include "world/shots/PSExplosion.h"
#include "core/PFrameOrder.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// The demo weapons.dat lines of those names.
std::string DemoLines(const std::vector<std::string>& names)
{
    std::ifstream in(std::string(KORSAVIA_GAME_DIR) + "/Data/weapons.dat");
    std::string line, out;
    while (std::getline(in, line))
        for (const std::string& name : names)
            if (line.rfind(name + " ", 0) == 0)
                out += line + "\n";
    return out;
}

}   // namespace

TEST_F(LevelRunFixture, ARocketFiredAtAnEnemyInLevel1ExplodesPushesDamagesAndBurnsIt)
{
    std::filesystem::copy_file(std::string(KORSAVIA_GAME_DIR) + "/Data/Levels/level1.lvl", "Data/Levels/level1.lvl");
    CPPtr<CPParticlesManager> particles = new CPParticlesManager;
    particles->SetPriority(frame_order::kParticles);
    ASSERT_TRUE(kernel->AddTask(CPPtr<IPTask>(particles.Get()))) << "the particle tables load";
    const std::string lines = DemoLines({"srocket1", "rocket_exp1", "sparks1", "debris1"});
    weapons->LoadText(lines.data(), int(lines.size()));
    CPLevel* level = Load("level1");
    ASSERT_TRUE(level->Start());
    Passes(8);

    // A creature on open ground east of the start, the rocket fired at it from 14 units away.
    CPPtr<AI_Entity> enemy = ai->AddEnemy("mute", -60.0f, -100.0f);
    ASSERT_TRUE(enemy);
    CPPtr<CPGameObject> node = enemy->GetGameObject();
    node->SetFlameType(0);
    Passes(2);
    const float life = enemy->GetLife();
    const Vec3 at = node->GetPosition();
    const Vec3 from = at + Vec3(-14.0f, 0.0f, 0.5f);
    const Vec3 along = (at - from).normalize();
    weapons->Spawn("srocket1", &from, &along, -1.0f, CPPtr<CPGameObject>(), nullptr);

    // The creature walks on its own: the push shows as a jump of its velocity away from the
    // blast (+x) in the pass the explosion goes off.
    bool exploded = false, pushed = false;
    float walkX = 0.0f;
    for (int pass = 0; pass < 32 && !exploded; ++pass) {
        const CPPhysicData* data = CPPhysicData::For(node.Get());
        ASSERT_TRUE(data && data->GetRigidBody());
        walkX = data->GetRigidBody()->GetVelocity().x;
        Pass();
        for (const CPPtr<CPShot>& shot : weapons->GetLiveShots())
            exploded |= dynamic_cast<CPSExplosion*>(shot.Get()) != nullptr;
        if (exploded)
            pushed = data->GetRigidBody()->GetVelocity().x > walkX + 0.5f;
    }
    EXPECT_TRUE(exploded) << "the rocket's explosion went off";
    EXPECT_TRUE(pushed) << "the blast pushed the creature away from it";
    EXPECT_LT(enemy->GetLife(), life) << "damaged";
    EXPECT_TRUE(node->FindChild("flame")) << "set alight";
    EXPECT_EQ(node->GetFlameType(), -1) << "it burns once";

    level->Stop();
    CPLevel::DeleteLevel();
    Passes(2);
    particles->ClearParticles();
}
