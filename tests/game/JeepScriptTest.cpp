// The demo car script "jeep.lua" as shipped: the commands it hears and the car functions it
// calls, recorded by stand-ins defined before the script's own text.
#include "Input/NInput.h"
#include "core/PGlobalTimer.h"
#include "platform/input/PInjectedInputBackend.h"
#include "support/GameSourceFile.h"
#include "support/ScriptFixture.h"

#include <cstdio>
#include <fstream>
#include <vector>

namespace {

// Each car function the script calls on an event appends "Name(args)" to the global "calls";
// the functions of every frame (driving, aiming) leave their last call in "frame".
const char kStandIns[] = R"(
calls, frame = "", ""
local perFrame = {SetCarParams = true, CrossInterfaceRay = true, SetWeaponPos = true}
local function Record(name)
    return function(...)
        local args = {}
        for i, v in ipairs({...}) do args[i] = type(v) == "userdata" and PointerToString(v) or tostring(v) end
        local call = name .. "(" .. table.concat(args, ",") .. ") "
        if perFrame[name] then
            frame = (name == "SetCarParams") and call or frame .. call
        else
            calls = calls .. call
        end
        if name == "CrossInterfaceRay" then return true, nil, 7, 8, 0 end
        return true
    end
end
Release = function() end
for _, name in ipairs({"SetCarParams", "SetShot", "SetMineShot", "SetPrevWeapon", "SetNextWeapon", "SmartBomb",
                       "DamagePlayer", "CrossInterfaceRay", "SetWeaponPos"}) do
    _G[name] = Record(name)
end
GetPlayerPosition = nil
-- The enemies in view, as GetEnemiesOnScreen gives them, from the global "screen" (Lua text of
-- the table); each enemy is a name, placed in the world by "placeOf".
screen = "{}"
GetEnemiesOnScreen = function() return loadstring("return " .. screen)() end
local placeOf = {a = {1, 2, 3}, b = {4, 5, 6}}
GetEnemyPosition = function(enemy)
    local p = placeOf[enemy]
    if p then return p[1], p[2], p[3] end
end
)";

// The car's fitted weapons as GetRealCarInfo gives them, from the global "fitted" ("mgun,,rlauncher":
// slot 2 empty); its other nine values do not matter here.
const char kFitted[] = R"(
fitted = "mgun,,rlauncher"
GetRealCarInfo = function()
    local slots = {}
    for name in string.gmatch(fitted .. ",", "([^,]*),") do table.insert(slots, name) end
    return slots[1], slots[2], slots[3]
end
)";

class JeepScriptTest : public CPScriptFixture {
protected:
    void SetUp() override
    {
        CPScriptFixture::SetUp();
        ASSERT_TRUE(StartShippedScript("jeep", "t_level action_listener interface", kStandIns + std::string(kFitted)));
        Passes(1);
    }
    std::string Frame() { return Text("jeep", "frame"); }
    std::string Calls()
    {
        const std::string calls = Text("jeep", "calls");
        SetText("jeep", "calls", "");
        return calls;
    }
    void Send(const std::string& command, const std::string& params)
    {
        manager->SendCommand("jeep", command, params);
        Passes(1);
    }
};

TEST_F(JeepScriptTest, DrivesFiresAndAimsOnlyOnceTheLevelHasSentTheEngine)
{
    Send("add_object", "42");
    Send("key_action", "forward,1");
    EXPECT_EQ(Calls(), "");
    EXPECT_EQ(Frame(), "") << "no engine yet: a car in a menu scene is not driven";

    Send("set_car_params", "20.000000,1.500000,2.000000");
    EXPECT_EQ(Frame(), "SetCarParams(42,0,0) CrossInterfaceRay(0.5,0.5) SetWeaponPos(7,8,0) ");
    // Standing (no level: the speed reads 0), the throttle pulls 2.5 times the engine's force
    // and full lock is 0.6 times its multiplier.
    Send("key_action", "forward,1");
    EXPECT_EQ(Frame(), "SetCarParams(42,3.75,0) CrossInterfaceRay(0.5,0.5) SetWeaponPos(7,8,0) ");
    Send("key_action", "turn_left,1");            // positive steering turns the car left
    EXPECT_EQ(Frame().substr(0, 25), "SetCarParams(42,3.75,1.2)");
    Send("key_action", "turn_left,0");
    Send("key_action", "turn_right,1");
    EXPECT_EQ(Frame().substr(0, 25), "SetCarParams(42,3.75,-1.2");
    Send("key_action", "forward,0");
    Send("key_action", "turn_right,0");
    Send("key_action", "back,1");
    EXPECT_EQ(Frame().substr(0, 25), "SetCarParams(42,-3.75,0) ");
    Send("key_action", "back,0");
    Send("mouse_move", "0.250000,0.750000");
    EXPECT_EQ(Frame(), "SetCarParams(42,0,0) CrossInterfaceRay(0.25,0.75) SetWeaponPos(7,8,0) ");
    EXPECT_EQ(Calls(), "");

    Send("key_action", "fire,1");
    Send("key_action", "fire,0");
    Send("key_action", "drop_mine,1");
    Send("key_action", "next_weapon,1");
    Send("key_action", "next_weapon,0");          // a release steps nothing
    Send("key_action", "prev_weapon,1");
    Send("key_action", "super_weapon,1");
    Send("damage", "12.500000");
    EXPECT_EQ(Calls(), "SetShot(42,true) SetShot(42,false) SetMineShot(42,true) SetNextWeapon(42) "
                       "SetPrevWeapon(42) SmartBomb() DamagePlayer(42,12.5) ");

    Send("delete_object", "42");
    SetText("jeep", "frame", "");
    Send("key_action", "fire,1");
    EXPECT_EQ(Calls(), "") << "the car has gone";
    EXPECT_EQ(Frame(), "");
}

