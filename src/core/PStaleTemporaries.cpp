// PStaleTemporaries.cpp - removing the temporary files of interrupted replacements.
#include "core/PStaleTemporaries.h"

#include "base/PLog.h"
#include "core/PDiskFile.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

int RemoveStaleTemporaries(const std::string& folder)
{
    namespace fs = std::filesystem;
    std::error_code error;
    // A folder that cannot be read is passed over: the rest is still cleared.
    fs::recursive_directory_iterator entry(folder, fs::directory_options::skip_permission_denied, error);
    int removed = 0;
    for (; !error && entry != fs::recursive_directory_iterator(); entry.increment(error)) {
        // symlink_status: a link is no file of ours, whatever it points at.
        if (!fs::is_regular_file(entry->symlink_status(error)) ||
            !CPDiskFile::IsTemporaryName(entry->path().filename().string()) ||
            !CPDiskFile::RemoveAbandonedTemporary(entry->path().string()))
            continue;
        std::string name = entry->path().lexically_relative(folder).generic_string();
        std::replace(name.begin(), name.end(), '/', '\\');   // as the game names its files
        GetLog().Printf(EPLogLevel::Note, EPLogTag::Files, "Files: [%s] was left by an interrupted save; removed", name.c_str());
        ++removed;
    }
    return removed;
}
