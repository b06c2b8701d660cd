-- menu: the main menu (Data\Interface\menuback1024.int under menu1024.int). Each button, by
-- mouse or by keys, reports "choice" "menu,<button>" to "main", which decides what follows.
dofile("Data\\Scripts\\menukit.lua")
RunScreen({name = "menu", back = "menuback", buttons = {"start", "load", "options", "scores", "exit"}})
