// The loading calls swept from a cold start (ColdLoadFixture.h): a refused charge anywhere in
// a first load leaves the game as it was, and the same call with room builds what a clean run
// builds.
#include "ColdLoadFixture.h"

#include "AI/AI_Task.h"
#include "Input/NInput.h"
#include "Render/materials/PMaterial.h"
#include "Render/objects/PRenderObject.h"
#include "Render/objects/PRenderObjectLoader.h"
#include "core/PConfig.h"
#include "core/PKernel.h"
#include "game/PMissionScriptFunctions.h"
#include "game/PSaveGame.h"
#include "gamedata/PGameData.h"
#include "interface/PInterface.h"
#include "world/level/PLevel.h"

#include <cstdio>
#include <map>
#include <new>

namespace {

// The enemy types as the AI holds them: each with the values its line and attack file gave and
// whether it has a prototype and a group sound.
std::string EnemyTypes()
{
    const AI_Task* ai = AI_Task::GetInstance();
    if (!ai)
        return "no AI";
    std::map<std::string, std::string> types;
    for (const auto& [name, type] : ai->GetTypes()) {
        char values[256];
        std::snprintf(values, sizeof(values), " life %g weapon %s melee %g/%g fire %d sounds %zu%s%s", double(type.life),
                      type.weapon.c_str(), double(type.melee1.damage), double(type.melee2.damage), int(type.fire.firstFrame),
                      type.sounds->size(), ai->GetPrototypes().Find(name) ? " prototype" : "",
                      ai->GetGroupSounds().Find(name) ? " group sound" : "");
        types[name] = values;
    }
    std::string text = ai->IsLoaded() ? "loaded:" : "not loaded:";
    for (const auto& [name, values] : types)
        text += "\n" + name + values;
    return text + "\nprototypes " + std::to_string(ai->GetPrototypes().size());
}

// A node tree: each node's name, visibility, drawable and vertices, and its children indented.
void DescribeTree(const CPGameObject& node, const std::string& indent, std::string& text)
{
    text += indent + node.GetName() + (node.IsVisible() ? "" : " hidden");
    if (const auto* mesh = dynamic_cast<const CPRenderObject*>(node.GetDrawable().Get())) {
        text += " mesh " + std::to_string(mesh->GetVertexCount());
        if (const CPMaterial* material = CPMaterial::From(mesh->GetMaterial())) {
            text += " " + material->GetClassName();
            for (int i = 0; i < material->GetTextureBlock()->GetCount(); ++i)
                text += " " + material->GetTextureBlock()->GetTexture(i)->GetName();
        }
    } else if (node.GetDrawable()) {
        text += " " + node.GetDrawable()->GetClassName();
    }
    text += "\n";
    for (const CPPtr<CPGameObject>& child : node.GetChildren())
        DescribeTree(*child, indent + "  ", text);
}

// A screen as its script sees it: its windows, texts and cursor items, and the nodes it draws.
std::string DescribeScreen(const CPInterface& screen)
{
    std::string text = screen.GetName() + " for " + screen.GetScriptName() + ", cursor " + screen.GetCursorItemName() + "\n";
    for (const CPPtr<CPWindow>& element : screen.GetElements())
        text += "window " + element->GetName() + (element->IsVisible() ? "" : " hidden") + "\n";
    for (const auto& [name, item] : screen.GetTextItems())
        text += "text " + name + " " + item.fontName + " \"" + item.text + "\"\n";
    for (const auto& [name, item] : screen.GetCursorItems())
        text += "cursor item " + name + (item ? "" : " none") + "\n";
    DescribeTree(screen, "", text);
    return text;
}

class ColdLoadSweepTest : public ColdLoadFixture {
protected:
    // CreateInterface of the screen as the game's first: refused anywhere (its file, a font
    // page, its texture, a window's or a text's node, a cursor item's model) there is no
    // screen; again with room, the screen of a clean run, every window, text and cursor item.
    // spread: the screen's charges are few, a texture, a file and a node or model for each
    // record, of four kinds; a stride of a few sees the records of every kind.
    void SweepScreen(const std::string& name, size_t spread)
    {
        SPCall call;
        call.call = [&] {
            made = CPInterface::Create(name, 2);
            return bool(made);
        };
        call.state = [&] {
            return std::to_string(CPInterface::GetLiveInterfaces().size()) + " screens\n" +
                   (made ? DescribeScreen(*made) : std::string("none made"));
        };
        call.prepare = [&] { made.Reset(); };
        Sweep(call, spread);
        made.Reset();
    }

