-- main: the first script of the game, started by the engine at start-up. It runs the game's
-- flow; until the menus and levels exist it shows the demo models in a small lit scene (a
-- jeep, crates, barrels, trees, a house and a street lamp on rolling grass, a creature that
-- walks and now and then bites, a turret sweeping its gun) and keeps time.

local verbose = os.getenv("KORSAVIA_LOG") ~= nil

-- The menu music loops from the start (PlayMusic exists once the engine offers it).
if PlayMusic then PlayMusic("menu.wav") end
local sinceBeat = 0
local seconds = 0

-- The scene: model description, position and turn about the vertical axis (radians).
local WORLD_LAYER = 20
local placements = {
    {"sky.rdf", 0, 0, 0, 0},
    {"ground.rdf", 0, 0, 0, 0},
    {"jeep.rdf", 0, 0, 0.8, -0.9},
    {"crate.rdf", 6.6, -4.2, 0, 0.2},
    {"crate.rdf", 6.9, -2.3, 0, -0.1},
    {"crate.rdf", 6.7, -3.2, 1.6, 0.5},
    {"barrel.rdf", -4.2, -3.0, 0, 0},
    {"barrel.rdf", -5.1, -1.8, 0, 0},
    {"barrel.rdf", -3.7, -1.6, 0, 0},
    {"building.rdf", -3, 13, 0, 0.1},
    {"lamp.rdf", 3.2, 8.2, 0, 3.3},
    {"tree.rdf", 8, 9, 0, 0},
    {"tree.rdf", -11, 5, 0, 1},
    {"tree.rdf", 12, 17, 0, 2},
    {"tree.rdf", -12, 16, 0, 0.5},
    {"creature.rdf", -1, -5.5, 0, 2.1},
    {"turret.rdf", 5, 10, 0, 0.6},
}
local scene = {}
local creature, turret
local sinceBite = 0
local biting = false                             -- every node of the creature reports; say it once

-- The creature walks; every few seconds it bites once ("animation_stopped" brings it back).
local function Walk()
    if creature and SetAnimation then
        SetAnimation(creature, "walk", 1, 0, -1, globalObject)
    end
end

local function Bite()
    if creature and SetAnimation then
        SetAnimation(creature, "attack", 1, 1, 5, globalObject)
        biting = true
    end
end

local function BuildScene()
    if not (LoadRenderObject and DrawDynamicObject and SetPTransformation) then
        return
    end
    for _, p in ipairs(placements) do
        local object = LoadRenderObject(p[1], WORLD_LAYER)
        if PointerToString(object) ~= "0" then     -- a null object: nothing could be built
            SetPTransformation(object, p[2], p[3], p[4], 0, 0, p[5])
            table.insert(scene, object)
            if p[1] == "creature.rdf" then creature = object end
            if p[1] == "turret.rdf" then turret = object end
        end
    end
    if SetViewCamera then
        SetViewCamera(WORLD_LAYER, 9, -12, 5.5, 0, 3, 1, 0.85)
    end
    if turret and ActivateObject then
        ActivateObject(turret, 300)              -- its "idle" track runs while it is active
    end
    Walk()
end

local function DrawScene()
    for _, object in ipairs(scene) do
        DrawDynamicObject(object)
    end
end

local function HandleCommands()
    while SetNextCommand(globalObject) do
        local command = GetCurrentCommand(globalObject)
        if command == "any_key" and verbose then
            print("main: a key was pressed")
        elseif command == "animation_stopped" then
            Walk()
        elseif command == "animation_report" and biting then
            biting = false
            if verbose then print("main: the creature bites") end
        elseif command == "release_all" then
            if turret and DeactivateObject then
                DeactivateObject(turret)
            end
            for _, object in ipairs(scene) do
                Release(object)
            end
            scene = {}
            creature, turret = nil, nil
        end
    end
end

BuildScene()
while true do
    HandleCommands()
    DrawScene()
    sinceBite = sinceBite + GetDeltaTime()
    if sinceBite >= 5 then
        sinceBite = 0
        Bite()
    end
    sinceBeat = sinceBeat + GetDeltaTime()
    if sinceBeat >= 1 then
        sinceBeat = sinceBeat - 1
        seconds = seconds + 1
        if verbose then
            print("main: " .. seconds .. " s of game time")
        end
    end
    Update()
end
