-- win: the mission is complete (winback1024.int under win1024.int): "next" goes on to the shop
-- and the next mission, "menu" (or Esc) back to the main menu; "main" decides.
dofile("Data\\Scripts\\menukit.lua")
RunScreen({name = "win", back = "winback", buttons = {"next", "menu"}})
