-- main: the first script of the game, started by the engine at start-up. It keeps the game's
-- flow: which screen follows which, the missions' start and end, the pause. The flow: the intro
-- (any key skips it) -> the main menu -> the briefing -> the mission with the display -> the
-- result -> after a win the shop -> the next briefing; a lost mission offers a retry; Esc pauses
-- a running mission and goes back from every screen (from a briefing the shop led to, back to
-- the shop); "load" in the menu and "save" in the shop open the save slots. The shop learns
-- whether what was bought there is saved: it is shown with "return" when the player comes back
-- to it (the purchases as they were) and with "saved" after the save slots wrote a save.
--
-- Every screen has its own script of the same name (title, menu, briefing, pause, win, lose,
-- shop, saves, options, scores; Data\Scripts\menukit.lua is their shared part): main creates
-- the screen's buttons' screen <name>1024.int, whose owner that script is, activates it (which starts the
-- script) and sends it "show"; the script draws it, answers the mouse and the keys, and reports
-- what the player chose as "choice" "<screen>,<button>" ("<screen>,back" for Esc). A choice of
-- a screen not shown now, or one main does not know, is ignored, as is any unknown command.
-- Each screen shown is announced to the category "campaign" as "screen" with its name.
--
-- A screen or level the game could not make now (no memory for it while a mod holds what there
-- is; CreateInterface answers the null object, InitLevel and StartLevel false) is never kept as
-- made: a screen is asked for again every RETRY_FRAMES frames while it is the one shown, so it
-- comes up whole once the memory is back, and a mission whose level did not load is not shown
-- (the lose screen says so, and its retry loads it again).

local verbose = os.getenv("KORSAVIA_LOG") ~= nil

local function Say(text)
    if verbose then print("main: " .. text) end
end

-- The campaign's missions, in order; a mission's number is its place here.
local MISSIONS = {
    {level = "level1", file = "mission1.txt"},   -- the fields: the old road through the waste
    {level = "level2", file = "mission2.txt"},   -- the desert outpost
    {level = "level3", file = "mission3.txt"},   -- the snow country's factory
}
local START_MONEY = 8000                         -- the first car is bought from it (AutoSetting)
local AUTOSAVE = "save13.sav"                    -- written at every won mission
local NOTHING = StringToPointer("0")             -- the null object: what a call that made nothing answers
local RETRY_FRAMES = 30                          -- how often a screen not made is asked for again

local fronts = {}                                -- screen name -> its buttons' screen
local gamemenu = nil                             -- the display's starter screen
local state = nil                                -- the screen or phase shown now
local shownParams = ""                           -- what the shown screen's script got with "show"
local waiting = false                            -- the shown screen is not made yet
local sinceAsked = 0                             -- frames since it was last asked for
local level = false                              -- a level is loaded (running or paused)
local missionMoney = 0                           -- the money at the mission's start, for a retry
local missionScore = 0                           -- the score counter at the mission's start, likewise
local savesReturn = "menu"                       -- where the save slots go back to
local savedInSlots = false                       -- the save slots wrote a save since they opened
local briefingFrom = "menu"                      -- where the briefing's "back" goes: "menu" or "shop"
local scored = false                             -- the campaign's score went to the score table
local sinceBeat, seconds = 0, 0

local function HideAll()
    for _, front in pairs(fronts) do DeactivateInterface(front) end
end

-- A made screen, or nil for the null object.
local function Made(screen)
    if screen ~= NOTHING then return screen end
end

-- The shown screen activated and told to show, once it is made; waiting while it cannot be.
local function Present()
    fronts[state] = fronts[state] or Made(CreateInterface(state, state == "title" and 0 or 2))
    waiting = fronts[state] == nil
    sinceAsked = 0
    if waiting then return end
    ActivateInterface(fronts[state])
    SendCommandByName(state, "show", shownParams)
end

-- Shows a screen (any name with a screen and a script of that name) or none ("level"); the
-- parameter text goes to the screen's script with "show".
local function Show(name, params)
    HideAll()
    state = name
    waiting = false
    Say("screen " .. name)
    SendCommandByCategory("campaign", "screen", name)   -- for whoever follows the flow
    if ClockMark then ClockMark("screen " .. name) end  -- the start-up clock (log)
    if name == "level" or not CreateInterface then return end
    shownParams = params or ""
    Present()
