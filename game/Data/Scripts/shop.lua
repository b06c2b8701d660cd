-- shop: between missions (shopback1024.int under shop1024.int). It lists what the next mission
-- allows, section by section (seven rows a page; "category" turns to the next page), with the
-- prices; pressing a row buys the part within the money and fits it at once, so a save holds it.
-- On the left the car as it stands and the money. "save" and "go" (to the next briefing) and
-- Esc (to the menu) are reported to "main". Esc after a purchase that no save holds yet asks
-- first ("yes"/"no" in place of the buttons below; Esc is no): leaving for the menu loses it.
-- "main" shows the shop with "return" when the player comes back to it from the briefing or
-- the save slots without saving (the purchases still unsaved), with "saved" after a save, and
-- with nothing after a won mission or a loaded game.
--
-- Buying fits the part: a weapon into the first empty of the three weapon slots, else in place
-- of the third; equipment likewise with two slots; a bumper, an engine, armour or a mine in
-- place of the fitted one; a super weapon adds a charge (three at most, the shop lists none
-- then). A part taken off is sold back at its price, as the shop's automatic choice counts it.
-- The shop says so: a row's note tells which fitted part it would replace and what that brings
-- back, and the message after a purchase names the part handed in. A row whose part the money
-- (with what the replaced part brings back) does not reach is darkened, and its note says how
-- much is missing.
dofile("Data\\Scripts\\menukit.lua")

local ROWS = 7
local BUTTONS = {"category", "save", "go"}       -- the rows' buttons go before them
for row = ROWS, 1, -1 do table.insert(BUTTONS, 1, "item" .. row) end
local BAR = {{"category", "shop_category"}, {"save", "shop_save"}, {"go", "shop_go"}}
local ANSWERS = {{"yes", "saves_yes"}, {"no", "saves_no"}}

-- The car's 11 values (GetCarInfo's order): weapons 1-3, equipment 1-2, bumper, engine,
-- armour, super weapon, its charges, mine.
local WEAPONS, EQUIPMENT, BUMPER, ENGINE, ARMOR, SUPER, CHARGES, MINE = {1, 2, 3}, {4, 5}, 6, 7, 8, 9, 10, 11

local SECTIONS = {
    {title = "shop_sec_weapons", names = GetWeaponNames, info = GetWeaponInfo, slots = WEAPONS},
    {title = "shop_sec_mines", names = GetMineNames, info = GetMineInfo, slots = {MINE}},
    {title = "shop_sec_armor", names = GetArmorNames, info = GetArmorInfo, slots = {ARMOR}},
    {title = "shop_sec_engines", names = GetEngineNames, info = GetEngineInfo, slots = {ENGINE}},
    {title = "shop_sec_bumpers", names = GetBumperNames, info = GetBumperInfo, slots = {BUMPER}},
    {title = "shop_sec_equipment", names = GetEquipmentNames, info = GetEquipmentInfo, slots = EQUIPMENT},
    {title = "shop_sec_super", names = GetSuperWeaponNames, info = GetSuperWeaponInfo, slots = {SUPER}},
}

-- The info function of the table a car slot's part belongs to.
local SLOT_INFO = {GetWeaponInfo, GetWeaponInfo, GetWeaponInfo, GetEquipmentInfo, GetEquipmentInfo,
                   GetBumperInfo, GetEngineInfo, GetArmorInfo, GetSuperWeaponInfo, nil, GetMineInfo}

local pages = {}                                 -- {section, keys (up to ROWS)}
local page = 1
local unsaved = false                            -- a purchase that no save holds yet
local asking = false                             -- the question before leaving shows
local before = nil                               -- the button focused when it came

local Say = Sayer("shop")

local function Car()
    return {GetCarInfo()}
end

local function Price(info, key)
    local _, price = info(key)
    return price or 0
end

local function PartName(info, key)
    if not key or key == "" or not info then return GetString("shop_none") end
    return (info(key))
end

