-- main: the first script of the game, started by the engine at start-up. It runs the game's
-- flow; until the menus exist it keeps time and reports a heartbeat for diagnosis.

local verbose = os.getenv("KORSAVIA_LOG") ~= nil

-- The menu music loops from the start (PlayMusic exists once the engine offers it).
if PlayMusic then PlayMusic("menu.wav") end
local sinceBeat = 0
local seconds = 0

local function HandleCommands()
    while SetNextCommand(globalObject) do
        local command = GetCurrentCommand(globalObject)
        if command == "any_key" and verbose then
            print("main: a key was pressed")
        end
    end
end

while true do
    HandleCommands()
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
