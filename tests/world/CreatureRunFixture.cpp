#include "CreatureRunFixture.h"

#include "PLevelGroundTextures.h"
#include "physics/PPhysicData.h"
#include "platform/physics/PPhysicsBody.h"
#include "support/GameSourceFile.h"

void CreatureRunFixture::SetUp()
{
    LevelRunFixture::SetUp();
    if (IsSkipped() || HasFatalFailure())
        return;
    // The demo weapons.dat over the fixture's two recording lines (they stay: the demo's own
    // lines of those names come second and are logged as duplicates).
    game->Write("Data/weapons.dat", ReadStagedFile("Data/weapons.dat"));
    ASSERT_TRUE(weapons->LoadFile(CPWeaponsSystem::kFileName));
}

std::vector<std::string> CreatureRunFixture::DemoTypeNames()
{
    std::vector<std::string> names;
    std::istringstream in(ReadStagedFile("Data/ai.dat"));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line.rfind("//", 0) == 0)
            continue;
        names.push_back(line.substr(0, line.find(' ')));
    }
    return names;
}

CPLevel* CreatureRunFixture::StartPens(int count, float carX, float carY, float heading)
{
    SPLevelSource source;
    source.width = 200.0f;
    source.depth = 200.0f;
    source.hasSun = true;
    source.Add("player", carX, carY, 0.0f, heading);
    // A pen: the back wall across, two side walls along y, open to the north (-y).
    for (int i = 0; i < count; ++i) {
        const float x = PenX(i, count);
        source.Add("barrier", x, kPenBackY, 0.0f, 0.0f);
        source.Add("barrier", x - 2.3f, kPenBackY - 2.0f, 0.0f, 90.0f);
        source.Add("barrier", x + 2.3f, kPenBackY - 2.0f, 0.0f, 90.0f);
    }
    WriteLevel("pens", source);
    EXPECT_TRUE(CPLevelGroundTextures::SaveAll(source, "pens")) << "the ground's colour and grain";
    CPLevel* level = Load("pens");
    if (!level || !level->Start())
        return nullptr;
    return level;
}

void CreatureRunFixture::PlaceCar(const Vec3& at)
{
    CPPtr<CPPlayer> car = CPLevel::GetInstance()->GetPlayer();
    car->SetPosition(at);
    car->UpdateMatrices();
    if (CPPhysicData* data = CPPhysicData::For(car.Get()))
        if (CPPhysicsBody* body = data->GetRigidBody()) {
            body->SetPos(at);
            body->SetVelocity(Vec3(0, 0, 0));
            body->SetAngularMomentum(Vec3(0, 0, 0));
        }
}
