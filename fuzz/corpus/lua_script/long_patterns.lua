 -- a pattern past the limit raises an error; the matcher never overflows the stack
local subject = string.rep("a", 100000)
for _, f in ipairs({string.find, string.match, string.gmatch}) do
    assert(not pcall(f, subject, string.rep("a?", 100000)))
end
assert(not pcall(string.gsub, subject, string.rep("(a?)", 5000), ""))
assert(string.find(subject, string.rep("a", 60000), 1, true) == 1)
assert(string.match(string.rep("a", 1000), string.rep("a?", 1000)) ~= nil)
assert(select(2, string.gsub(subject, "%a", "")) == 100000)
