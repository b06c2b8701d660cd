-- lose: the mission failed (loseback1024.int under lose1024.int): "retry" plays it again, "menu"
-- (or Esc) goes back to the main menu; "main" decides.
dofile("Data\\Scripts\\menukit.lua")
-- With "unreadable" the mission's file could not be read, with "unloaded" its level could not
-- be loaded or started (no memory for it now, or its file unread): the line under the title
-- says so.
local Say = Sayer("lose")
local WHY = {
    unreadable = {text = "lose_unreadable", say = "the mission cannot be read"},
    unloaded = {text = "lose_unloaded", say = "the level cannot be loaded"},
}
RunScreen({
    name = "lose",
    back = "loseback",
    buttons = {"retry", "menu"},
    Show = function(screen, params)
        local why = WHY[params]
        screen.SetBackText("line1", GetString(why and why.text or "lose_line1"))
        if why then Say(why.say) end
    end,
})
