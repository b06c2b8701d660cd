// The mission's head-up display (UpdateGameInterface) by table on a small running level: life,
// bombs, the selected weapon's and the fitted mine's icons, the cursor per weapon type, the
// checkpoint message and the arrow toward a checkpoint out of sight.
#include "LevelRunFixture.h"

#include "game/PGameInterface.h"
#include "interface/PInterface.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// A small display holding only what UpdateGameInterface looks up by name: the slot marker, weapon
// icons named like the weapons, the mine icons, the super weapon, the checkpoint banner, the
// arrow, the life, bomb, mine and checkpoint texts, and the four cursors the cursor test expects.
const char* const kHud =
    "gamemenu\nhud.tga,256,256\nlight,off,0,0,1,1,1,1\n"
    "window\nslot2 100,700,64,32,0,0,64,32,false\n"
    "window\nno_mina 200,700,32,32,0,0,32,32\n"
    "window\nhmgun 0,0,64,32,0,0,64,32,false\n"
    "window\nlgun 0,0,64,32,0,0,64,32,false\n"
    "window\nplasma 0,0,64,32,0,0,64,32,false\n"
    "window\nssrlauncher 0,0,64,32,0,0,64,32,false\n"
    "window\nfirethrower 0,0,64,32,0,0,64,32,false\n"
    "window\nmine_contact 0,0,32,32,0,0,32,32,false\n"
    "window\ncontact 0,0,32,32,0,0,32,32\n"
    "window\nsuper1 300,700,32,32,0,0,32,32,false\n"
    "window\nmines 240,700,32,32,0,0,32,32,false\n"
    "window\ncheckpoint 300,100,200,32,0,0,32,32,false\n"
    "window\narrow 0,0,32,32,0,0,32,32,false\n"
    "text\nlife \"small,10,10,\"\ntext\nbombs \"small,10,30,\"\ntext\nmines \"small,10,50,\"\n"
    "text\ncheckpoint \"small,300,100,\"\n"
    "cursor\nbullet cursor.rdf\ncursor\nrocket cursor.rdf\ncursor\nplazma cursor.rdf\ncursor\nshotgun cursor.rdf\n";

// The checkpoint text the display must write, compared byte for byte.
const char kMessage[] = "\xD1\xCB\xC5\xC4\xD3\xC9 \xCA \xD7\xC5\xCA\xCF\xCE\xC8\xCD\xD2\xD3!";

class HudDisplayTest : public LevelRunFixture {
protected:
    void SetUp() override
    {
        LevelRunFixture::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        gameData->Load();
        // The display's timers are static, so they are reset here and again in TearDown; otherwise
        // a message or arrow timer would carry over from one test to the next.
        CPGameInterface::ResetTimers();
        hud = new CPInterface;
        hud->LoadText(kHud, int(std::strlen(kHud)), 0);
    }
    void TearDown() override
    {
        hud.Reset();
        CPGameInterface::ResetTimers();
        LevelRunFixture::TearDown();
    }
    // A running level with its car at the origin facing +x and one checkpoint at (x, y).
    CPLevel* Run(float x, float y)
    {
        SPLevelSource source = Plain();
        source.Add("chk1_a", x, y, 0.0f);
        // Each call writes a level named "hud", so the side test can load a second level with the
        // checkpoint moved.
        WriteLevel("hud", source);
        CPLevel* level = Load("hud");
        EXPECT_TRUE(level->Start());
        Passes(16);
        return level;
    }
    void Update(float delta = 0.0f)
    {
        // The display reads the global frame delta; the default of 0 leaves its message and arrow
        // timers where they are.
        g_frameDelta = delta;
        CPGameInterface::Update(hud.Get());
    }
    bool Shown(const char* window) { return hud->FindWindow(window)->IsVisible(); }
    std::string Text(const char* item) { return hud->FindTextItem(item)->text; }
    SPCarSettings& Settings() { return gameData->GetRealCarSettings(); }

    CPPtr<CPInterface> hud;
};

TEST_F(HudDisplayTest, LifeInWholePercentAndTheSuperWeaponCount)
{
    CPPlayer* car = Run(40.0f, 0.0f)->GetPlayer().Get();
    const struct { float health, max; int bombs; const char* life; const char* count; } cases[] = {
        {37.9f, 100.0f, 3, "037", "03"}, {100.0f, 150.0f, 0, "066", "00"}, {50.0f, 0.0f, 12, "000", "12"}};
    for (const auto& c : cases) {
        car->SetHealth(c.health);
        car->SetMaxHealth(c.max);
        Settings().superWeaponCount = c.bombs;
        Update();
        EXPECT_EQ(Text("life"), c.life) << c.health << "/" << c.max;
        EXPECT_EQ(Text("bombs"), c.count);
        EXPECT_TRUE(Shown("super1"));
        EXPECT_FALSE(Shown("contact"));
    }
}

