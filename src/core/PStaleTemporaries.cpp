// PStaleTemporaries.cpp - removing the temporary files of interrupted saves.
#include "core/PStaleTemporaries.h"

#include "base/PLog.h"
#include "core/PDiskFile.h"
#include "platform/PPathResolver.h"

#include <cstdio>
#include <regex>
#include <vector>

int RemoveStaleTemporaries(const std::string& folder, const std::string& stemPattern)
{
    std::vector<SPFolderEntry> entries;
    if (!ListFolder(folder, entries))
        return 0;
    const std::regex ourFile(stemPattern, std::regex::icase);
    int removed = 0;
    for (const SPFolderEntry& entry : entries) {
        std::string stem;
        if (!entry.isFile || !CPDiskFile::IsTemporaryName(entry.name, stem) || !std::regex_match(stem, ourFile))
            continue;
        const std::string name = folder.empty() ? entry.name : folder + "\\" + entry.name;
        std::string path;
        if (!ResolveExistingPath(name, path) || std::remove(path.c_str()) != 0)
            continue;
        GetLog().Printf(EPLogLevel::Note, EPLogTag::Files, "Files: [%s] was left by an interrupted save; removed", name.c_str());
        ++removed;
    }
    return removed;
}
