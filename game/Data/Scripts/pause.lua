-- pause: the pause over the stopped level (pauseback1024.int, layer 1, dims the view; pause1024.int
-- holds the title and the buttons): resume (or Esc), retry, quit to the menu; "main" decides.
dofile("Data\\Scripts\\menukit.lua")
RunScreen({name = "pause", back = "pauseback", backLayer = 1, buttons = {"resume", "retry", "quit"}})
