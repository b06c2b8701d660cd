-- saves: the thirteen save slots (loadback1024.int or saveback1024.int under saves1024.int),
-- shown by "main" with "show" and the use: "load" (from the menu) or "save" (from the shop).
-- Each slot shows its title, "empty" when it has no file, "damaged" when its file does not read
-- whole. Loading a slot that reads reports "saves,loaded" to main; an empty or damaged one is
-- refused with a message and nothing changes. Saving over a slot that holds a file asks first
-- ("yes"/"no"; Esc is no); slot 13 is the autosave, which only the game itself writes. "back"
-- (or Esc) is reported to main, and so is "saved" after a save was written.
dofile("Data\\Scripts\\menukit.lua")

local SLOTS = 13
local SLOT_BUTTONS = {}
for slot = 1, SLOTS do SLOT_BUTTONS[slot] = "slot" .. slot end
local NORMAL_ORDER = {}
for slot = 1, SLOTS do NORMAL_ORDER[slot] = SLOT_BUTTONS[slot] end
table.insert(NORMAL_ORDER, "back")

local use = "load"
local asking = nil                               -- the slot whose overwriting is being asked

local Say = Sayer("saves")

local function FileName(slot)
    return "save" .. slot .. ".sav"
end

-- Whether the slot has a file at all (GetSaves gives "" both for no file and for a damaged one).
local function Exists(slot)
    local file = io.open("Data\\Saves\\" .. FileName(slot), "rb")
    if not file then return false end
    file:close()
    return true
end

local function Message(screen, key)
    screen.SetText("message", key and GetString(key) or "")
    if key then Say("message " .. key) end
end

local function ListSlots(screen)
    -- With no memory left for the files now (GetSaves raises "not enough memory"), each slot
    -- that has a file shows as damaged, as one that does not load for it.
    local read, _, list = pcall(GetSaves)
    local titles = read and list or {}
    for slot = 1, SLOTS do
        local title = titles[slot] or ""
        if title == "" then
            title = GetString(Exists(slot) and "saves_damaged" or "saves_empty")
        end
        screen.SetText(SLOT_BUTTONS[slot], slot .. ".  " .. title)
    end
end

local function Ask(screen, slot)
    asking = slot
    screen.SetVisible("yes", slot ~= nil)
    screen.SetVisible("no", slot ~= nil)
    screen.SetText("yes", slot and GetString("saves_yes") or "")   -- a hidden button's label goes too
    screen.SetText("no", slot and GetString("saves_no") or "")
    if slot then
        screen.SetOrder({"yes", "no"}, "no")
        Message(screen, "saves_confirm")
    else
        screen.SetOrder(NORMAL_ORDER)
    end
end

-- No to the question (or Esc while it is asked): the slots again, nothing written.
local function Cancel(screen)
    Ask(screen, nil)
    Message(screen, nil)
    return true
end

local function Save(screen, slot)
    local saved = SaveGame(FileName(slot))     -- false: the disk or the folder refused it
    Say((saved and "saved to slot " or "could not save to slot ") .. slot)
    ListSlots(screen)
    Ask(screen, nil)
    screen.Focus(SLOT_BUTTONS[slot])
    Message(screen, saved and "saves_saved" or "saves_failed")
    if saved then screen.Report("saved") end
end

local function PressSlot(screen, slot)
    if use == "load" then
        if not Exists(slot) then
            Message(screen, "saves_empty_slot")
        elseif LoadGame(FileName(slot)) then
            Say("loaded slot " .. slot)
            screen.Report("loaded")
        else                                     -- damaged (or no memory for it): logged, nothing changes
            Message(screen, "saves_damaged_message")
        end
    elseif slot == SLOTS then
        Message(screen, "saves_autosave_only")
    elseif Exists(slot) then
        Ask(screen, slot)
    else
        Save(screen, slot)
    end
end

RunScreen({
    name = "saves",
    back = function(screen, how)
        use = how == "save" and "save" or "load"
        return use .. "back"
    end,
    buttons = NORMAL_ORDER,
    size = function(name)
        if string.sub(name, 1, 4) == "slot" then return 800, 36 end
        return 250, 44
    end,
    focusOf = function(name) return string.sub(name, 1, 4) == "slot" and "focus" or "focusbar" end,
    Show = function(screen)
        Message(screen, nil)
        ListSlots(screen)
        Ask(screen, nil)
    end,
    Press = function(screen, name)
        if string.sub(name, 1, 4) == "slot" then
            PressSlot(screen, tonumber(string.sub(name, 5)))
            return true
        elseif name == "yes" and asking then
            Save(screen, asking)
            return true
        elseif name == "no" then
            return Cancel(screen)
        end
        return false
    end,
    Back = function(screen) return asking ~= nil and Cancel(screen) end,
})
