 local f = io.open("fuzz_state.txt", "w")
f:write("state")
f:close()
local g = io.open("fuzz_state.txt", "w")
g:write("new")
print(pcall(g.write, g, string.rep("y", 2^21)))
print(g:close())
local h = io.open("fuzz_state.txt", "wb")
h:write("kept open")
h = nil
collectgarbage("collect")
io.output("fuzz_out.txt")
io.write("x", 2)
print(pcall(io.write, string.rep("z", 2^21)))
io.close()
print(pcall(io.write, "closed"))
io.output("fuzz_stdout.txt")
local w = io.open("fuzz_new.txt", "wx")
if w then w:write("x") w:close() end
local r = io.open("fuzz_state.txt", "r+")
if r then r:seek("set", 2) r:write("R") r:close() end
print(io.open("fuzz_state.txt", "a+b"), io.open(".", "w"), io.stdin, io.input())
io.input("fuzz_state.txt")
for line in io.lines() do print(line) end
local open = {}
for i = 1, 300 do open[i] = io.open("fuzz_many.txt", "w") end