TEST_F(HudDisplayTest, OnlyTheSelectedWeaponsIconShowsWhereTheMarkerStands)
{
    CPPlayer* car = Run(40.0f, 0.0f)->GetPlayer().Get();
    Settings().weapon1 = "hmgun";
    Settings().weapon2 = "lgun";
    Settings().weapon3 = "";
    // Slot 1 holds weapon2, so the lgun icon must take the place of the slot2 marker and hide the
    // marker.
    car->SetCurrentSlot(1);
    Update();
    EXPECT_TRUE(Shown("lgun"));
    EXPECT_EQ(hud->FindWindow("lgun")->GetX(), hud->FindWindow("slot2")->GetX());
    EXPECT_EQ(hud->FindWindow("lgun")->GetY(), hud->FindWindow("slot2")->GetY());
    EXPECT_NE(hud->FindWindow("lgun")->GetY(), 0.0f);
    EXPECT_FALSE(Shown("slot2"));
    car->SetCurrentSlot(0);                                  // a switch: the old icon goes
    Update();
    EXPECT_TRUE(Shown("hmgun"));
    EXPECT_FALSE(Shown("lgun"));
    car->SetCurrentSlot(2);                                  // an empty slot: no icon
    Update();
    EXPECT_FALSE(Shown("hmgun"));
    EXPECT_FALSE(Shown("lgun"));
}

TEST_F(HudDisplayTest, TheMineIconAndCountOrNoMine)
{
    CPPlayer* car = Run(40.0f, 0.0f)->GetPlayer().Get();
    // Any mine the car already has is removed first, so the no-mine state can be checked.
    if (car->IsMineFitted()) {
        SPMineInfo none;
        car->FitMine("", none);
    }
    Update();
    if (!car->IsMineFitted()) {
        EXPECT_EQ(Text("mines"), "00");
        EXPECT_TRUE(Shown("no_mina"));
    }
    SPMineInfo mine;
    mine.capacity = 5;
    car->FitMine("mine_contact", mine);
    ASSERT_TRUE(car->IsMineFitted());
    // A capacity of 5 at a charge of 0.6 gives 3 mines, shown as "03".
    car->SetMineCharge(0.6f);
    Update();
    EXPECT_EQ(Text("mines"), "03");
    EXPECT_TRUE(Shown("mines"));
    EXPECT_TRUE(Shown("mine_contact"));
    EXPECT_FALSE(Shown("no_mina"));
    EXPECT_EQ(hud->FindWindow("mine_contact")->GetX(), hud->FindWindow("no_mina")->GetX());
    EXPECT_NE(hud->FindWindow("mine_contact")->GetX(), 0.0f);
}

TEST_F(HudDisplayTest, TheCursorFollowsTheWeaponType)
{
    CPPlayer* car = Run(40.0f, 0.0f)->GetPlayer().Get();
    const struct { const char* weapon; const char* cursor; } cases[] = {
        {"hmgun", "bullet"}, {"ssrlauncher", "rocket"}, {"plasma", "plazma"}, {"firethrower", "shotgun"},
        {"no such gun", "shotgun"}};                         // type 9: unchanged
    for (const auto& c : cases) {
        Settings().weapon1 = c.weapon;
        car->SetCurrentSlot(0);
        car->SelectWeapon();
        Update();
        EXPECT_EQ(hud->GetCursorItemName(), c.cursor) << c.weapon;
        EXPECT_TRUE((*hud->GetCursorItems().Find(c.cursor))->IsVisible()) << c.weapon;
    }
}

TEST_F(HudDisplayTest, TheMessageShowsForFourSecondsAndNoArrowWhileTheCheckpointIsInView)
{
    // The checkpoint lies 40 units straight ahead, inside the chase camera's view.
    Run(40.0f, 0.0f);
    for (int call = 1; call <= 16; ++call) {
        Update(0.25f);
        const bool message = call < 16;                      // 4.0 s reached at the 16th call
        EXPECT_EQ(Shown("checkpoint"), message) << call;
        EXPECT_EQ(Text("checkpoint"), message ? kMessage : "") << call;
        EXPECT_FALSE(Shown("arrow")) << call;
        // While the checkpoint is in view, the arrow's timer never starts.
        EXPECT_EQ(CPGameInterface::GetArrowTimer(), 0.0f) << call;
    }
}

