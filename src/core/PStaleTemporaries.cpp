// PStaleTemporaries.cpp - removing the temporary files of interrupted saves.
#include "core/PStaleTemporaries.h"

#include "base/PLog.h"
#include "platform/PPathResolver.h"

#include <cstdio>
#include <regex>
#include <vector>

int RemoveStaleTemporaries(const std::string& folder, const std::string& stemPattern)
{
    std::vector<SPFolderEntry> entries;
    if (!ListFolder(folder, entries))
        return 0;
    const std::regex temporary("(" + stemPattern + ")\\.[A-Za-z0-9]{6}", std::regex::icase);
    int removed = 0;
    for (const SPFolderEntry& entry : entries) {
        if (!entry.isFile || !std::regex_match(entry.name, temporary))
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