-- The pages of every section that lists something now, eight rows each; one empty page at least.
local function BuildPages()
    pages = {}
    for _, section in ipairs(SECTIONS) do
        local count, keys = section.names()
        for first = 1, count, ROWS do
            local chunk = {}
            for i = first, math.min(count, first + ROWS - 1) do table.insert(chunk, keys[i]) end
            table.insert(pages, {section = section, keys = chunk})
        end
    end
    if #pages == 0 then pages = {{section = SECTIONS[1], keys = {}}} end
    if page > #pages then page = 1 end
end

local function ShowCar(screen)
    local car = Car()
    screen.SetText("money", GetString("shop_money") .. ": " .. GetMoney())
    local lines = {
        {"shop_slot_weapon", " 1", 1}, {"shop_slot_weapon", " 2", 2}, {"shop_slot_weapon", " 3", 3},
        {"shop_slot_mine", "", MINE}, {"shop_slot_armor", "", ARMOR}, {"shop_slot_engine", "", ENGINE},
        {"shop_slot_bumper", "", BUMPER}, {"shop_slot_equipment", " 1", 4}, {"shop_slot_equipment", " 2", 5},
    }
    for i, line in ipairs(lines) do
        screen.SetText("car" .. i, GetString(line[1]) .. line[2] .. ": " .. PartName(SLOT_INFO[line[3]], car[line[3]]))
    end
    local super = GetString("shop_none")
    if car[SUPER] ~= "" and (car[CHARGES] or 0) > 0 then
        super = PartName(GetSuperWeaponInfo, car[SUPER]) .. " x" .. car[CHARGES]
    end
    screen.SetText("car10", GetString("shop_slot_super") .. ": " .. super)
    screen.SetText("car11", GetString("shop_mission") .. ": " .. GetCurrentMission())
end

