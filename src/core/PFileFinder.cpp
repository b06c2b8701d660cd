/*
 * Walks one listed folder for the entries whose names match the pattern's last component.
 * FindFirst splits the pattern, lists the folder into m_entries once and calls FindNext, which
 * moves m_next past non-matching entries and copies the first match into m_current.
 */
#include "core/PFileFinder.h"

#include "core/PUtilities.h"

HRESULT CPFileFinder::FindFirst()
{
    m_entries.clear();
    m_next = 0;
    m_current = SPFolderEntry();
    // Either separator splits: "Data/x*" gives the folder "Data" and the name pattern "x*"; with
    // no separator the folder is empty.
    const size_t cut = m_pattern.find_last_of("\\/");
    const std::string folder = cut == std::string::npos ? std::string() : m_pattern.substr(0, cut);
    m_namePattern = cut == std::string::npos ? m_pattern : m_pattern.substr(cut + 1);
    // A pattern ending in a separator leaves no name to match, so nothing is found.
    if (m_namePattern.empty() || !ListFolder(folder, m_entries))
        return E_FAIL;
    return FindNext() ? S_OK : E_FAIL;
}

bool CPFileFinder::FindNext()
{
    while (m_next < m_entries.size()) {
        const SPFolderEntry& entry = m_entries[m_next++];
        if (MatchesPattern(m_namePattern, entry.name)) {
            m_current = entry;
            return true;
        }
    }
    return false;
}

bool CPFileFinder::MatchesPattern(const std::string& pattern, const std::string& name)
{
    if (pattern == "*.*")
        return true;
    // Greedy matching with one backtrack point: the latest "*" and the name position it took.
    size_t p = 0, n = 0, star = std::string::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || ToLowerChar(pattern[p]) == ToLowerChar(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = n;
        } else if (star != std::string::npos) {
            // On a mismatch after a star, the star takes one more name character and matching
            // resumes right after it: "*.tga" against "a.tga" first fails on "a", then matches
            // from ".".
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    // Trailing stars match the empty rest of the name.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}
