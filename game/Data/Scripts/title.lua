-- title: the intro's screen (Data\Interface\title1024.int, layer 0: the video over the whole
-- screen and the hint that any key skips it). It has no buttons. "main" hears any key and the
-- video's end itself; Esc here reports "title,back" as well, which main takes as a skip.
dofile("Data\\Scripts\\menukit.lua")
RunScreen({name = "title", buttons = {}})