TEST_F(JeepScriptTest, ANewCarStartsWithNoKeyDownWhateverTheLastCarHeld)
{
    Send("add_object", "42");
    Send("set_car_params", "20.000000,1.500000,2.000000");
    Send("key_action", "back,1");
    Send("key_action", "turn_left,1");
    Send("delete_object", "42");                 // the car destroyed with the keys down
    Send("key_action", "back,0");                // let go on the result screen: no car to hear it
    Send("key_action", "turn_left,0");
    Send("add_object", "43");                    // the mission retried
    Send("set_car_params", "20.000000,1.500000,2.000000");
    EXPECT_EQ(Frame().substr(0, 21), "SetCarParams(43,0,0) ") << Frame();
    Send("key_action", "forward,1");
    EXPECT_EQ(Frame().substr(0, 24), "SetCarParams(43,3.75,0) ") << Frame();
}

// An enemy as GetEnemiesOnScreen lists it, drawn dx and dy pixels from the cursor in the middle
// of the display's 1024 x 768 units, its body tall pixels tall on the screen.
std::string OnScreen(const char* name, double dx, double dy, double tall)
{
    char entry[96];
    std::snprintf(entry, sizeof entry, "'%s', %.9g, %.9g, %.9g, ", name, 0.5 + dx / 1024.0, 0.5 + dy / 768.0,
                  tall / 768.0);
    return entry;
}

// The gun aims at an enemy drawn beside the cursor as at one under it: its body as drawn, a box
// as tall as its size on the screen and half as wide, with 20 pixels to spare on every side; of
// several in their boxes, the one drawn nearest the cursor. Nothing else in the cursor's row or
// column is taken. (The ray under the cursor, a stand-in here, finds no enemy.)
TEST_F(JeepScriptTest, TheGunAimsAtTheEnemyDrawnWithinTwentyPixelsOfTheCursor)
{
    Send("add_object", "42");
    Send("set_car_params", "20.000000,1.500000,2.000000");
    // A body 96 pixels tall is 48 wide: its box reaches 24 + 20 across and 48 + 20 up and down.
    const struct {
        const char* what;
        std::string screen;
        const char* aim;                         // SetWeaponPos's arguments
    } kCases[] = {
        {"none in view", "", "7,8,0"},           // the ground under the cursor
        {"on the cursor", OnScreen("a", 0, 0, 96), "1,2,3,a"},
        {"beside it, left", OnScreen("a", -43, 0, 96), "1,2,3,a"},
        {"just too far right", OnScreen("a", 45, 0, 96), "7,8,0"},
        {"above it", OnScreen("a", 0, -67, 96), "1,2,3,a"},
        {"just too far below", OnScreen("a", 0, 69, 96), "7,8,0"},
        {"in the cursor's row, far across", OnScreen("a", 300, 0, 96), "7,8,0"},
        {"in the cursor's column, far down", OnScreen("a", 0, -300, 96), "7,8,0"},
        {"the nearer of two, listed last", OnScreen("b", 30, 10, 96) + OnScreen("a", 5, -10, 96), "1,2,3,a"},
        {"the nearer of two, listed first", OnScreen("a", 5, -10, 96) + OnScreen("b", 30, 10, 96), "1,2,3,a"},
        // A small one nearer the cursor but beyond its box, and a large one whose box holds it.
        {"the one whose box holds it", OnScreen("b", 30, 0, 8) + OnScreen("a", 60, 0, 192), "1,2,3,a"},
    };
    for (const auto& c : kCases) {
        SetText("jeep", "screen", "{" + c.screen + "}");
        Passes(1);
        EXPECT_EQ(Frame(), std::string("SetCarParams(42,0,0) CrossInterfaceRay(0.5,0.5) SetWeaponPos(") + c.aim + ") ")
            << c.what;
    }
}

} // namespace