-- What buying the part of a row means: the car as it would be, the price, the fitted part it
-- replaces (nil when it goes into an empty slot or adds a charge) and what that brings back,
-- and how much money is missing (0 when the money reaches).
local function Deal(row)
    local shown = pages[page]
    local key = shown.keys[row]
    if not key then return nil end
    local section, car = shown.section, Car()
    local deal = {key = key, section = section, car = car, price = Price(section.info, key), refund = 0}
    if section.slots[1] == SUPER then
        car[SUPER], car[CHARGES] = key, (car[CHARGES] or 0) + 1
    else
        local slot = nil
        for _, candidate in ipairs(section.slots) do
            if not slot and (car[candidate] or "") == "" then slot = candidate end
        end
        if not slot then
            slot = section.slots[#section.slots]
            deal.replaced, deal.refund = car[slot], Price(section.info, car[slot])
        end
        car[slot] = key
    end
    deal.missing = math.max(0, deal.price - deal.refund - GetMoney())
    return deal
end

-- The note under a row: the part it would replace and what that brings back, the money missing.
local function Note(deal)
    if not deal then return "" end
    local parts = {}
    if deal.replaced then
        table.insert(parts, GetString("shop_replaces") .. ": " .. PartName(deal.section.info, deal.replaced) ..
                     " (+" .. deal.refund .. ")")
    end
    if deal.missing > 0 then table.insert(parts, GetString("shop_missing") .. ": " .. deal.missing) end
    return table.concat(parts, ".  ")
end

local function ShowPage(screen)
    local shown = pages[page]
    screen.SetText("section", GetString(shown.section.title) .. "  (" .. page .. "/" .. #pages .. ")")
    for i = 1, ROWS do
        local key = shown.keys[i]
        local deal = Deal(i)
        screen.SetVisible("item" .. i, key ~= nil)
        if screen.front then SetWindowVisible(screen.front, "short" .. i, deal ~= nil and deal.missing > 0) end
        screen.SetText("item" .. i, key and PartName(shown.section.info, key) or "")
        screen.SetText("price" .. i, key and tostring(Price(shown.section.info, key)) or "")
    end
    if #shown.keys == 0 then screen.SetText("message", GetString("shop_nothing")) end
end

local function Refresh(screen)
    BuildPages()
    ShowCar(screen)
    ShowPage(screen)
end

-- Shows or hides buttons below the rows with their labels (a hidden button's label goes too).
local function ShowButtons(screen, buttons, on)
    for _, button in ipairs(buttons) do
        screen.SetVisible(button[1], on)
        screen.SetText(button[1], on and GetString(button[2]) or "")
    end
end

-- The question before leaving with unsaved purchases, its answers in place of the buttons below
-- the rows; off: those buttons again, the highlight back where it was.
local function Ask(screen, on)
    if on then before = screen.focus end
    asking = on
    ShowButtons(screen, BAR, not on)
    ShowButtons(screen, ANSWERS, on)
    if on then
        screen.SetText("message", GetString("shop_leave_confirm"))
        screen.SetOrder({"yes", "no"}, "no")
        Say("asks before leaving: a purchase is not saved")
    else
        screen.SetOrder(BUTTONS, before)
        before = nil
    end
end

-- No to the question (or Esc while it shows): the shop as it was.
local function Stay(screen)
    Ask(screen, false)
    screen.SetText("message", "")
    return true
end

-- Buys the part of a row: a message when the money does not reach, else the part fitted and the
-- message naming it and the part handed in.
local function Buy(screen, row)
    local deal = Deal(row)
    if not deal then return end
    if deal.missing > 0 then
        screen.SetText("message", GetString("shop_no_money"))
        Say("not enough money for " .. deal.key .. " (" .. deal.price .. ", money " .. GetMoney() .. ")")
        return
    end
    SetMoney(GetMoney() + deal.refund - deal.price)
    SetCarInfo(unpack(deal.car))
    CommitCarSettings()
    unsaved = true
    Say("bought " .. deal.key .. " for " .. deal.price .. ", money " .. GetMoney() ..
        (deal.replaced and (", handed in " .. deal.replaced .. " for " .. deal.refund) or ""))
    local text = GetString("shop_bought") .. ": " .. PartName(deal.section.info, deal.key)
    if deal.replaced then
        text = text .. "^" .. GetString("shop_handed_in") .. ": " .. PartName(deal.section.info, deal.replaced) ..
               " (+" .. deal.refund .. ")"
    end
    screen.SetText("message", text)
    Refresh(screen)
    screen.Focus(screen.focus)                   -- the row's note as the car now stands
end

RunScreen({
    name = "shop",
    back = "shopback",
    buttons = BUTTONS,
    size = function(name)
        if string.sub(name, 1, 4) == "item" then return 536, 40 end
        return 280, 44
    end,
    focusOf = function(name) return string.sub(name, 1, 4) == "item" and "focus" or "focusbar" end,
    Show = function(screen, how)
        page = 1
        if how ~= "return" then unsaved = false end
        screen.SetText("message", "")
        Refresh(screen)
        Ask(screen, false)
    end,
    Focused = function(screen, name)
        local row = name and tonumber(string.sub(name, 5))
        local key = row and pages[page] and pages[page].keys[row]
        local description = ""
        if key then
            local fields = {pages[page].section.info(key)}
            description = fields[#fields - 1] or ""
        end
        screen.SetText("description", description)
        screen.SetText("note", Note(row and Deal(row)))
    end,
    Press = function(screen, name)
        if string.sub(name, 1, 4) == "item" then
            Buy(screen, tonumber(string.sub(name, 5)))
            return true
        elseif name == "category" then
            page = page % #pages + 1
            screen.SetText("message", "")
            ShowPage(screen)
            return true
        elseif name == "yes" then
            screen.Report("back")                -- main leaves for the menu
            return true
        elseif name == "no" then
            return Stay(screen)
        end
        return false
    end,
    -- Esc: no to the question; with a purchase unsaved, the question; else "back" to main.
    Back = function(screen)
        if asking then return Stay(screen) end
        if unsaved then Ask(screen, true) end
        return unsaved
    end,
})
