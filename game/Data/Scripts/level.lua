-- level: the mission runner of every level. The level's own model names this script as its
-- owner, so it runs from the level's start ("add_object") to its stop ("delete_object").
--
-- It reads the mission the scripts loaded (LoadMissionInfo) checkpoint by checkpoint
-- (docs/missions.md): the checkpoint's value is the level time, its three integers the live
-- cap (the hard game's; the normal game keeps a third fewer alive, at most five), the release
-- interval in seconds and the reward. While a checkpoint is the target, one enemy is released
-- every interval as long as fewer than the cap live: from a source of the
-- checkpoint's group 60 to 70 units from the car when there is one, otherwise at a free point
-- near the car. Where an enemy dies a bonus may drop. After each checkpoint passed the next one
-- is shown; after the last "mission_complete" goes to "main".

local running = false          -- between the level's start and its stop
local target = 0               -- 0-based index of the checkpoint to reach
local count = 0                -- checkpoints of the mission
local cap, interval, reward = 0, 1, 0
local sinceRelease = 0

-- The live cap of the normal game: a third fewer than the mission's (the hard game's) cap, and
-- never more than NORMAL_MOST, so the crowds that wear down a car at hard stay a fight at normal.
local NORMAL_MOST = 5
local function NormalCap(hardCap)
    if GetDifficult and GetDifficult() ~= 0 then return hardCap end
    return math.min(NORMAL_MOST, hardCap - math.floor(hardCap / 3))
end

local function TakeCheckPoint(index)
    target = index
    local cap_, interval_, reward_, time = GetCheckPointInfo(index)
    cap = NormalCap(cap_ or 0)
    interval = interval_ or 1
    reward = reward_ or 0
    if time then SetLevelTime(time) end
    sinceRelease = interval    -- the first enemy of a checkpoint comes at once
end

local function Start()
    running = true
    count = GetCheckPointsCount()
    if count > 0 then TakeCheckPoint(0) end
end

local function ReleaseEnemy()
    local group = target + 1
    local kind, found, x, y = GetEnemyType(group, true)
    if kind == "" then return end
    if not found then
        local ok
        ok, x, y = GetPositionForEnemy(kind, 0, nil, 0, 0)
        if not ok then return end
    end
    AddEnemy(kind, x, y)
end

local function Passed()
    if SetMoney and GetMoney then SetMoney(GetMoney() + reward) end
    if target + 1 >= count then
        running = false
        SendCommandByName("main", "mission_complete", "")
        return
    end
    TakeCheckPoint(target + 1)
    ShowCheckPoint()
end

local function HandleCommands()
    while SetNextCommand(globalObject) do
        local command = GetCurrentCommand(globalObject)
        if command == "add_object" then
            Release(StringToPointer(GetCurrentParams(globalObject)))  -- the command's reference
            Start()
        elseif command == "delete_object" then
            running = false
        elseif command == "check_point" and running then
            Passed()
        elseif command == "enemy_death" and running then
            local _, x, y = GetCurrentParams(globalObject)
            SetBonus(tonumber(x) or 0, tonumber(y) or 0, target)
        end
    end
end

while true do
    HandleCommands()
    if running and count > 0 then
        sinceRelease = sinceRelease + GetDeltaTime()
        if sinceRelease >= interval and GetAICount() < cap then
            sinceRelease = 0
            ReleaseEnemy()
        end
    end
    Update()
end
