-- win: the mission is complete (winback1024.int under win1024.int): "next" goes on to the shop
-- and the next mission, "menu" (or Esc) back to the main menu; "main" decides. After the last
-- mission "main" shows the screen with "last": "next" then leads to the score table, and says so.
dofile("Data\\Scripts\\menukit.lua")
local Say = Sayer("win")
RunScreen({
    name = "win",
    back = "winback",
    buttons = {"next", "menu"},
    Show = function(screen, params)
        local last = params == "last"
        screen.SetText("next", GetString(last and "win_scores" or "win_next"))
        Say(last and "next: the score table" or "next: the shop")
    end,
})