end

local function CurrentMission()
    return GetCurrentMission and GetCurrentMission() or 1
end

-- A new campaign: mission 1, the starting money, the car the shop fits for it.
local function NewGame()
    if SetCurrentMission then
        SetCurrentMission(1)
        SetMoney(START_MONEY)
        SetKills(0)
        SetDifficult(GetDifficulty())           -- the options' difficulty, kept in the settings
        scored = false
        SetCarInfo()
        AutoSetting()
        CommitCarSettings()
    end
    briefingFrom = "menu"
    Show("briefing")
end

-- A mission that cannot start: what there is of its level goes, and the lose screen says why
-- ("unreadable": its mission file; "unloaded": its level, its start or the display's screen).
local function NotStarted(number, why)
    DeleteLevel()
    Say("mission " .. number .. (why == "unreadable" and " cannot be read" or " cannot be loaded"))
    Show("lose", why)
end

-- The level: the car fitted as the shop left it, the display's script started, the level loaded
-- with its mission and started.
local function StartMission()
    local number = CurrentMission()
    local mission = MISSIONS[number] or MISSIONS[#MISSIONS]
    if CommitCarSettings then
        CommitCarSettings()
        missionMoney = GetMoney()
        missionScore = GetScore()
    end
    if CreateInterface then
        gamemenu = gamemenu or Made(CreateInterface("gamemenu", 0))
        if not gamemenu then return NotStarted(number, "unloaded") end
        ActivateInterface(gamemenu)
    end
    if InitLevel(mission.level) == false then return NotStarted(number, "unloaded") end
    if LoadMissionInfo(mission.file) == false then    -- missing, empty or cut: refused and logged
        return NotStarted(number, "unreadable")
    end
    if StartLevel() == false then return NotStarted(number, "unloaded") end
    level = true
    Show("level")
    Say("mission " .. number .. " started on " .. mission.level)
end

-- The pause holds the game's sounds (the engine, the shots, the creatures) and the resume lets
-- them go on; the menu music and the screens' own sounds play on.
local function PauseGameSounds(on)
    if PauseSounds then PauseSounds(on) end
end

-- A mission left from the pause lets its held sounds go.
local function EndMission()
    if not level then return end
    if IsTimerStopped and IsTimerStopped() then StartGlobalTimer() end
    if state == "pause" then
        if StopSounds then StopSounds() end
        PauseGameSounds(false)
    end
    SendCommandByName("gamemenu", "hide_game_interface", "")
    StopLevel()
    DeleteLevel()
    level = false
end

-- The display's texts lie above the pause's backdrop: the display goes while the pause shows.
local function Pause(on)
    if on then
        StopGlobalTimer()
        PauseGameSounds(true)
        SendCommandByName("gamemenu", "hide_game_interface", "")
        Show("pause")
        Say("paused")
    else
        StartGlobalTimer()
        PauseGameSounds(false)
        SendCommandByName("gamemenu", "init_game_interface", "")
        Show("level")
        Say("resumed")
    end
end

-- A won mission moves the campaign on (the car as it came back, the next mission) and is
-- autosaved; a lost one waits for a retry.
local function Finish(won)
    if state ~= "level" and state ~= "pause" then return end
    if state == "pause" then StartGlobalTimer() end
    EndMission()
    local notes = {}
    if won and SetCurrentMission then
        SetCurrentMission(CurrentMission() + 1)
        SetCarInfo(GetRealCarInfo())
        if not SaveGame(AUTOSAVE) then
            table.insert(notes, "autosave_failed")   -- the win screen says so
            Say("the autosave failed")
        end
    end
    -- After the last mission the win screen leads to the score table.
    if won and not MISSIONS[CurrentMission()] then table.insert(notes, "last") end
    Show(won and "win" or "lose", table.concat(notes, ","))
    Say(won and "mission complete" or "mission failed")
end

local function Retry()
    EndMission()
    if SetMoney then
        SetMoney(missionMoney)
        SetKills(missionScore)
    end
    StartMission()
end

local function ToMenu()
    EndMission()
    Show("menu")
end

-- The campaign is through: the score table with the campaign's score (the game's score
-- counter), where a score that ranks takes the player's name; once per campaign.
local function ToScores()
    Say(string.format("campaign complete: score %d", GetScore and GetScore() or 0))
    Show("scores")
    if not scored then SendCommandByName("scores", "campaign_score", "") end
    scored = true
end

-- After a win: the shop for the next mission, or the score table when the campaign is through.
local function ToShop()
    if MISSIONS[CurrentMission()] then
        Show("shop")
    else
        ToScores()
    end
end

local function OpenSaves(use, from)
    savesReturn = from
    savedInSlots = false
    Show("saves", use)
end

-- Back from the save slots: the shop learns whether a save holds its purchases now.
local function LeaveSaves()
    if savesReturn == "shop" then
        Show("shop", savedInSlots and "saved" or "return")
    else
        Show(savesReturn)
    end
end

local function ToBriefing()
    briefingFrom = "shop"
    Show("briefing")
end

-- The briefing's "back": to the shop that led to it, else to the menu.
local function LeaveBriefing()
    if briefingFrom == "shop" then
        Show("shop", "return")
    else
        ToMenu()
    end
end

local function Leave()
    Say("leaving the game")
    EndMission()
    KillAllTasks()
end

-- What each screen's choices do; "back" that a screen does not name goes to the menu.
-- The intro gives way to the menu: the video stops with its sound, and the menu music starts.
local function LeaveIntro()
    if StopVideo then StopVideo() end
    if PlayMusic then PlayMusic("menu.wav") end
    Show("menu")
end

local flow = {
    title = {back = LeaveIntro},
    menu = {
        start = NewGame,
        load = function() OpenSaves("load", "menu") end,
        options = function() Show("options") end,
        scores = function() Show("scores") end,
        exit = Leave,
        back = function() end,
    },
    briefing = {go = StartMission, back = LeaveBriefing},
    pause = {resume = function() Pause(false) end, back = function() Pause(false) end, retry = Retry, quit = ToMenu},
    win = {next = ToShop,
           menu = function() if MISSIONS[CurrentMission()] then ToMenu() else ToScores() end end},
    lose = {retry = Retry, menu = ToMenu},
    shop = {go = ToBriefing, save = function() OpenSaves("save", "shop") end},
    saves = {
        back = LeaveSaves,
        saved = function() savedInSlots = true end,
        -- A loaded game: the shop works on the loaded car, before the loaded mission.
        loaded = function()
            SetCarInfo(GetRealCarInfo())
            scored = not MISSIONS[CurrentMission()]   -- a finished campaign's score was offered when won
            Say("game loaded: mission " .. CurrentMission() .. ", money " .. GetMoney())
            ToShop()
        end,
    },
}

local handlers = {
    choice = function(screen, name)
        if screen ~= state then return end
        local action = flow[screen] and flow[screen][name]
        if action then
            action()
        elseif name == "back" then
            ToMenu()
        end
    end,
    key_action = function(action, pressed)
        if pressed ~= "1" then return end
        if action == "menu" and state == "level" then
            Pause(true)
        elseif action == "pause" and (state == "level" or state == "pause") then
            Pause(state == "level")              -- the pause key (P) toggles the pause
        end
    end,
    any_key = function() if state == "title" then LeaveIntro() end end,
    video_end = function() if state == "title" then LeaveIntro() end end,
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

-- The intro plays under the title with its own sound; the menu music loops from the menu on.
if PlayVideo then
    Show("title")
    PlayVideo("intro.avi")
else
    LeaveIntro()
end

while true do
    HandleCommands()
    sinceAsked = sinceAsked + 1
    if waiting and sinceAsked >= RETRY_FRAMES then Present() end
    sinceBeat = sinceBeat + GetDeltaTime()
    if sinceBeat >= 1 then
        sinceBeat = sinceBeat - 1
        seconds = seconds + 1
        Say(seconds .. " s of game time")
    end
    Update()
end