TEST_F(HudDisplayTest, BehindTheCarTheArrowBlinksAtTheEdgePointingThere)
{
    // 60 units behind a car facing +x puts the checkpoint out of view.
    Run(-60.0f, 0.0f);
    const float delta = 0.125f;
    bool shown[8];
    for (bool& s : shown) {
        Update(delta);
        s = Shown("arrow");
    }
    // Toggled at every 0.25 s: hidden, shown at 0.25, hidden at 0.5, ...
    const bool expected[8] = {false, true, true, false, false, true, true, false};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(shown[i], expected[i]) << i;
    // The chase camera looks along the car's heading: behind the car is the bottom edge.
    CPWindow* arrow = hud->FindWindow("arrow");
    // The display's units (1024 x 768, scaled to the 4:3 window).
    EXPECT_NEAR(arrow->GetX(), 512.0f, 1e-2f);
    EXPECT_NEAR(arrow->GetY(), 768.0f - 15.0f, 1e-2f);               // 15 units in
    EXPECT_NEAR(std::fabs(arrow->GetAngle()), float(M_PI), 1e-4f);   // pointing down

    CPLevel* level = CPLevel::GetInstance();                        // the car passes it: both go
    const Vec3 car = level->GetPlayer()->GetPosition();
    // Moving the checkpoint onto the car lets the next pass count it as reached.
    level->MoveCurrentCheckpoint(car.x, car.y);
    Passes(1);
    ASSERT_FALSE(level->GetCurrentCheckpoint());
    Update(delta);
    EXPECT_FALSE(Shown("arrow"));
    EXPECT_FALSE(Shown("checkpoint"));
    // Passing the checkpoint also clears the message timer.
    EXPECT_EQ(CPGameInterface::GetMessageTimer(), 0.0f);
}

TEST_F(HudDisplayTest, ToEitherSideTheArrowPointsToOppositeSideEdges)
{
    float x[2], angle[2];
    for (int side = 0; side < 2; ++side) {
        // A fresh level each time, with the checkpoint 80 units to the car's left or right.
        Run(0.0f, side == 0 ? 80.0f : -80.0f);
        Update(0.0f);
        CPWindow* arrow = hud->FindWindow("arrow");
        x[side] = arrow->GetX();
        angle[side] = arrow->GetAngle();
        EXPECT_NEAR(std::fabs(angle[side]), float(M_PI) / 2.0f, 0.35f) << side;   // sideways, a little up
    }
    // min and max are used because the test does not fix which side maps to which screen edge; one
    // arrow must sit 15 units in from each side.
    EXPECT_NEAR(std::min(x[0], x[1]), 15.0f, 1e-2f);
    EXPECT_NEAR(std::max(x[0], x[1]), 1024.0f - 15.0f, 1e-2f);
    // Opposite signs mean the two arrows point to opposite sides.
    EXPECT_LT(angle[0] * angle[1], 0.0f);
}

TEST_F(HudDisplayTest, WithoutALevelOnlyTheLevelFreePartsRun)
{
    Settings().superWeaponCount = 7;
    // Without Run there is no level: the bomb count comes from the car settings alone, and the
    // life text stays empty.
    Update(0.25f);
    EXPECT_EQ(Text("bombs"), "07");
    EXPECT_EQ(Text("life"), "");
    EXPECT_FALSE(Shown("arrow"));
    // A null display must be handled without effect.
    CPGameInterface::Update(nullptr);
}

} // namespace

namespace {

// The shipped display (hud1024.int): an arrow toward a checkpoint straight ahead beyond the view
// (the top edge, where the time's panel stands) or straight behind (the bottom edge, by the
// bombs' panel) keeps its place across the screen but stands clear of every panel, so it shows.
TEST_F(HudDisplayTest, OnTheShippedDisplayTheArrowStandsClearOfThePanels)
{
    std::ifstream file(std::string(KORSAVIA_GAME_DIR) + "/Data/Interface/hud1024.int", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(text.empty());
    hud = new CPInterface;
    hud->LoadText(text.data(), int(text.size()), 0);
    // 300 units ahead is beyond the view and puts the arrow at the top edge; -60 puts it behind,
    // at the bottom edge.
    for (float ahead : {300.0f, -60.0f}) {
        SCOPED_TRACE(ahead);
        Run(ahead, 0.0f);
        Update(0.0f);
        const CPWindow* arrow = hud->FindWindow("arrow");
        ASSERT_NE(arrow, nullptr);
        EXPECT_NEAR(arrow->GetX(), 512.0f, 1.0f) << "straight " << (ahead > 0 ? "ahead" : "behind");
        const float half = arrow->GetWidth() * 0.5f;
        int panels = 0;
        for (const CPPtr<CPWindow>& panel : hud->GetElements()) {
            const std::string& name = panel->GetName();
            // Only windows whose names contain "panel" or "frame" are checked.
            if (name.find("panel") == std::string::npos && name.find("frame") == std::string::npos)
                continue;
            ++panels;
            // The arrow counts as apart when the extent from half its width before its position to
            // its full width after it lies wholly on one side of the panel.
            const bool apart = arrow->GetX() + arrow->GetWidth() <= panel->GetX() ||
                               arrow->GetX() - half >= panel->GetX() + panel->GetWidth() ||
                               arrow->GetY() + arrow->GetHeight() <= panel->GetY() ||
                               arrow->GetY() - half >= panel->GetY() + panel->GetHeight();
            EXPECT_TRUE(apart) << "the arrow at (" << arrow->GetX() << ", " << arrow->GetY() << ") lies on " << name;
        }
        // At least five panels must have been checked, so the check cannot pass on an empty set.
        EXPECT_GE(panels, 5);
    }
}

} // namespace
