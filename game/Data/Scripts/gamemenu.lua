-- gamemenu: the mission's head-up display (Data\Interface\hud1024.int, layer 0).
-- The display is built once, at the first "init_game_interface" the level sends when it
-- starts; from then on it is drawn every frame with the time left and brought up to date
-- (life, mines, bombs, the weapon's and the mine's icons, the checkpoint message and arrow,
-- the sight) by UpdateGameInterface, which the engine also asks for with
-- "update_game_interface". "hide_game_interface" (from "main", when a mission ends) stops
-- the drawing until the next start. With KORSAVIA_LOG set, each score put on display is
-- printed ("gamemenu: score <n>"), and each gate missed ("gamemenu: gate missed").
--
-- A gate counts only when the car passes close to its centre (between its posts). A car that
-- came near the shown gate and drives away from it again without passing it missed it: the
-- banner "missed" says so for a few seconds. While the engine runs hot its icon is labelled.
--
-- A display the game could not make (no memory for it now: CreateInterface answers the null
-- object) is asked for again every RETRY_FRAMES frames while the level wants it.

local HUD_LAYER = 0
local NOTHING = StringToPointer("0")  -- the null object: what a call that made nothing answers
local RETRY_FRAMES = 30               -- how often a display not made is asked for again
local hud = nil
local wanted = false                  -- the level asked for the display
local sinceAsked = 0                  -- frames since it was last asked for
local showing = false
local money = 0
local score = -1                      -- the score on display; -1 until the first refresh
local verbose = os.getenv("KORSAVIA_LOG") ~= nil
local GATE_NEAR = 8                   -- units from a gate's centre: the car is at the gate
local MISSED_SHOW = 3                 -- seconds the banner shows
local gateX, gateY = nil, nil         -- the gate shown now
local atGate = false                  -- the car is near it
local missedFor = 0                   -- seconds the banner still shows

local function Build()
    if hud or not CreateInterface then return end
    local made = CreateInterface("hud", HUD_LAYER)
    if made == NOTHING then return end
    hud = made
    InitGameInterface(hud)
end

local function ShowScore()
    local now = GetScore and GetScore() or 0
    if now ~= score then
        score = now
        UpdateScore(hud, score)
        if verbose then print("gamemenu: score " .. score) end
    end
end

local function ShowMissed(on)
    SetWindowVisible(hud, "missed", on)
    SetText(hud, "missed", on and GetString("hud_missed") or "")
end

-- Once a frame: a car that leaves the shown gate's neighbourhood while the gate is still shown
-- passed it outside its posts.
local function WatchGate(dt)
    local cx, cy = GetCheckPointPosition()
    local px, py = GetPlayerPosition()
    if cx ~= gateX or cy ~= gateY then gateX, gateY, atGate = cx, cy, false end   -- another gate, or none
    if cx and px then
        local near = (cx - px) ^ 2 + (cy - py) ^ 2 < GATE_NEAR ^ 2
        if atGate and not near then
            missedFor = MISSED_SHOW
            if verbose then print("gamemenu: gate missed") end
        end
        atGate = near
    end
    if missedFor > 0 then
        missedFor = missedFor - dt
        ShowMissed(missedFor > 0)
    end
end

local function Refresh()
    if not hud then return end
    UpdateGameInterface(hud)
    ShowScore()
end

-- The display shown from the level's start on, once it is made.
local function Open()
    sinceAsked = 0
    Build()
    if not hud then return end
    ActivateInterface(hud)
    EngineState(hud, false)
    SetText(hud, "enginehot", "")
    missedFor, atGate = 0, false
    ShowMissed(false)
    showing = true
    Refresh()
end

local handlers = {
    -- An activated screen hands over a reference this script owns.
    add_object = function(object) Release(StringToPointer(object)) end,
    init_game_interface = function()
        wanted = true
        Open()
    end,
    hide_game_interface = function()
        wanted = false
        showing = false
        if hud then DeactivateInterface(hud) end
    end,
    update_game_interface = Refresh,
    check_point = Refresh,
    engine_temp = function(hot)
        if not hud then return end
        EngineState(hud, hot == "1")
        SetText(hud, "enginehot", hot == "1" and GetString("hud_engine_hot") or "")
        UpdateInterfaceBuffers(hud)
    end,
    set_money = function(amount) money = tonumber(amount) or money end,
    change_money = function(amount) money = tonumber(amount) or money end,
}

while true do
    while SetNextCommand(globalObject) do
        local handler = handlers[GetCurrentCommand(globalObject)]
        if handler then handler(GetCurrentParams(globalObject)) end
    end
    sinceAsked = sinceAsked + 1
    if wanted and not hud and sinceAsked >= RETRY_FRAMES then Open() end
    if showing and hud then
        if GetCheckPointPosition then WatchGate(GetDeltaTime()) end
        UpdateGameInterface(hud)                 -- once a frame: the message and arrow timers
        UpdateTime(hud)
        ShowScore()
        UpdateInterface(hud)
    end
    Update()
end
