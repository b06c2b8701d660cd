-- scores: the score table's screen (Data\Interface\scores1024.int under scoresback1024.int,
-- written by korsavia_uigen). "main" shows it (the menu's "scores", and the end of a campaign);
-- this script, the screen's owner, draws it through Data\Scripts\menukit.lua, fills in the
-- twelve lines (Data\scores.dat) and takes a name.
--
-- At the end of a campaign "main" shows the screen and then sends this script
-- "campaign_score" with the score (empty: the game's score counter, GetScore). A score that
-- ranks gets its line (AddScore) with a bar under it (marker1 .. marker12) and the player types
-- a name: letters go in ("key" with the typed character's code), Backspace takes one back,
-- Enter or Esc writes the line (SetScoreLine, which saves the file); an empty name is the
-- table's "noname" text. Leaving the screen writes the line with what was typed. While a name
-- is typed the bound keys do not act (SetActions(false)), so Esc there stays on the screen.
-- Button: back (Enter presses it when no name is being typed, Esc goes back too): "choice"
-- "scores,back" to "main". Unknown commands are ignored.
dofile("Data\\Scripts\\menukit.lua")

local Say = Sayer("scores")

local LINES = 12
local MAX_NAME = 16
local BACKSPACE, ENTER, ESC = 8, 13, 27

local screen = nil                               -- the buttons' screen while it is shown
local entry = nil                                -- {place (0-based), score, name} while typing
local written = false                            -- a line was written this run
local message = ""

local function Text(item, text) if screen then SetText(screen, item, text) end end

local function Refresh()
    if not screen then return end
    for line = 0, LINES - 1 do
        local name, score = GetScoreLine(line)
        if entry and entry.place == line then
            name, score = entry.name .. "_", entry.score
        end
        Text("name" .. (line + 1), name)
        Text("score" .. (line + 1), tostring(score))
    end
    for line = 0, LINES - 1 do                   -- the bar under the line being named
        SetWindowVisible(screen, "marker" .. (line + 1), entry ~= nil and entry.place == line)
    end
    Text("message", message)
    UpdateInterfaceBuffers(screen)
end

local function Finish()
    if not entry then return end
    local name = entry.name ~= "" and entry.name or "noname"
    SetScoreLine(name, entry.score, entry.place)
    Say(string.format("line %d: %s %d", entry.place + 1, name, entry.score))
    entry, written = nil, true
    message = GetString("score_saved")
    SetActions(true)
    Refresh()
end

local function CampaignScore(text)
    Finish()                                     -- a name still being typed is kept first
    local score = tonumber(text) or GetScore()
    score = math.floor(score)
    if IsInTable(score) then
        local place = AddScore(score)
        if place >= 0 then
            entry = {place = place, score = score, name = ""}
            message = GetString("score_enter")
            SetActions(false)                    -- typed letters must not drive or fire
            Say(string.format("score %d ranks at line %d", score, place + 1))
        end
    else
        message = GetString("score_not_ranked") .. " " .. score
        Say(string.format("score %d does not rank", score))
    end
    Refresh()
end

local function Type(code)
    if not entry then return end                 -- Enter and Esc are menukit's then
    if code == ENTER or code == ESC then
        Finish()
    elseif code == BACKSPACE then
        entry.name = entry.name:sub(1, -2)       -- one byte is one letter (CP1251)
        Refresh()
    elseif code >= 32 and code ~= 127 and code ~= 94 and code <= 255 and #entry.name < MAX_NAME then
        entry.name = entry.name .. GetChar(code) -- "^" (94) breaks a text's line: left out
        Refresh()
    end
end

RunScreen({
    name = "scores",
    back = "scoresback",
    buttons = {"back"},
    Show = function(s)
        screen = s.front
        if message == "" and IsScoreFileDamaged() and not written then
            message = GetString("score_damaged")
            Say("the score file was damaged: the table starts afresh")
        end
        Refresh()
    end,
    Hide = function()                            -- the screen is hidden: a typed name is kept
        Finish()
        screen, message = nil, ""
    end,
    Press = function() Finish() return false end,
    Back = function() Finish() return false end,
    commands = {
        campaign_score = function(s, text) CampaignScore(text) end,
        key = function(s, code)
            if s.shown then Type(tonumber(code) or 0) end
        end,
    },
})
