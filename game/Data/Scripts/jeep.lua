-- jeep: the player's car, driven from the player's actions. The car's model (jeep.rdf) names
-- this script as its owner, so the level's car announces itself with "add_object" and sends its
-- "damage" here; the keys arrive as "key_action" (category action_listener) and the cursor as
-- "mouse_move" (category interface); the gun is aimed at what lies under the cursor every frame.
-- The level sends the fitted engine's three car parameters as "set_car_params" when it starts:
-- the top speed (world units a second), the engine force (a multiplier of the throttle) and the
-- steering (a multiplier of the steering angle). The car drives only once those have come, so a
-- jeep shown in a menu scene is never driven, and from then on only with keys pressed since.

local car = nil                                  -- the level's car (light userdata)
local topSpeed, engineForce, steering = 0, 0, 0
local driving = false                            -- "set_car_params" has come for this car
local held = {forward = false, back = false, turn_left = false, turn_right = false}
-- Full lock turns the front wheels by LOCK at standstill and less as the car goes faster, by
-- LOCK / (1 + speed / LOCK_HALVED) (speed over the ground), before the engine's multiplier: the
-- car turns as fast as its speed times the tangent of the lock, so a short press turns it by a
-- like amount at any speed, and from standstill the first moment of throttle already turns it.
local LOCK, LOCK_HALVED = 0.6, 14.0
-- The throttle pulls LAUNCH times harder from standstill, fading to its own force at LAUNCH_UNTIL
-- over the ground: the car gets going at once, and its turn with it.
local LAUNCH, LAUNCH_UNTIL = 2.5, 6.0
-- Pressed against something (a post, a house, the wall, a crowd) with the lock on, the car
-- backs off for BACK_OFF seconds with the lock the other way, which swings its nose away, and
-- drives on: its wheels roll only the way they point, so with its nose held it cannot turn
-- forward. It counts as pressed after BLOCKED seconds of throttle below BLOCKED_SPEED.
local BLOCKED, BLOCKED_SPEED, BACK_OFF = 0.15, 0.5, 0.6
local pressedFor, backingOff = 0, 0
local cursorX, cursorY = 0.5, 0.5                -- the cursor, as fractions of the screen
local weapons = {"", "", ""}                     -- the car's three weapon slots (GetRealCarInfo)
local slot = nil                                 -- the slot (1..3) the car has chosen; nil: none
local pressed = {}                               -- keys of onPress held down

local function Fitted(i) return (weapons[i] or "") ~= "" end

-- The slot the car steps to from a slot (nil: none) by +1 (next) or -1 (previous): round the
-- three, skipping empty ones, as the car itself steps; nil when all three are empty.
local function Stepped(from, delta)
    if not (Fitted(1) or Fitted(2) or Fitted(3)) then return nil end
    local i = from or (delta > 0 and 0 or 4)
    repeat i = (i - 1 + delta) % 3 + 1 until Fitted(i)
    return i
end

local function Step(delta)
    slot = Stepped(slot, delta)
    if delta > 0 then SetNextWeapon(car) else SetPrevWeapon(car) end
end

-- Weapon n chosen by its key: of at most three fitted slots, any other is one step away, forward
-- or back. An empty slot, or the weapon already chosen, changes nothing.
local function Choose(n)
    if not Fitted(n) or n == slot then return end
    Step(Stepped(slot, 1) == n and 1 or -1)
end

-- The car as the level fitted it: its weapons, and the first fitted slot, which it starts with.
local function TakeWeapons()
    if GetRealCarInfo then
        local info = {GetRealCarInfo()}
        weapons = {info[1] or "", info[2] or "", info[3] or ""}
    end
    slot = Stepped(nil, 1)
end

-- Presses that act once. The wheel sends a weapon step as a release alone (no press before it).
local onPress = {
    prev_weapon = function() Step(-1) end,
    next_weapon = function() Step(1) end,
    weapon_1 = function() Choose(1) end,
    weapon_2 = function() Choose(2) end,
    weapon_3 = function() Choose(3) end,
    super_weapon = function() SmartBomb() end,
}

-- Keys held down: the triggers follow the key.
local onKey = {
    fire = function(down) SetShot(car, down) end,
    drop_mine = function(down) SetMineShot(car, down) end,
}

-- A trigger let go in the pass of its press (a tap at a low frame rate: both changes come in one
-- read of the keyboard) stays set until the next pass, so the car's weapons see it for one frame:
-- the gun fires once, the car drops one mine.
local pressedNow, tapped = {}, {}                -- triggers pressed in this pass / let go after it

local function Trigger(action, down)
    if down then
        pressedNow[action], tapped[action] = true, nil
        onKey[action](true)
    elseif pressedNow[action] then
        tapped[action] = true
    else
        onKey[action](false)
    end
end

local function LetGoTaps()
    if car then
        for action in pairs(tapped) do onKey[action](false) end
    end
    pressedNow, tapped = {}, {}
end

local function Key(action, down)
    if held[action] ~= nil then
        held[action] = down
    elseif onKey[action] then
        Trigger(action, down)
    elseif onPress[action] then
        if down or not pressed[action] then onPress[action]() end
        pressed[action] = down or nil
    end
