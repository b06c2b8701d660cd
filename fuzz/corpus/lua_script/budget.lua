 -- never yields: the instruction budget ends it
while true do pcall(function() while true do end end) end
