 -- no script code may run as a finalizer
assert(newproxy == nil)
assert(type(getmetatable(io.stdout)) ~= "table")
pcall(function() getmetatable(io.stdout).__gc = function() SetNextCommand(globalObject) end end)
pcall(function() local p = newproxy(true) getmetatable(p).__gc = function() end end)
setmetatable({}, {__gc = function() error("tables have no finalizers") end})
local files = {}
for i = 1, 50 do files[i] = io.open("Data/f" .. i .. ".txt", "w") end
files = nil
collectgarbage("collect")
