 local f, err = io.open("../../etc/passwd", "r")
assert(f == nil)
local g = io.open("Data/out.txt", "w")
if g then g:write("x", 1, 2.5) g:close() end
for line in io.lines("Data/out.txt") do local n = #line end
print(pcall(dofile, "/etc/hosts"))
print(pcall(loadfile))
local a = io.read("*n", "*l")
io.write(string.format("%5.2f %q %s", 1.5, "a\0b", tostring(nil)))
