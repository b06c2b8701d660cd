// PFileFinder.h - searches a folder of loose files for names that match a pattern.
//
// The pattern is a game path whose last component may hold the wildcards "*" (any run of
// characters) and "?" (any one character): "Data\*.*", "Data\Textures\rock_fire.tga". Names
// match ignoring the case of A to Z, and "*.*" matches every name, with or without a dot.
// Only loose files and folders are seen, never the contents of the game archives. Matches come
// in byte order of their names.
#pragma once
#include "platform/PPathResolver.h"
#include "base/PWinTypes.h"

#include <string>
#include <vector>

class CPFileFinder {
public:
    explicit CPFileFinder(const std::string& pattern) : m_pattern(pattern) {}

    HRESULT FindFirst();                         // 0 when something matches, E_FAIL otherwise
    bool FindNext();                             // false when no further name matches

    // The current match (after a success): its name, without the folder, and its kind.
    const std::string& GetName() const { return m_current.name; }
    bool IsFolder() const { return m_current.isFolder; }

    // True when name matches the wildcard pattern (one component), ignoring case.
    static bool MatchesPattern(const std::string& pattern, const std::string& name);

private:
    std::string                m_pattern;
    std::string                m_namePattern;    // the last component of the pattern
    std::vector<SPFolderEntry> m_entries;        // the folder, listed by FindFirst
    size_t                     m_next = 0;
    SPFolderEntry              m_current;
};
