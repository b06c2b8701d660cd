 -- precompiled chunks are refused everywhere code loads
local header = "\27Lua\81\0\1\4\8\4\8\0"
assert(string.dump == nil)
assert(loadstring(header .. "\0\0\0\0") == nil)
local given = false
assert(load(function() if given then return nil end given = true return header end) == nil)
local f = io.open("Data/bin.lua", "wb")
if f then f:write(header, "\0\0\0\0") f:close() end
assert(loadfile("Data/bin.lua") == nil)
assert(not pcall(dofile, "Data/bin.lua"))
local g = io.open("Data/hash.lua", "wb")
if g then g:write("#!/usr/bin/lua\n", header) g:close() end
assert(loadfile("Data/hash.lua") == nil)
assert(loadstring("return 1")() == 1)
