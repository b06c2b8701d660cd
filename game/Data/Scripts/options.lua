-- options: the options screen (Data\Interface\options1024.int over optionsback1024.int, written
-- by korsavia_uigen). "main" shows and hides the screen and draws it; this script, the screen's
-- owner, fills it in and answers its buttons and keys. Every change takes effect at once: the
-- volumes, the mouse, the brightness and the difficulty go to the settings ("config.cfg",
-- written when the game ends), a key binding to "Actions.cfg" at once (SaveActions).
--
-- Buttons: <setting>_down / <setting>_up for sound, music, mouse, bright, diff; bind1 .. bind15
-- (the actions of Actions.cfg in their order; a pressed row waits for the next key released,
-- which becomes the action's key; Esc cancels); back. Keys: Up/Down move the focus (the amber
-- bar), Left/Right change the focused setting, Enter presses the focused row. Esc goes back
-- (the "menu" action reaches "main"). A command this script does not know is ignored.

local verbose = os.getenv("KORSAVIA_LOG") ~= nil
local function Say(text)
    if verbose then print("options: " .. text) end
end

local BIND_ROWS = 15
local ENTER, ESC = 13, 27

-- The settings: a name (of its buttons and value text), its getter, setter, step, range and
-- how its value reads.
local function Percent(v) return string.format("%d%%", math.floor(v * 100 + 0.5)) end
local settings = {
    {name = "sound", get = GetSoundVolume, set = SetSoundVolume, step = 0.1, min = 0, max = 1, show = Percent},
    {name = "music", get = GetMusicVolume, set = SetMusicVolume, step = 0.1, min = 0, max = 1, show = Percent},
    {name = "mouse", get = GetMouse, set = SetMouse, step = 0.2, min = -0.8, max = 2,
     show = function(v) return string.format("x%.1f", 1 + v) end},
    {name = "bright", get = GetBrightness, set = SetBrightness, step = 0.1, min = 0.05, max = 1, show = Percent},
    {name = "diff", step = 1, min = 0, max = 1,
     get = function() return GetDifficulty() and 1 or 0 end,
     set = function(v)
         SetDifficulty(v)                        -- the setting, kept for the next start
         SetDifficult(v ~= 0)                    -- and the game's mode from now on
     end,
     show = function(v) return GetString(v ~= 0 and "opt_diff_hard" or "opt_diff_normal") end},
}

-- The actions' labels in Actions.cfg and the string-table keys of their Russian names.
local actionTexts = {
    ["Accelerate"] = "opt_act_forward", ["Reverse"] = "opt_act_back", ["Steer left"] = "opt_act_left",
    ["Steer right"] = "opt_act_right", ["Fire"] = "opt_act_fire", ["Drop mine"] = "opt_act_mine",
    ["Super weapon"] = "opt_act_super", ["Previous weapon"] = "opt_act_prev", ["Next weapon"] = "opt_act_next",
    ["Weapon 1"] = "opt_act_weapon1", ["Weapon 2"] = "opt_act_weapon2", ["Weapon 3"] = "opt_act_weapon3",
    ["Change camera"] = "opt_act_camera", ["Pause"] = "opt_act_pause", ["Menu"] = "opt_act_menu",
}

local screen = nil                               -- the options screen while it is shown
local labels, keys = {}, {}                      -- the bindings, in the actions' order
local assigning = nil                            -- the row waiting for its key
local focus = 1                                  -- the focused row (settings, then bindings, then back)
local focusLeft = nil                            -- where the focus bar stands beside a setting
local changed = false                            -- a setting was changed this run
local message = ""

-- The rows in keyboard order: the settings, the bindings, the back button.
local function RowCount() return #settings + #labels + 1 end

local function Clamp(v, lo, hi) return math.max(lo, math.min(hi, v)) end

local function ReadBindings()
    local count, keyNames, labelNames = GetActionNames()
    labels, keys = {}, {}
    for i = 1, math.min(count, BIND_ROWS) do
        labels[i], keys[i] = labelNames[i], keyNames[i]
    end
end

local function Text(item, text) if screen then SetText(screen, item, text) end end

