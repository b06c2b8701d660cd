// TempDir.h - a fresh temporary folder that becomes the working directory while it lives
// (the game reads Data/ and its settings from the working directory).
#pragma once
#include <string>
#include <vector>

class CPTempDir {
public:
    CPTempDir();                                 // creates it and changes into it
    ~CPTempDir();                                // changes back and removes it with its content

    const std::string& Path() const { return m_path; }
    // Writes a file below the folder (parents created); answers its full path.
    std::string Write(const std::string& relativePath, const std::string& content) const;
    std::string Read(const std::string& relativePath) const; // empty when missing
    // Links every entry of a built game's data folder (dataFolder: ".../game/Data") into
    // "<folder>/Data", except the names listed (those stay the caller's to write).
    static void LinkData(const std::string& folder, const std::string& dataFolder,
                         const std::vector<std::string>& except);

private:
    std::string m_path;
    std::string m_previous;
};
