// PSoundList.h - the lines of "Data\Sounds\Sounds.dat": the named sounds of the game.
//
// A text file in the shared syntax of the data files (comments, trimmed lines), one sound a
// line, fields separated by ";" with double quotes grouping:
//   name;file.wav[;3d]
// the name the game asks for, the WAV file under "Data\Sounds", and "3d" (any letter case) for a
// sound placed in the world; anything else, or nothing, makes a 2-D sound. Fields after the
// third are ignored; section lines ("[name]") hold no sound.
#pragma once
#include <string>
#include <vector>

struct SPSoundListEntry {
    std::string name;                            // the key of the named-sound table
    std::string fileName;                        // relative to "Data\Sounds"; may be empty
    int         kind = 0;                        // 1 a 3-D sound, 0 a 2-D sound
};

// The sounds of the text (length bytes), in the order of the lines.
std::vector<SPSoundListEntry> ParseSoundList(const char* text, int length);
