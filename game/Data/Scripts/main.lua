-- main: the first script of the game, started by the engine at start-up. It runs the game's
-- flow: the intro (any key skips it) -> the main menu -> the briefing of mission 1 -> the
-- mission on "level1" with the display -> the result screen -> the menu. Esc pauses a running
-- mission (resume, retry, back to the menu) and goes back from every other screen; a lost
-- mission offers a retry. Every screen's buttons report here ("button" with their names); a
-- command this script does not know is ignored.
--
-- The screens (Data\Interface, written by korsavia_uigen with the string table's texts): the
-- title (the intro video), and for the menu, the briefing, the pause and the two results a
-- backdrop screen <name>back (layer 0 or 1, nothing on it reacts) under a buttons' screen
-- <name> (layer 2, with the cursor). "gamemenu" (an empty screen) starts the display's script.
-- Each screen shown is announced to the category "campaign" as "screen" with its name.

local verbose = os.getenv("KORSAVIA_LOG") ~= nil

local function Say(text)
    if verbose then print("main: " .. text) end
end

-- The mission of this campaign's first part.
local MISSION = {level = "level1", file = "mission1.txt", number = 1, money = 20000}

local screens = {}                               -- name -> {back, front}
local state = nil                                -- the screen or phase shown now
local level = false                              -- a level is loaded (running or paused)
local sinceBeat, seconds = 0, 0

local function Screen(name, backLayer)
    if not CreateInterface then return nil end
    local pair = screens[name]
    if not pair then
        pair = {back = CreateInterface(name .. "back", backLayer or 0), front = CreateInterface(name, 2)}
        screens[name] = pair
    end
    return pair
end

local function HideAll()
    for _, pair in pairs(screens) do
        if pair.front then DeactivateInterface(pair.front) end
    end
    if screens.title then DeactivateInterface(screens.title.front) end
end

-- Shows one screen ("title", "menu", "briefing", "pause", "win", "lose") or none ("level").
local function Show(name)
    HideAll()
    state = name
    Say("screen " .. name)
    SendCommandByCategory("campaign", "screen", name)   -- for whoever follows the flow
    if ClockMark then ClockMark("screen " .. name) end  -- the start-up clock (log)
    if name == "title" then
        if not screens.title and CreateInterface then
            screens.title = {front = CreateInterface("title", 0)}
        end
        if screens.title then ActivateInterface(screens.title.front) end
        return
    end
    if name == "level" then return end
    local pair = Screen(name, name == "pause" and 1 or 0)
    if pair then ActivateInterface(pair.front) end
end

-- The level: the car fitted for the mission, the display's script started, the level loaded
-- with its mission and started.
local function StartMission()
    if SetCurrentMission then
        SetCurrentMission(MISSION.number)
        SetMoney(MISSION.money)
        SetCarInfo()
        AutoSetting()
        CommitCarSettings()
    end
    if not screens.gamemenu and CreateInterface then
        screens.gamemenu = {front = CreateInterface("gamemenu", 0)}
    end
    if screens.gamemenu then ActivateInterface(screens.gamemenu.front) end
    InitLevel(MISSION.level)
    LoadMissionInfo(MISSION.file)
    StartLevel()
    level = true
    Show("level")
    Say("mission " .. MISSION.number .. " started on " .. MISSION.level)
end

local function EndMission()
    if not level then return end
    if IsTimerStopped and IsTimerStopped() then StartGlobalTimer() end
    SendCommandByName("gamemenu", "hide_game_interface", "")
    StopLevel()
    DeleteLevel()
    level = false
end

-- The display's texts lie above the pause's backdrop: the display goes while the pause shows.
local function Pause(on)
    if on then
        StopGlobalTimer()
        SendCommandByName("gamemenu", "hide_game_interface", "")
        Show("pause")
        Say("paused")
    else
        StartGlobalTimer()
        SendCommandByName("gamemenu", "init_game_interface", "")
        Show("level")
        Say("resumed")
    end
end

local function Finish(won)
    if state ~= "level" and state ~= "pause" then return end
    if state == "pause" then StartGlobalTimer() end
    EndMission()
    Show(won and "win" or "lose")
    Say(won and "mission complete" or "mission failed")
end

local function Retry()
    EndMission()
    StartMission()
end

local function Leave()
    Say("leaving the game")
    EndMission()
    KillAllTasks()
end

-- The buttons of each screen; a name a screen does not have is ignored.
local buttons = {
    menu = {
        start = function() Show("briefing") end,
        load = function() Say("load pressed: no load screen yet") end,
        options = function() Say("options pressed: no options screen yet") end,
        scores = function() Say("scores pressed: no scores screen yet") end,
        exit = Leave,
    },
    briefing = {go = StartMission, back = function() Show("menu") end},
    pause = {resume = function() Pause(false) end, retry = Retry,
             quit = function() EndMission() Show("menu") end},
    win = {menu = function() Show("menu") end},
    lose = {retry = Retry, menu = function() Show("menu") end},
}

-- Esc ("menu" action) on each screen.
local back = {
    title = function() Show("menu") end,
    briefing = function() Show("menu") end,
    level = function() Pause(true) end,
    pause = function() Pause(false) end,
    win = function() Show("menu") end,
    lose = function() Show("menu") end,
}

local handlers = {
    -- An activated screen hands over a reference this script owns.
    add_object = function(object) Release(StringToPointer(object)) end,
    button = function(name)
        local screen = buttons[state]
        if screen and screen[name] then screen[name]() end
    end,
    key_action = function(action, pressed)
        if pressed ~= "1" then return end
        if action == "menu" and back[state] then
            back[state]()
        elseif action == "pause" and (state == "level" or state == "pause") then
            Pause(state == "level")              -- the pause key (P) toggles the pause
        end
    end,
    any_key = function() if state == "title" then Show("menu") end end,
    video_end = function() if state == "title" then Show("menu") end end,
    mission_complete = function() Finish(true) end,
    level_failed = function() Finish(false) end,
    player_dead = function() Finish(false) end,
}

local function HandleCommands()
    while SetNextCommand(globalObject) do
        local handler = handlers[GetCurrentCommand(globalObject)]
        if handler then handler(GetCurrentParams(globalObject)) end
    end
end

-- The menu music loops from the start; the intro plays under the title.
if PlayMusic then PlayMusic("menu.wav") end
if PlayVideo then
    Show("title")
    PlayVideo("intro.avi")
else
    Show("menu")
end

while true do
    HandleCommands()
    if state == "title" and screens.title then
        UpdateInterface(screens.title.front)
    elseif screens[state] then
        UpdateInterface(screens[state].back)
        UpdateInterface(screens[state].front)
    end
    sinceBeat = sinceBeat + GetDeltaTime()
    if sinceBeat >= 1 then
        sinceBeat = sinceBeat - 1
        seconds = seconds + 1
        Say(seconds .. " s of game time")
    end
    Update()
end
