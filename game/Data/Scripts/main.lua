-- main: the first script of the game, started by the engine at start-up. It runs the game's
-- flow: the main menu, whose buttons report here; until the levels exist, "Start" opens a small
-- lit scene of the demo models (a jeep, crates, barrels, trees, a house with a smoking chimney
-- and a street lamp on rolling grass; one barrel burns; a creature walks and now and then bites,
-- a turret sweeps its gun) and the menu key (Esc) brings the menu back; and a heartbeat for
-- diagnosis.

local verbose = os.getenv("KORSAVIA_LOG") ~= nil

local function Say(text)
    if verbose then print("main: " .. text) end
end

-- The menu music loops from the start (PlayMusic exists once the engine offers it).
if PlayMusic then PlayMusic("menu.wav") end
local sinceBeat = 0
local seconds = 0
local mouseX, mouseY = 0, 0                      -- the cursor, as fractions of the screen

-- The main menu: a backdrop screen (Data\Interface\menuback1024.int, layer 0) that never
-- reacts to the mouse, and above it the buttons' screen (menu1024.int, layer 2) with the
-- cursor. The buttons send "button" with their names to this script; the cursor's moves
-- arrive as "mouse_move".
local backdrop, menu = nil, nil
if CreateInterface then
    backdrop = CreateInterface("menuback", 0)
    menu = CreateInterface("menu", 2)
    ActivateInterface(menu)
end

-- What each button of the menu does. The levels and the options screen come with the game's
-- own bindings; until then those buttons only say that they were pressed.
local showingScene = false

local function ShowScene(show)
    showingScene = show
    if menu then
        if show then DeactivateInterface(menu) else ActivateInterface(menu) end
    end
end

local buttons = {
    start = function() ShowScene(true) end,
    options = function() Say("options pressed: no options screen yet") end,
    exit = function()
        Say("leaving the game")
        KillAllTasks()
    end,
}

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
            if p[6] == "fire" and AddFlame then
                AddFlame(object, 1.0)
            elseif p[6] == "active" and ActivateObject then
                ActivateObject(object, SCENE_PRIORITY)
            end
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

-- The game's spoken cues (their sounds are named in Data\Sounds\Sounds.dat).
local sayings = {say_point = "say_point", say_critical = "say_critical", say_super = "say_super",
                 say_show = "say_show"}
if not PlaySpecialSound then sayings = {} end

local function HandleCommands()
    while SetNextCommand(globalObject) do
        local command = GetCurrentCommand(globalObject)
        if command == "button" then
            local name = GetCurrentParams(globalObject)
            if buttons[name] then buttons[name]() end
        elseif command == "mouse_move" then
            local x, y = GetCurrentParams(globalObject)
            mouseX, mouseY = tonumber(x) or mouseX, tonumber(y) or mouseY
        elseif command == "key_action" then
            local action, pressed = GetCurrentParams(globalObject)
            if action == "menu" and pressed == "1" and showingScene then ShowScene(false) end
        elseif command == "any_key" then
            Say("a key was pressed")
        elseif sayings[command] then
            PlaySpecialSound(sayings[command])
        elseif command == "animation_stopped" then
            Walk()
        elseif command == "animation_report" and biting then
            biting = false
            Say("the creature bites")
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
    if showingScene then
        DrawScene()
    elseif menu then
        UpdateInterface(backdrop)
        UpdateInterface(menu)
    end
    sinceBite = sinceBite + GetDeltaTime()
    if sinceBite >= 5 then
        sinceBite = 0
        Bite()
    end
    sinceBeat = sinceBeat + GetDeltaTime()
    if sinceBeat >= 1 then
        sinceBeat = sinceBeat - 1
        seconds = seconds + 1
        Say(seconds .. " s of game time")
    end
    Update()
end