namespace {

// The keys of the shipped Actions.cfg pressed on the keyboard (through the input task and an
// injected keyboard): 1, 2 and 3 choose the car's weapon slot directly, by one step of the car's
// own weapon change (a slot the car has empty, or the one already chosen, changes nothing); Q and
// E step, and so does the wheel; no key of the file is left without a use in the car's script or
// the game's flow.
class JeepKeysTest : public JeepScriptTest {
protected:
    void SetUp() override
    {
        JeepScriptTest::SetUp();
        game.Write("Actions.cfg", ReadGameFile("Actions.cfg"));
        input->SetCommandSink(manager);
        ASSERT_TRUE(input->Start());
        Send("add_object", "42");
        Send("set_car_params", "20.000000,1.500000,2.000000");
        Calls();
    }
    void TearDown() override
    {
        input.Reset();
        IPMMObject::DeleteReleasedObjects();     // the devices go while the back-end lives
        JeepScriptTest::TearDown();
    }
    // A key pressed for a frame and let go the next (DirectInput scan code).
    void Tap(int code)
    {
        for (bool down : {true, false}) {
            keyboard.SetKey(code, down);
            input->Execute();
            Passes(1);
        }
    }

    CPInjectedInputBackend keyboard;
    CPPtr<CNInput>         input{new CNInput};
};

TEST_F(JeepKeysTest, NumberKeysChooseTheWeaponSlotAndTheWheelSteps)
{
    constexpr int k1 = 0x02, k2 = 0x03, k3 = 0x04, kQ = 0x10, kE = 0x12;
    const struct {
        const char* fitted;                      // a new car with these weapons starts on its first
        int         code;
        const char* calls;
    } kPresses[] = {
        {"mgun,,rlauncher", k1, ""},             // already chosen
        {nullptr, k3, "SetNextWeapon(42) "},     // 1 -> 3 (2 is empty: one step on)
        {nullptr, k3, ""},
        {nullptr, k2, ""},                       // an empty slot
        {nullptr, k1, "SetNextWeapon(42) "},     // 3 -> 1, round the slots
        {nullptr, kE, "SetNextWeapon(42) "},     // 1 -> 3
        {nullptr, kQ, "SetPrevWeapon(42) "},     // 3 -> 1
        {"mgun,lgun,rlauncher", k3, "SetPrevWeapon(42) "},   // 1 -> 3: one step back
        {nullptr, k2, "SetPrevWeapon(42) "},     // 3 -> 2
        {nullptr, k1, "SetPrevWeapon(42) "},     // 2 -> 1
        {nullptr, k2, "SetNextWeapon(42) "},     // 1 -> 2
        {",,lgun", k1, ""},                      // only slot 3 fitted
        {nullptr, k3, ""},
    };
    for (const auto& press : kPresses) {
        if (press.fitted) {
            SetText("jeep", "fitted", press.fitted);
            Send("set_car_params", "20.000000,1.500000,2.000000");
        }
        Tap(press.code);
        EXPECT_EQ(Calls(), press.calls) << "key " << press.code;
    }
    keyboard.TurnWheel(120);                     // away from the player: the previous weapon
    input->Execute();
    Passes(1);
    keyboard.TurnWheel(-120);
    input->Execute();
    Passes(1);
    EXPECT_EQ(Calls(), "SetPrevWeapon(42) SetNextWeapon(42) ");
}

// Fire's changes as the keyboard buffers them, several within one read of it: the car's trigger
// ends as the key ends, and a press let go within the read of its press still fires for a frame.
TEST_F(JeepKeysTest, TheTriggerEndsAsTheFireKeyEndsWhateverChangedWithinOneRead)
{
    constexpr int kLCtrl = 0x1D;                 // "fire"
    const struct {
        const char*       what;
        bool              heldBefore;
        std::vector<bool> changes;               // within one read
        const char*       calls;                 // in that pass and the two after it
    } kCases[] = {
        {"tapped", false, {true, false}, "SetShot(42,true) SetShot(42,false) "},
        {"held, let go and pressed again", true, {false, true}, "SetShot(42,false) SetShot(42,true) "},
        {"pressed, let go and pressed again", false, {true, false, true}, "SetShot(42,true) SetShot(42,true) "},
        {"held, let go, pressed and let go", true, {false, true, false},
         "SetShot(42,false) SetShot(42,true) SetShot(42,false) "},
    };
    for (const auto& c : kCases) {
        keyboard.SetKey(kLCtrl, c.heldBefore);
        input->Execute();
        Passes(2);
        Calls();
        for (bool down : c.changes)
            keyboard.SetKey(kLCtrl, down);
        input->Execute();
        Passes(3);
        EXPECT_EQ(Calls(), c.calls) << c.what;
    }
}

} // namespace
