 local held = {}
local ways = {
    function() return io.open("fuzz_held.txt", "a") end,
    function() return io.open("fuzz_held.txt") end,
    function() return select(2, pcall(io.lines, "fuzz_held.txt")) end,
    function() return select(2, pcall(io.input, "fuzz_held.txt")) end,
    function(turn) return select(2, pcall(io.output, "fuzz_out" .. turn .. ".txt")) end,
}
for turn = 0, 99 do
    local f = ways[turn % 5 + 1](turn)
    if type(f) ~= "userdata" and type(f) ~= "function" then break end
    held[#held + 1] = f
end
print(io.open("fuzz_held.txt"), loadfile("fuzz_held.txt"), pcall(dofile, "fuzz_held.txt"))
for i = 1, #held, 2 do held[i] = nil end
print(io.open("fuzz_held.txt"))
for line in io.lines("fuzz_held.txt") do end
io.close()
print(io.open("fuzz_held.txt", "w"))