local function ShowFocus()
    if not screen then return end
    local x, y
    if focus <= #settings then
        _, y = GetWindowPosition(screen, settings[focus].name .. "_down")
        x = focusLeft
    elseif focus <= #settings + #labels then
        x, y = GetWindowPosition(screen, "bind" .. (focus - #settings))
        x = x - 14
    else
        x, y = GetWindowPosition(screen, "back")
        x = x - 14
    end
    SetWindowPosition(screen, "focus", x, y)
end

local function Refresh()
    if not screen then return end
    for _, s in ipairs(settings) do
        Text(s.name .. "_value", s.show(s.get()))
    end
    for row = 1, BIND_ROWS do
        local label = labels[row]
        SetWindowVisible(screen, "bind" .. row, label ~= nil)
        local shown = label and actionTexts[label] and GetString(actionTexts[label]) or label or ""
        Text("bindlabel" .. row, shown)
        Text("bindkey" .. row, label and (row == assigning and GetString("opt_press_key") or keys[row]) or "")
    end
    Text("message", message)
    ShowFocus()
    UpdateInterfaceBuffers(screen)
end

local function Change(index, direction)
    local s = settings[index]
    local value = Clamp(s.get() + direction * s.step, s.min, s.max)
    value = math.floor(value / s.step + 0.5) * s.step   -- no drift from repeated steps
    s.set(Clamp(value, s.min, s.max))
    changed, message = true, ""
    Say(s.name .. " " .. s.show(s.get()))
    Refresh()
end

local function StopAssigning()
    if not assigning then return end
    assigning = nil
    SetActions(true)
end

-- byKey: started by Enter, whose own release must not become the binding.
local skipEnter = false
local function StartAssigning(row, byKey)
    if not labels[row] then return end
    assigning, skipEnter = row, byKey == true
    message = GetString("opt_assign_hint")
    SetActions(false)                            -- the key pressed binds, it does not act
    SetAssignKey()
    Say("assigning " .. labels[row])
    Refresh()
end

local function Assign(keyName)
    if skipEnter and (keyName == "Enter" or keyName == "NumPad Enter") then
        skipEnter = false                        -- the Enter that chose the row: wait on
        SetAssignKey()
        return
    end
    local row = assigning
    StopAssigning()
    if keyName == "Esc" then                     -- Esc cancels: the menu key stays where it is
        message = ""
    else
        SetAction(labels[row], keyName)
        SaveActions()                            -- written and read back: it acts at once
        ReadBindings()
        message = GetString("opt_assigned")
        Say("bound " .. labels[row] .. " to " .. keyName)
    end
    Refresh()
end

local function Back()
    StopAssigning()
    SendCommandByName("main", "key_action", "menu,1")   -- as Esc: main shows the menu
end

local function Press(row)
    if row <= #settings then
        Change(row, 1)
    elseif row <= #settings + #labels then
        StartAssigning(row - #settings, true)
    else
        Back()
    end
end

local buttons = {back = Back}
for i, s in ipairs(settings) do
    buttons[s.name .. "_down"] = function() focus = i Change(i, -1) end
    buttons[s.name .. "_up"] = function() focus = i Change(i, 1) end
end
for row = 1, BIND_ROWS do
    buttons["bind" .. row] = function() focus = #settings + row StartAssigning(row) end
end

-- Up/Down/Left/Right: the input task's direction reports ("up,1" ...), while the screen shows
-- and no key is being assigned.
local moves = {
    up = function() focus = (focus - 2) % RowCount() + 1 Refresh() end,
    down = function() focus = focus % RowCount() + 1 Refresh() end,
    left = function() if focus <= #settings then Change(focus, -1) end end,
    right = function() if focus <= #settings then Change(focus, 1) end end,
}

local handlers = {
    add_object = function(object)                -- the screen is shown
        screen = StringToPointer(object)
        Release(screen)                          -- "main" keeps the screen alive
        if not focusLeft then focusLeft = GetWindowPosition(screen, "focus") end
        ReadBindings()
        message = (IsSettingsFileDamaged() and not changed) and GetString("opt_damaged") or ""
        if message ~= "" then Say("the settings file was damaged: defaults in use") end
        Refresh()
    end,
    delete_object = function()                   -- the screen is hidden
        StopAssigning()
        screen = nil
    end,
    button = function(name)
        if screen and buttons[name] then buttons[name]() end
    end,
    key_assign = function(keyName)
        if screen and assigning then Assign(keyName) end
    end,
    key_action = function(action, pressed)
        if screen and not assigning and pressed == "1" and moves[action] then moves[action]() end
    end,
    key = function(code)
        if screen and not assigning and tonumber(code) == ENTER then Press(focus) end
    end,
}

while true do
    while SetNextCommand(globalObject) do
        local handler = handlers[GetCurrentCommand(globalObject)]
        if handler then handler(GetCurrentParams(globalObject)) end
    end
    Update()
end
