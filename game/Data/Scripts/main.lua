-- main: the first script of the game, started by the engine at start-up. It runs the game's
-- flow: the main menu, whose buttons report here, and a heartbeat for diagnosis.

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
local buttons = {
    start = function() Say("start pressed: no level to start yet") end,
    options = function() Say("options pressed: no options screen yet") end,
    exit = function()
        Say("leaving the game")
        KillAllTasks()
    end,
}

local function HandleCommands()
    while SetNextCommand(globalObject) do
        local command = GetCurrentCommand(globalObject)
        if command == "button" then
            local name = GetCurrentParams(globalObject)
            if buttons[name] then buttons[name]() end
        elseif command == "mouse_move" then
            local x, y = GetCurrentParams(globalObject)
            mouseX, mouseY = tonumber(x) or mouseX, tonumber(y) or mouseY
        elseif command == "any_key" then
            Say("a key was pressed")
        end
    end
end

while true do
    HandleCommands()
    if menu then
        UpdateInterface(backdrop)
        UpdateInterface(menu)
    end
    sinceBeat = sinceBeat + GetDeltaTime()
    if sinceBeat >= 1 then
        sinceBeat = sinceBeat - 1
        seconds = seconds + 1
        Say(seconds .. " s of game time")
    end
    Update()
end
