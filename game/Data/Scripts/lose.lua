-- lose: the mission failed (loseback1024.int under lose1024.int): "retry" plays it again, "menu"
-- (or Esc) goes back to the main menu; "main" decides.
dofile("Data\\Scripts\\menukit.lua")
-- With "unreadable" the mission's file could not be read: the line under the title says so.
local Say = Sayer("lose")
RunScreen({
    name = "lose",
    back = "loseback",
    buttons = {"retry", "menu"},
    Show = function(screen, params)
        local unreadable = params == "unreadable"
        screen.SetBackText("line1", GetString(unreadable and "lose_unreadable" or "lose_line1"))
        if unreadable then Say("the mission cannot be read") end
    end,
})
