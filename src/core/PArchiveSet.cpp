/*
 * Open makes a CPArchive of each file named "game...dat" in the folder, opens each, and sorts them
 * highest number first, equal numbers in listing order. A folder that cannot be found or listed
 * gives no archives and S_OK.
 */
#include "core/PArchiveSet.h"

#include "platform/PPathResolver.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

bool CPArchiveSet::IsArchiveName(const std::string& name)
{
    return name.compare(0, 4, "game") == 0 && name.size() >= 3 &&
           name.compare(name.size() - 3, 3, "dat") == 0;
}

int CPArchiveSet::ArchiveNumber(const std::string& name)
{
    // The characters between "game" and the last four: "game12.dat" gives 12; names of eight
    // characters or fewer give 0.
    const std::string digits = name.size() > 8 ? name.substr(4, name.size() - 8) : std::string();
    const long number = std::strtol(digits.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long>(number, INT_MIN, INT_MAX));
}

HRESULT CPArchiveSet::Open(const std::string& folder)
{
    Close();
    std::string folderPath;
    std::vector<SPFolderEntry> entries;
    if (!ResolveExistingPath(folder, folderPath) || !ListFolder(folderPath, entries))
        return S_OK;
    HRESULT result = S_OK;
    for (const SPFolderEntry& entry : entries) {
        if (entry.isFolder || !IsArchiveName(entry.name))
            continue;
        m_archives.push_back(std::make_unique<CPArchive>(ArchiveNumber(entry.name), folderPath + "/" + entry.name));
        // A failing archive stays listed with an empty table; the rest still load, and Open
        // answers E_FAIL.
        if (m_archives.back()->Open() != S_OK)
            result = E_FAIL;
    }
    std::stable_sort(m_archives.begin(), m_archives.end(),
                     [](const auto& a, const auto& b) { return a->GetNumber() > b->GetNumber(); });
    return result;
}

void CPArchiveSet::Close()
{
    m_archives.clear();
}

CPArchiveSet& GetArchiveSet()
{
    static CPArchiveSet archives;
    return archives;
}

HRESULT OpenArchives()
{
    return GetArchiveSet().Open("Data");
}
