// The demo car script "jeep.lua" as shipped: the commands it hears and the car functions it
// calls, recorded by stand-ins defined before the script's own text.
#include "core/PGlobalTimer.h"
#include "support/ScriptFixture.h"

#include <fstream>
#include <sstream>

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

class JeepScriptTest : public CPScriptFixture {
protected:
    void SetUp() override
    {
        CPScriptFixture::SetUp();
        std::ifstream in(std::string(KORSAVIA_SOURCE_DIR) + "/game/Data/Scripts/jeep.lua");
        std::ostringstream text;
        text << in.rdbuf();
        ASSERT_FALSE(text.str().empty());
        WriteScript("jeep", kStandIns + text.str());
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
    Send("key_action", "forward,1");
    EXPECT_EQ(Frame(), "SetCarParams(42,1.5,0) CrossInterfaceRay(0.5,0.5) SetWeaponPos(7,8,0) ");
    Send("key_action", "turn_left,1");            // positive steering turns the car left
    EXPECT_EQ(Frame().substr(0, 24), "SetCarParams(42,1.5,1.2)");
    Send("key_action", "turn_left,0");
    Send("key_action", "turn_right,1");
    EXPECT_EQ(Frame().substr(0, 24), "SetCarParams(42,1.5,-1.2");
    Send("key_action", "forward,0");
    Send("key_action", "turn_right,0");
    Send("key_action", "back,1");
    EXPECT_EQ(Frame().substr(0, 24), "SetCarParams(42,-1.5,0) ");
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
    EXPECT_EQ(Frame().substr(0, 23), "SetCarParams(43,1.5,0) ") << Frame();
}

} // namespace
