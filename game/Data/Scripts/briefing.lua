-- briefing: the next mission's briefing (a backdrop under briefing1024.int): "go" starts the
-- mission, "back" (or Esc) returns to the menu; "main" decides both. Mission n from 2 on has its
-- own backdrop briefing<n>back when the string table holds its texts (brief<n>_...); otherwise,
-- and for mission 1, briefingback.
dofile("Data\\Scripts\\menukit.lua")

local function Backdrop()
    local mission = GetCurrentMission and GetCurrentMission() or 1
    local own = "briefing" .. mission .. "back"
    local file = mission > 1 and io.open("Data\\Interface\\" .. own .. "1024.int", "rb")
    if not file then return "briefingback" end
    file:close()
    return own
end

RunScreen({name = "briefing", back = Backdrop, buttons = {"go", "back"}})
