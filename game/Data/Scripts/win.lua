-- win: the mission is complete (winback1024.int under win1024.int): "next" goes on to the shop
-- and the next mission, "menu" (or Esc) back to the main menu; "main" decides. After the last
-- mission "main" shows the screen with "last": "next" then leads to the score table, and says so.
-- With "autosave_failed" among the parameters the line under the title says the game was not saved.
dofile("Data\\Scripts\\menukit.lua")
local Say = Sayer("win")
RunScreen({
    name = "win",
    back = "winback",
    buttons = {"next", "menu"},
    Show = function(screen, params)
        local last = string.find(params or "", "last", 1, true) ~= nil
        local unsaved = string.find(params or "", "autosave_failed", 1, true) ~= nil
        screen.SetText("next", GetString(last and "win_scores" or "win_next"))
        Say(last and "next: the score table" or "next: the shop")
        -- The line under the title: whether the autosave was written.
        screen.SetBackText("line1", GetString(unsaved and "win_autosave_failed" or "win_line1"))
        if unsaved then Say("the autosave failed") end
    end,
})