    CPPtr<CPInterface> made;
};

// The level's sweep, the long one, in shards that ctest runs side by side.
class ColdLevelSweepTest : public ColdLoadFixture, public ::testing::WithParamInterface<size_t> {
public:
    static constexpr size_t kShards = 4;
};

// InitLevel of the shipped level 1 as the game's first: refused anywhere (a file, a node, a
// texture, a buffer, a sound, in the level or in the enemy types it loads) there is no level
// and no enemy type; again with room, the level and all the types of a clean run.
TEST_P(ColdLevelSweepTest, InitLevel)
{
    SPCall call;
    call.call = [] { return CPLevel::InitLevel("level1") != nullptr; };
    call.state = [] {
        const CPLevel* level = CPLevel::GetInstance();
        return std::string(level ? "a level\n" : "no level\n") + EnemyTypes();
    };
    Sweep(call, 2048, GetParam(), kShards);      // 13,000 charges of 23 kinds, 3 s a try sanitized
}

// A level's running state: its state, the kernel's tasks in frame order, the live enemies.
std::string LevelRun()
{
    const CPLevel* level = CPLevel::GetInstance();
    if (!level)
        return "no level";
    std::string text = "level state " + std::to_string(int(level->GetState())) + "\ntasks:";
    for (const IPTask* task : CPKernel::GetInstance()->GetActiveTasks())
        text += " " + task->GetClassName();
    return text;
}

// StartLevel of level 1 loaded with room: refused anywhere (the first time bonus, what the
// start wakes) the level stays loaded and unstarted, the kernel as it was; again with room, the
// running level of a clean start.
TEST_F(ColdLoadSweepTest, StartLevel)
{
    SPCall call;
    call.prepare = [] { CPLevel::InitLevel("level1"); };
    call.call = [] { return CPLevel::GetInstance()->Start(); };
    call.state = LevelRun;
    Sweep(call, 1);
}

// LoadRenderObject of the jeep as the game's first model: refused anywhere there is no model
// (the call raises "not enough memory"); again with room, the model of a clean run.
TEST_F(ColdLoadSweepTest, LoadRenderObject)
{
    CPPtr<CPGameObject> model;
    SPCall call;
    call.prepare = [&] { model.Reset(); };
    call.call = [&] {
        try {
            CPRenderObjectLoader::GetInstance()->Load(model, "jeep.rdf", 0);
        } catch (const std::bad_alloc&) {
            return false;
        }
        return bool(model);
    };
    call.state = [&] {
        std::string text;
        if (model)
            DescribeTree(*model, "", text);
        return text;
    };
    Sweep(call, 16);                             // 122 charges of 5 kinds
    model.Reset();
}

// The game data a save or a mission changes.
std::string GameState()
{
    const CPGameData* data = CPGameData::GetInstance();
    char text[256];
    std::snprintf(text, sizeof(text), "money %g mission %d score %d difficult %d damage %g checkpoints %zu sources %zu",
                  double(data->GetMoney()), data->GetCurrentMission(), data->GetScoreCounter(), data->IsDifficult(),
                  double(data->GetCoefficients().damage), const_cast<CPGameData*>(data)->GetCheckPoints().size(),
                  const_cast<CPGameData*>(data)->GetEnemySources().size());
    return text;
}

// LoadGame of a normal game's save in a hard one: refused (the save, the coefficients' file) the
// game stays as it was; again with room, the save's game with the normal coefficients.
TEST_F(ColdLoadSweepTest, LoadGame)
{
    g_difficulty = 1;
    SPCall call;
    call.prepare = [] {
        CPGameData& data = *CPGameData::GetInstance();
        data.SetMoney(4321.0f);
        data.SetCurrentMission(2);
        data.SetDifficult(false);
        data.LoadCoefficients();
        SaveGame(data, "save4.sav");
        data.SetMoney(10.0f);
        data.SetCurrentMission(1);
        data.SetDifficult(true);
        data.LoadCoefficients();
    };
    call.call = [] { return LoadGame(*CPGameData::GetInstance(), "save4.sav"); };
    call.state = GameState;
    Sweep(call, 1);
    g_difficulty = 0;
}

// LoadMissionInfo of mission 1 over its level: refused, the mission before stays; again with
// room, the mission's checkpoints and sources.
TEST_F(ColdLoadSweepTest, LoadMissionInfo)
{
    SPCall call;
    call.prepare = [] { CPLevel::InitLevel("level1"); };
    call.call = [] { return CPGameData::GetInstance()->LoadMissionInfo("mission1.txt", CPLiveMissionWorld()); };
    call.state = GameState;
    Sweep(call, 1);
}

// SaveActions with a binding changed: refused (the file read back) the bindings stay as they
// were, the file written; again with room, the bindings read back.
TEST_F(ColdLoadSweepTest, SaveActions)
{
    SPCall call;
    call.prepare = [] { CNInput::GetInstance()->SetAction("Fire", "Q"); };
    call.call = [] { return CNInput::GetInstance()->WriteActionsFile() == S_OK; };
    call.state = [] { return CNInput::GetInstance()->GetBindings().Format(); };
    Sweep(call, 1);
}

// The menu: the first screen with buttons, texts and the cursor model.
TEST_F(ColdLoadSweepTest, CreateInterfaceMenu)
{
    SweepScreen("menu", 3);      // 17 charges
}

// The display: four cursor items, each a model of its own.
TEST_F(ColdLoadSweepTest, CreateInterfaceHud)
{
    SweepScreen("hud", 6);       // 47 charges
}

// The options: the largest shipped screen, 49 texts.
TEST_F(ColdLoadSweepTest, CreateInterfaceOptions)
{
    SweepScreen("options", 8);   // 61 charges
}

INSTANTIATE_TEST_SUITE_P(Shards, ColdLevelSweepTest, ::testing::Range(size_t(0), ColdLevelSweepTest::kShards));

}   // namespace
