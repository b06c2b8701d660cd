// PArchiveSet.h - the game archives found in the data folder, highest number first.
//
// An archive is a file of the folder whose name begins with "game" and ends with "dat" (both
// tested case-sensitively): "game.dat", "game7.dat", "game10.dat". Its number is the decimal
// value of the name between "game" and the last four characters ("game10.dat" is 10; text
// that is not a number gives 0). The running game opens its archives once at start-up
// (OpenArchives) and looks files up in them whenever a loose file is missing (CPFile).
#pragma once
#include "core/PArchive.h"

#include <memory>
#include <string>
#include <vector>

class CPArchiveSet {
public:
    // Scans folder (a game path) for archives and reads their directories, replacing the
    // earlier list; the list is then sorted by descending number (equal numbers by name).
    // 0, or E_FAIL when at least one archive could not be read: that one is logged and stays
    // in the list without files. A missing folder gives an empty list and 0.
    HRESULT Open(const std::string& folder);
    void Close();                                // forgets every archive

    size_t GetCount() const { return m_archives.size(); }
    const CPArchive& Get(size_t index) const { return *m_archives[index]; }

    static bool IsArchiveName(const std::string& name);
    static int  ArchiveNumber(const std::string& name); // of an archive name

private:
    std::vector<std::unique_ptr<CPArchive>> m_archives;
};

CPArchiveSet& GetArchiveSet();                   // the running game's archives

// Opens the game archives of "Data" (start-up); answers as CPArchiveSet::Open.
HRESULT OpenArchives();