end

-- The enemy drawn nearest the cursor when the cursor lies on it or within PICK_SLACK of it (in
-- the display's 1024 x 768 units): a body as tall as its size on the screen and half as wide.
-- A hand that puts the cursor on a running enemy is a little off; the gun, which shoots level
-- over the ground, would pass over it.
local PICK_SLACK = 20
local function EnemyNearCursor()
    if not GetEnemiesOnScreen then return nil end
    local list = GetEnemiesOnScreen()
    local best, bestD = nil, nil
    for i = 1, #list, 4 do
        local dx = math.abs(list[i + 1] - cursorX) * 1024
        local dy = math.abs(list[i + 2] - cursorY) * 768
        local size = list[i + 3] * 768
        local ox, oy = dx - size * 0.25, dy - size * 0.5          -- outside the body's box
        if ox <= PICK_SLACK and oy <= PICK_SLACK and (not bestD or dx + dy < bestD) then
            best, bestD = list[i], dx + dy
        end
    end
    return best
end

-- The gun follows the cursor every frame (the car moves under it): an enemy the cursor picks, or
-- one drawn just beside it (EnemyNearCursor), is aimed at where it stands (the ground point would lie behind it, as the pick is at body
-- height), anything else at the point of the ground under the cursor. The aim is also the
-- weapon's frame: it fires only while aimed.
local function Aim()
    if not (CrossInterfaceRay and SetWeaponPos) then return end
    local hit, target, gx, gy, gz = CrossInterfaceRay(cursorX, cursorY)
    local ex, ey, ez
    if hit and GetEnemyPosition then ex, ey, ez = GetEnemyPosition(target) end
    if not ex then
        local near = EnemyNearCursor()
        if near and GetEnemyPosition then target, ex, ey, ez = near, GetEnemyPosition(near) end
    end
    if ex then gx, gy, gz = ex, ey, ez end
    if gx then SetWeaponPos(gx, gy, gz, target) end
end

local function Lock(speed) return LOCK / (1 + speed / LOCK_HALVED) end
local function Launch(speed) return 1 + (LAUNCH - 1) * math.max(0, 1 - speed / LAUNCH_UNTIL) end

-- Whether to back off now: counts the time the car has been pressed with throttle and lock on.
local function BackingOff(direction, turn, speed, dt)
    if backingOff > 0 then
        backingOff = backingOff - dt
        return true
    end
    if direction ~= 0 and turn ~= 0 and speed < BLOCKED_SPEED then
        pressedFor = pressedFor + dt
    else
        pressedFor = 0
    end
    if pressedFor < BLOCKED then return false end
    pressedFor, backingOff = 0, BACK_OFF
    return true
end

-- The throttle is let go while the car is at its top speed over the ground (GetPlayerSpeed: the
-- distance it moved in the last frame over the frame's time).
local function Drive()
    local direction = (held.forward and 1 or 0) - (held.back and 1 or 0)
    -- A positive steering angle turns the car toward its left (its local -x, as the picture
    -- shows it: the world is left-handed, right = up x forward), so left is + and right is -.
    local turn = (held.turn_left and 1 or 0) - (held.turn_right and 1 or 0)
    local speed = GetPlayerSpeed()
    if BackingOff(direction, turn, speed, GetDeltaTime()) then
        direction, turn = -direction, -turn
    end
    local throttle = direction * engineForce * Launch(speed)
    if topSpeed > 0 and speed >= topSpeed then throttle = 0 end
    SetCarParams(car, throttle, turn * Lock(speed) * steering)
    Aim()
end

local function HandleCommands()
    while SetNextCommand(globalObject) do
        local command = GetCurrentCommand(globalObject)
        if command == "add_object" then
            car = StringToPointer(GetCurrentParams(globalObject))
            Release(car)                         -- the command's reference: the level keeps the car
            driving = false
        elseif command == "delete_object" then
            if PointerToString(car) == GetCurrentParams(globalObject) then
                car, driving = nil, false
            end
        elseif command == "set_car_params" then
            local a, b, c = GetCurrentParams(globalObject)
            topSpeed, engineForce, steering = tonumber(a) or 0, tonumber(b) or 0, tonumber(c) or 0
            driving = car ~= nil
            -- A new car starts with no key down: a key let go while no car drove (the last car
            -- destroyed, the result screen shown) must not keep this one going or turning.
            for action in pairs(held) do held[action] = false end
            pressed = {}
            pressedFor, backingOff = 0, 0
            TakeWeapons()
        elseif driving and command == "key_action" then
            local action, pressed = GetCurrentParams(globalObject)
            Key(action, pressed == "1")
        elseif driving and command == "mouse_move" then
            local x, y = GetCurrentParams(globalObject)
            cursorX, cursorY = tonumber(x) or cursorX, tonumber(y) or cursorY
        elseif driving and command == "damage" then
            DamagePlayer(car, tonumber(GetCurrentParams(globalObject)) or 0)
        end
    end
end

while true do
    LetGoTaps()
    HandleCommands()
    if driving then Drive() end
    Update()
end
