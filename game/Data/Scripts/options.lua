-- options: the options screen (Data\Interface\options1024.int under optionsback1024.int, written
-- by korsavia_uigen). "main" shows it (the menu's "options"); this script, the screen's owner,
-- draws it through Data\Scripts\menukit.lua, fills it in and answers its buttons and keys. Every
-- change takes effect at once: the volumes, the mouse, the brightness and the difficulty go to the
-- settings ("config.cfg", written when the game ends), a key binding to "Actions.cfg" at once
-- (SaveActions).
--
-- Buttons: <setting>_down / <setting>_up for sound, music, mouse, bright, diff; bind1 .. bind16
-- (the actions of Actions.cfg in their order; a pressed row waits for the next key released,
-- which becomes the action's key; Esc cancels); back. Keys: Up/Down (and Tab) move the focus
-- bar over the rows, Left/Right change the focused setting, Enter presses the focused row
-- (a setting steps up). "back" and Esc report "choice" "options,back" to "main".
dofile("Data\\Scripts\\menukit.lua")

local Say = Sayer("options")

local BIND_ROWS = 16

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
    ["Pause"] = "opt_act_pause", ["Menu"] = "opt_act_menu", ["Next item"] = "opt_act_menu_next",
    ["Press item"] = "opt_act_menu_select",
}

local screen = nil                               -- menukit's screen while it is shown
local labels, keys = {}, {}                      -- the bindings, in the actions' order
local assigning = nil                            -- the row waiting for its key
local focus = 1                                  -- the focused row (settings, then bindings, then back)
local focusLeft = nil                            -- where the focus bar stands beside a setting
local changed = false                            -- a setting was changed this run
local message = ""

-- The rows in keyboard order: the settings, the bindings, the back button.
local function RowCount() return #settings + #labels + 1 end

-- A row's button (the one the mouse names it by) and a button's row.
local function RowButton(row)
    if row <= #settings then return settings[row].name .. "_down" end
    if row <= #settings + #labels then return "bind" .. (row - #settings) end
    return "back"
end
local rowOf = {back = function() return RowCount() end}
for i, s in ipairs(settings) do
    rowOf[s.name .. "_down"] = function() return i end
    rowOf[s.name .. "_up"] = function() return i end
end
for row = 1, BIND_ROWS do
    rowOf["bind" .. row] = function() return #settings + row end
end

local function Clamp(v, lo, hi) return math.max(lo, math.min(hi, v)) end

local function ReadBindings()
    local count, keyNames, labelNames = GetActionNames()
    labels, keys = {}, {}
    for i = 1, math.min(count, BIND_ROWS) do
        labels[i], keys[i] = labelNames[i], keyNames[i]
    end
end

local function Text(item, text) SetText(screen.front, item, text) end

-- The buttons' sizes (menukit's hit test) and the focus bar's height, as options1024.int has them.
local BAR_HEIGHT = 24
local function Size(name)
    if name:sub(1, 4) == "bind" then return 400, 24 end
    if name == "back" then return 320, 60 end
    return 44, 36
end

-- The focus bar left of the focused row, centred on the row's height.
local function ShowFocus()
    local front = screen.front
    local button = RowButton(focus)
    local x, y = GetWindowPosition(front, button)
    local _, height = Size(button)
    x = focus <= #settings and focusLeft or x - 14
    SetWindowPosition(front, "focus", x, y + (height - BAR_HEIGHT) / 2)
end

local function Refresh()
    if not screen or not screen.front then return end
    for _, s in ipairs(settings) do
        Text(s.name .. "_value", s.show(s.get()))
    end
    for row = 1, BIND_ROWS do
        local label = labels[row]
        SetWindowVisible(screen.front, "bind" .. row, label ~= nil)
        screen.hidden["bind" .. row] = label == nil or nil
        local shown = label and actionTexts[label] and GetString(actionTexts[label]) or label or ""
        Text("bindlabel" .. row, shown)
        Text("bindkey" .. row, label and (row == assigning and GetString("opt_press_key") or keys[row]) or "")
    end
    Text("message", message)
    ShowFocus()
    UpdateInterfaceBuffers(screen.front)
end

-- The focus on a row: the bar, and menukit's highlight on its button (the mouse follows it).
local function FocusRow(row)
    focus = row
    if screen.focus ~= RowButton(row) then screen.Focus(RowButton(row)) end
    Refresh()
end

local function Change(index, direction)
    local s = settings[index]
    local value = Clamp(s.get() + direction * s.step, s.min, s.max)
    value = math.floor(value / s.step + 0.5) * s.step   -- no drift from repeated steps
    s.set(Clamp(value, s.min, s.max))
    changed, message = true, ""
    Say(s.name .. " " .. s.show(s.get()))
    FocusRow(index)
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
    FocusRow(#settings + row)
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

-- A row pressed (Enter, or a click on the row's button): a setting steps up, a binding waits
-- for its key; "back" is left to menukit, which reports it.
local function PressRow(row, byKey)
    if row <= #settings then
        Change(row, 1)
    elseif row <= #settings + #labels then
        StartAssigning(row - #settings, byKey)
    else
        StopAssigning()
        return false
    end
    return true
end

-- The keys: menukit's step over the buttons would visit both of a setting's buttons, so the
-- rows are stepped here; Esc (back) is menukit's.
local moves = {
    up = function() FocusRow((focus - 2) % RowCount() + 1) end,
    down = function() FocusRow(focus % RowCount() + 1) end,
    left = function() if focus <= #settings then Change(focus, -1) end end,
    right = function() if focus <= #settings then Change(focus, 1) end end,
    menu_select = function()
        if not PressRow(focus, true) then screen.Report("back") end
    end,
}
moves.menu_next = moves.down

local buttons = {}
for _, s in ipairs(settings) do table.insert(buttons, s.name .. "_down") table.insert(buttons, s.name .. "_up") end
for row = 1, BIND_ROWS do table.insert(buttons, "bind" .. row) end
table.insert(buttons, "back")

RunScreen({
    name = "options",
    back = "optionsback",
    buttons = buttons,
    size = Size,
    Show = function(s)
        screen = s
        StopAssigning()
        if not focusLeft then focusLeft = GetWindowPosition(s.front, "focus") end
        ReadBindings()
        message = (IsSettingsFileDamaged() and not changed) and GetString("opt_damaged") or ""
        if message ~= "" then Say("the settings file was damaged: defaults in use") end
        focus = 1
        Refresh()
    end,
    Hide = function() StopAssigning() end,
    Focused = function(s, name)
        if name and rowOf[name] and rowOf[name]() ~= focus then
            focus = rowOf[name]()
            Refresh()
        end
    end,
    Press = function(s, name)
        local i = rowOf[name] and rowOf[name]()
        if not i then return false end
        if assigning and name ~= "back" then return true end   -- a row waits for its key
        if i <= #settings then
            Change(i, name:sub(-3) == "_up" and 1 or -1)
            return true
        end
        return PressRow(i, false)
    end,
    Back = function() StopAssigning() return false end,
    Key = function(s, action)
        if assigning then return true end        -- the bound actions are off; nothing moves
        local move = moves[action]
        if move then move() end
        return move ~= nil
    end,
    commands = {
        key_assign = function(s, keyName)
            if s.shown and assigning then Assign(keyName) end
        end,
    },
})
