 -- level: one mission: its checkpoints, timer and enemy sources.
-- It takes the engine's commands each frame; what it does with them grows with the game.

while true do
    while SetNextCommand(globalObject) do end
    Update()
end
