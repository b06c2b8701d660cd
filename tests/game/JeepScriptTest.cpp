// The demo car script "jeep.lua" as shipped: the commands it hears and the car functions it
// calls, recorded by stand-ins defined before the script's own text.
#include "Input/NInput.h"
#include "core/PGlobalTimer.h"
#include "platform/input/PInjectedInputBackend.h"
#include "support/GameSourceFile.h"
#include "support/ScriptFixture.h"

#include <fstream>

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
        const std::string text = ReadGameFile("Data/Scripts/jeep.lua");
        ASSERT_FALSE(text.empty());
        WriteScript("jeep", kStandIns + std::string(kFitted) + text);
        ASSERT_TRUE(LoadList("jeep t_level action_listener interface\n"));
        Started("jeep");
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

} // namespace
