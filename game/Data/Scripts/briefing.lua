-- briefing: the next mission's briefing (briefingback1024.int under briefing1024.int): "go"
-- starts the mission, "back" (or Esc) returns to the menu; "main" decides both.
dofile("Data\\Scripts\\menukit.lua")
RunScreen({name = "briefing", back = "briefingback", buttons = {"go", "back"}})
