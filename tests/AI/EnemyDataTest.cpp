// Every enemy type, the demo's and the test types: its model has the animations its type
// needs, the report frames lie inside them, its sounds and weapon are known, and its ground ray
// does not meet its own model.
#include "EnemyFixture.h"

#include "Render/animation/PAnimatedObject.h"
#include "Render/animation/PAnimation.h"

#include <fstream>
#include <set>
#include <sstream>

namespace {

class EnemyDataTest : public EnemyFixture {};

// The names of the demo's sound table, and the fixture's own.
std::set<std::string> SoundNames()
{
    const std::vector<std::string> demo = EnemyFixture::DemoSoundNames();
    std::set<std::string> names(demo.begin(), demo.end());
    names.insert({"shot", "step", "fuse", "none", ""});
    return names;
}

TEST_F(EnemyDataTest, EveryTypeIsShapedAsAnEnemyMustBe)
{
    const std::set<std::string> sounds = SoundNames();
    const std::set<std::string> weapons = {"hmgun", "hmgun2", "rocket", "rocket2", "plasma", "mgun", "lgun", "shotgun"};
    ASSERT_NE(task->GetTypes().Find("mute"), nullptr);
    ASSERT_NE(task->GetTypes().Find("shooter"), nullptr);
    ASSERT_NE(task->GetTypes().Find("exploder"), nullptr);
    float x = -60.0f;
    for (const auto& pair : task->GetTypes()) {
        const std::string& name = pair.first;
        const SPAIType& type = pair.second;
        CPPtr<AI_Entity> enemy = Add(name, x += 6.0f, -60.0f);
        ASSERT_TRUE(enemy);
        const CPPtr<CPGameObject>& root = enemy->GetGameObject();
        auto* drawable = dynamic_cast<CPAnimatedObject*>(root->GetDrawable().Get());
        ASSERT_NE(drawable, nullptr) << name << ": the root is animated";
        EXPECT_FALSE(root->GetChildren().empty()) << name << ": the children carry the model";
        ASSERT_NE(Data(root), nullptr);
        EXPECT_NE(Data(root)->GetRigidBody(), nullptr) << name << ": a rigid body";

        std::vector<std::pair<std::string, const SPAIAttack*>> needed = {{"run", nullptr}, {"death1", nullptr}, {"death2", nullptr}};
        if (type.canFire)
            needed.push_back({"fire", &type.fire});
        if (type.canMelee)
            needed.push_back({"melee1", &type.melee1});
        if (type.canMelee && type.meleeCount > 1)
            needed.push_back({"melee2", &type.melee2});
        for (const auto& [animationName, attack] : needed) {
            CPAnimation* animation = drawable->FindAnimation(animationName);
            ASSERT_NE(animation, nullptr) << name << " has no " << animationName;
            if (attack) {
                EXPECT_GE(attack->firstFrame, 0) << name << " " << animationName;
                EXPECT_LT(attack->firstFrame, animation->GetFrameCount()) << name << " " << animationName;
                EXPECT_LT(attack->secondFrame, animation->GetFrameCount()) << name << " " << animationName;
            }
        }
        if (type.canFire) {
            EXPECT_TRUE(weapons.count(type.weapon)) << name << ": fires " << type.weapon;
        }
        if (type.weapon == "explosion") {
            EXPECT_EQ(type.melee1.secondFrame, -1) << name << ": an exploder explodes at one frame";
        }
        for (const auto& sound : *type.sounds)
            EXPECT_TRUE(sounds.count(sound.second)) << name << ": sound " << sound.second;
        const std::string* group = task->GetGroupSounds().Find(name);
        EXPECT_TRUE(!group || sounds.count(*group)) << name << ": group sound " << *group;

        // The ground ray from the body's centre meets nothing of the enemy's own model.
        SPLevelQuery query;
        query.start = root->GetPosition();
        query.direction = Vec3(0, 0, -1);
        query.length = type.height + 0.5f;
        EXPECT_FALSE(root->Pick(query)) << name << ": the ground ray meets its own model";
        // And the level's ray meets the ground.
        SPLevelQuery ground = query;
        ground.ignored = CPPtr<CPGameObject>(car.Get());
        EXPECT_TRUE(level->CrossRay(ground, true)) << name;
        EXPECT_NE(ground.hitOwner, root) << name;
    }
}

} // namespace
