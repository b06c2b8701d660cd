#include "support/TempDir.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdlib.h>
#include <unistd.h>

namespace fs = std::filesystem;

CPTempDir::CPTempDir()
{
    std::string pattern = (fs::temp_directory_path() / "korsavia-XXXXXX").string();
    m_path = mkdtemp(&pattern[0]) ? pattern : std::string();
    m_previous = fs::current_path().string();
    fs::current_path(m_path);
}

CPTempDir::~CPTempDir()
{
    std::error_code error;
    fs::current_path(m_previous, error);
    fs::remove_all(m_path, error);
}

std::string CPTempDir::Write(const std::string& relativePath, const std::string& content) const
{
    const fs::path full = fs::path(m_path) / relativePath;
    fs::create_directories(full.parent_path());
    std::ofstream(full, std::ios::binary) << content;
    return full.string();
}

std::string CPTempDir::Read(const std::string& relativePath) const
{
    std::ifstream in(fs::path(m_path) / relativePath, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void CPTempDir::LinkData(const std::string& folder, const std::string& dataFolder,
                         const std::vector<std::string>& except)
{
    const fs::path data = fs::path(folder) / "Data";
    fs::create_directories(data);
    for (const fs::directory_entry& entry : fs::directory_iterator(dataFolder)) {
        const std::string name = entry.path().filename().string();
        if (std::find(except.begin(), except.end(), name) == except.end())
            fs::create_symlink(entry.path(), data / name);
    }
}
