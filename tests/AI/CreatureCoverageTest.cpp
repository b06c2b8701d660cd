// The demo "Data\ai.dat" as a whole: the fifteen type names, and together they cover every
// weapon of the fire table, the three kinds of fighter, both melee counts, both bleeders, a
// model facing off the y axis, the group sounds; every model is low-poly and loads as itself.
#include "EnemyFixture.h"

#include "Render/animation/PAnimatedObject.h"
#include "Render/animation/PAnimation.h"

#include <set>

namespace {

class CreatureCoverageTest : public EnemyFixture {};

// Triangles of the first frame of name over every node of the model.
size_t Triangles(const CPPtr<CPGameObject>& node, const std::string& name)
{
    size_t count = 0;
    if (auto* drawable = dynamic_cast<CPAnimatedObject*>(node->GetDrawable().Get()))
        if (CPAnimation* animation = drawable->FindAnimation(name); animation && animation->GetFrameCount() > 0)
            count += animation->GetFrame(0)->GetIndices().size() / 3;
    for (const CPPtr<CPGameObject>& child : node->GetChildren())
        count += Triangles(child, name);
    return count;
}

}   // namespace

TEST_F(CreatureCoverageTest, TheDemoTypesCoverWhatTheEnemiesCanDo)
{
    std::set<std::string> names;
    for (const std::vector<std::string>& fields : DemoTypeLines())
        names.insert(fields[0]);
    EXPECT_EQ(names, (std::set<std::string>{"mute", "cybe", "tankjr", "scav", "anubis", "beast", "fat", "junkie",
                                            "gunmute", "pgirl", "oran", "shotgunner", "zombie", "snower", "boxer"}));

    const std::vector<std::string> soundList = DemoSoundNames();
    const std::set<std::string> sounds(soundList.begin(), soundList.end());
    std::set<std::string> weapons, bleeders;
    std::set<int> meleeCounts;
    bool meleeOnly = false, fireOnly = false, mixed = false, offAxis = false;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const SPAIType* type = task->GetTypes().Find(name);
        ASSERT_NE(type, nullptr);
        if (type->canFire || type->weapon == "explosion")
            weapons.insert(type->weapon);
        bleeders.insert(type->bloodEffect);
        meleeOnly = meleeOnly || (type->canMelee && !type->canFire);
        fireOnly = fireOnly || (type->canFire && !type->canMelee);
        mixed = mixed || (type->canFire && type->canMelee);
        offAxis = offAxis || std::fabs(type->referenceDirection.x) > 0.5f;
        if (type->canMelee) {
            meleeCounts.insert(type->meleeCount);
            EXPECT_TRUE(type->meleeCount == 1 || type->meleeCount == 2) << "melee count " << type->meleeCount;
        } else {
            // One that cannot strike evades, yet still fires from outside its evade range.
            EXPECT_GT(type->evadeRange, 0.0f);
            EXPECT_LT(type->evadeRange, type->fireRange);
        }
        if (type->weapon == "explosion") {
            EXPECT_TRUE(type->canMelee) << "an exploder blows up with its blow";
            EXPECT_EQ(type->meleeCount, 1);
            EXPECT_EQ(type->melee1.secondFrame, -1) << "one report frame: it blows up once";
        }
        EXPECT_TRUE(type->bloodEffect == "blood1" || type->bloodEffect == "oil1") << type->bloodEffect;
        const std::string* group = task->GetGroupSounds().Find(name);
        ASSERT_NE(group, nullptr);
        EXPECT_TRUE(*group == "none" || sounds.count(*group)) << "group sound " << *group;

        const CPPtr<AI_Entity>* prototype = task->GetPrototypes().Find(name);
        ASSERT_TRUE(prototype && *prototype);
        const size_t triangles = Triangles((*prototype)->GetGameObject(), "run");
        EXPECT_GT(triangles, 0u);
        EXPECT_LE(triangles, 400u) << "low-poly";
    }
    EXPECT_EQ(weapons, (std::set<std::string>{"hmgun", "hmgun2", "rocket", "rocket2", "plasma", "mgun", "lgun",
                                              "shotgun", "explosion"}));
    EXPECT_EQ(bleeders, (std::set<std::string>{"blood1", "oil1"}));
    EXPECT_EQ(meleeCounts, (std::set<int>{1, 2}));
    EXPECT_TRUE(meleeOnly && fireOnly && mixed);
    EXPECT_TRUE(offAxis) << "one model faces off the y axis";
    int groups = 0;
    for (const std::string& name : names)
        groups += *task->GetGroupSounds().Find(name) != "none";
    EXPECT_GE(groups, 3) << "the swarming types call to each other";
    // Every model loaded as itself: no fallback, no empty stand-in.
    for (const std::string& line : log.Lines()) {
        EXPECT_EQ(line.find("wrong.rdf"), std::string::npos) << line;
        EXPECT_EQ(line.find("could not be built"), std::string::npos) << line;
    }
}
