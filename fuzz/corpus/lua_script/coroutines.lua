 local co = coroutine.create(function(a) local b = coroutine.yield(a + 1) return b * 2 end)
print(coroutine.resume(co, 1))
print(coroutine.resume(co, 5))
print(coroutine.resume(co))
local t = {}
for i = 1, 100 do t[i] = string.rep("ab", i % 7) end
table.sort(t, function(x, y) return #x < #y end)
print(table.concat(t, ","), string.gsub("hello world", "(%w+)", "<%1>"))
print(math.floor(-3.5), math.huge, -math.huge, 0/0, string.byte("A"), string.char(72, 105))
print(os.time(), os.clock(), os.date("%Y"), os.getenv("HOME"))
while true do end
