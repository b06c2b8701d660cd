-- jeep: the player's car: driving, weapons and mines from the player's actions.
-- It takes the engine's commands each frame; what it does with them grows with the game.

while true do
    while SetNextCommand(globalObject) do end
    Update()
end
