 -- backtracking patterns end in the step budget, also where no instruction runs between calls
local s, p = string.rep("a", 300), string.rep(".-", 12) .. "x"
pcall(string.find, s, p)
pcall(table.sort, {s, p, s, p}, string.find)
pcall(string.gsub, s, p, "%0")
pcall(string.find, string.rep("a", 1e6), string.rep("a", 1e5) .. "b", 1, true)
for k, v in string.gmatch("k=v, a=b, ()", "(%w*)=?(%b())") do end
string.rep("", 2147483647)
