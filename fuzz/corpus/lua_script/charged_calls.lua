 local f = coroutine.wrap(function(a) local b = coroutine.yield(a + 1) return b * 2 end)
print(f(1), f(5), pcall(f))
print(pcall(coroutine.wrap(function() error("x") end)), pcall(coroutine.wrap, 42), coroutine.resume(42))
local s = string.rep("a", 2^16)
print(string.find(s, "b", 1, true), string.find(s, "b"), #string.gsub("aaaa", "", s))
local t = {} for i = 1, 1000 do t[i] = -i end
table.sort(t) table.insert(t, 1, 0) table.remove(t, 1)
print(table.maxn(t), table.concat(t, ",", 1, 10), pcall(table.insert, {}, 1, 2, 3), pcall(string.sub))
print(tonumber("0x10"), unpack({1, 2, 3}), os.date("%Y", 0), string.format("%q", s:sub(1, 10)))
while true do local x = s .. "b" end
