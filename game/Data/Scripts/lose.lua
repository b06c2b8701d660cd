-- lose: the mission failed (loseback1024.int under lose1024.int): "retry" plays it again, "menu"
-- (or Esc) goes back to the main menu; "main" decides.
dofile("Data\\Scripts\\menukit.lua")
RunScreen({name = "lose", back = "loseback", buttons = {"retry", "menu"}})
