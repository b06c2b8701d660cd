// The world's level fixture, built into this test program too: the mission functions run on
// the same small levels as the level's own tests.
#include "world/LevelRunFixture.cpp"
