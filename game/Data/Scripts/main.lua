-- main: the first script of the game, started by the engine at start-up. It runs the game's
-- flow; until the menus and levels exist it shows the demo models in a small lit scene (a
-- jeep, crates, barrels, trees, a house with a smoking chimney and a street lamp on rolling
-- grass; one barrel burns) and keeps time.

local verbose = os.getenv("KORSAVIA_LOG") ~= nil

-- The menu music loops from the start (PlayMusic exists once the engine offers it).
if PlayMusic then PlayMusic("menu.wav") end
local sinceBeat = 0
local seconds = 0

-- The scene: model description, position and turn about the vertical axis (radians).
local WORLD_LAYER = 20
-- What moves in the scene runs as tasks at this priority (the chimney's smoke).
local SCENE_PRIORITY = 5000
-- Entry 6: "fire" sets the model alight (its nodes with a flame type burn), "active" starts
-- its particle systems.
local placements = {
    {"sky.rdf", 0, 0, 0, 0},
    {"ground.rdf", 0, 0, 0, 0},
    {"jeep.rdf", 0, 0, 0.8, -0.9},
    {"crate.rdf", 6.6, -4.2, 0, 0.2},
    {"crate.rdf", 6.9, -2.3, 0, -0.1},
    {"crate.rdf", 6.7, -3.2, 1.6, 0.5},
    {"barrel.rdf", -4.2, -3.0, 0, 0, "fire"},
    {"barrel.rdf", -5.1, -1.8, 0, 0},
    {"barrel.rdf", -3.7, -1.6, 0, 0},
    {"building.rdf", -3, 13, 0, 0.1, "active"},
    {"lamp.rdf", 3.2, 8.2, 0, 3.3},
    {"tree.rdf", 8, 9, 0, 0},
    {"tree.rdf", -11, 5, 0, 1},
    {"tree.rdf", 12, 17, 0, 2},
    {"tree.rdf", -12, 16, 0, 0.5},
}
local scene = {}

local function BuildScene()
    if not (LoadRenderObject and DrawDynamicObject and SetPTransformation) then
        return
    end
    for _, p in ipairs(placements) do
        local object = LoadRenderObject(p[1], WORLD_LAYER)
        if PointerToString(object) ~= "0" then     -- a null object: nothing could be built
            SetPTransformation(object, p[2], p[3], p[4], 0, 0, p[5])
            if p[6] == "fire" and AddFlame then
                AddFlame(object, 1.0)
            elseif p[6] == "active" and ActivateObject then
                ActivateObject(object, SCENE_PRIORITY)
            end
            table.insert(scene, object)
        end
    end
    if SetViewCamera then
        SetViewCamera(WORLD_LAYER, 9, -12, 5.5, 0, 3, 1, 0.85)
    end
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
        elseif command == "release_all" then
            for _, object in ipairs(scene) do
                Release(object)
            end
            scene = {}
        end
    end
end

BuildScene()
while true do
    HandleCommands()
    DrawScene()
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
