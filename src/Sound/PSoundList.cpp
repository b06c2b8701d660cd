#include "Sound/PSoundList.h"

#include "Sound/NSound.h"
#include "core/PTextReader.h"
#include "core/PTokenizer.h"
#include "core/PUtilities.h"

// Reads the text line by line, skips lines the reader marks as not data, and splits each remaining
// line on ";" into name, file name and kind.
std::vector<SPSoundListEntry> ParseSoundList(const char* text, int length)
{
    std::vector<SPSoundListEntry> entries;
    CPTextReader reader(text, length);
    std::string line;
    while (reader.ReadLine(line)) {
        if (!reader.IsDataLine())
            continue;
        CPTokenizer tokens(line, ";", true);
        SPSoundListEntry entry;
        std::string kind;
        tokens.NextToken(entry.name);
        tokens.NextToken(entry.fileName);
        tokens.NextToken(kind);
        // The comparison ignores case: "3D" or "3d" gives kSound3D, while "2d", any other word or
        // an empty field gives kSound2D.
        entry.kind = ToLowerString(kind) == "3d" ? kSound3D : kSound2D;
        entries.push_back(std::move(entry));
    }
    return entries;
}
