-- counter: counts the levels started, in the file levels_started.txt of the game folder.
-- The car's description (Data\Meshes\jeep.rdf) names this script as the receiver of a node of
-- its own, so the script starts when the first level starts and hears "add_object" at every
-- level's start: one level started each time.

local FILE = "levels_started.txt"

local function ReadCount()
    local file = io.open(FILE, "r")
    if not file then return 0 end               -- no file yet: no level started
    local count = tonumber(file:read("*l")) or 0
    file:close()
    return count
end

-- "w" writes a new file beside the old one, which it replaces only at the close: a game that
-- ends in between keeps the old count whole.
local function WriteCount(count)
    local file, why = io.open(FILE, "w")
    if not file then print("counter: " .. why) return end
    file:write(count, "\n")
    local closed, failure = file:close()
    if not closed then print("counter: " .. failure) end
end

local count = ReadCount()
while true do
    while SetNextCommand(globalObject) do
        if GetCurrentCommand(globalObject) == "add_object" then
            -- The command carries a reference to the node: give it back, or the node (and
            -- the car it hangs on) lives on until the script ends.
            Release(StringToPointer(GetCurrentParams(globalObject)))
            count = count + 1
            WriteCount(count)
        end
    end
    Update()
end
