#include "platform/PPathResolver.h"

#include "base/PLog.h"
#include "base/PStringUtils.h"

#include <dirent.h>
#include <memory>
#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The components of name, without empty and "." ones.
std::vector<std::string> SplitComponents(const std::string& name)
{
    std::vector<std::string> components;
    std::string current;
    for (size_t i = 0; i <= name.size(); ++i) {
        if (i < name.size() && !IsSeparator(name[i])) {
            current += name[i];
            continue;
        }
        if (!current.empty() && current != ".")
            components.push_back(current);
        current.clear();
    }
    return components;
}

// Why name may not be resolved, or null when it may.
const char* RefusalReason(const std::string& name)
{
    if (name.find('\0') != std::string::npos)
        return "it holds a zero byte";
    if (!name.empty() && IsSeparator(name[0]))
        return "it starts at a root";
    const bool letter = !name.empty() && ToLowerChar(name[0]) >= 'a' && ToLowerChar(name[0]) <= 'z';
    if (letter && name.size() >= 2 && name[1] == ':')
        return "it names a drive";
    for (const std::string& component : SplitComponents(name))
        if (component == "..")
            return "it climbs out with \"..\"";
    return nullptr;
}

bool Refuse(const std::string& name, const char* reason)
{
    GetLog().Printf(EPLogLevel::Error, EPLogTag::Path, "Path: [%s] refused: %s", name.c_str(), reason);
    return false;
}

// The components of an acceptable name; false (logged) when refused or, unless a folder is
// asked for, when the name holds no component at all.
bool AcceptedComponents(const std::string& name, bool folder, std::vector<std::string>& components)
{
    if (const char* reason = RefusalReason(name))
        return Refuse(name, reason);
    components = SplitComponents(name);
    if (components.empty() && !folder)
        return Refuse(name, "it names no file");
    return true;
}

bool EqualsIgnoringCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (ToLowerChar(a[i]) != ToLowerChar(b[i]))
            return false;
    return true;
}

std::string Join(const std::string& folder, const std::string& component)
{
    return folder.empty() ? component : folder + "/" + component;
}

// The entry of folder (a resolved path, empty for the working directory) that component names:
// the exact spelling when it exists, otherwise the first other spelling in byte order.
bool MatchComponent(const std::string& folder, const std::string& component, std::string& match)
{
    std::error_code error;
    if (fs::exists(Join(folder, component), error)) {
        match = component;
        return true;
    }
    // The folder is read with the system's own calls: the standard library's iterator allocates
    // inside noexcept functions, and memory running out there would end the process instead of
    // the load that asked.
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.empty() ? "." : folder.c_str()), &closedir);
    bool found = false;
    while (const dirent* it = dir ? readdir(dir.get()) : nullptr) {
        const std::string entry = it->d_name;
        if (EqualsIgnoringCase(entry, component) && (!found || entry < match)) {
            match = entry;
            found = true;
        }
    }
    return found;
}

// Matches components one by one. A component that does not exist ends the walk: with keepRest
// it and the rest are appended as given and the walk succeeds, otherwise it fails.
bool WalkComponents(const std::vector<std::string>& components, bool keepRest, std::string& path)
{
    path.clear();
    for (size_t i = 0; i < components.size(); ++i) {
        std::string match;
        if (!MatchComponent(path, components[i], match)) {
            if (!keepRest) {
                path.clear();
                return false;
            }
            for (size_t j = i; j < components.size(); ++j)
                path = Join(path, components[j]);
            return true;
        }
        path = Join(path, match);
    }
    return true;
}

} // namespace

bool IsAcceptableGamePath(const std::string& name)
{
    const char* reason = RefusalReason(name);
    return reason ? Refuse(name, reason) : true;
}

bool ResolveExistingPath(const std::string& name, std::string& path)
{
    std::vector<std::string> components;
    path.clear();
    return AcceptedComponents(name, false, components) && WalkComponents(components, false, path);
}

bool ResolveWritePath(const std::string& name, std::string& path)
{
    std::vector<std::string> components;
    path.clear();
    return AcceptedComponents(name, false, components) && WalkComponents(components, true, path);
}

bool ListFolder(const std::string& name, std::vector<SPFolderEntry>& entries)
{
    entries.clear();
    std::vector<std::string> components;
    std::string path;
    if (!AcceptedComponents(name, true, components) || !WalkComponents(components, false, path))
        return false;
    std::error_code error;
    fs::directory_iterator it(path.empty() ? fs::path(".") : fs::path(path), error);
    if (error)
        return false;
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        SPFolderEntry entry;
        entry.name = it->path().filename().string();
        std::error_code statusError;
        entry.isFolder = it->is_directory(statusError);
        entry.isFile = it->is_regular_file(statusError);
        entries.push_back(entry);
    }
    std::sort(entries.begin(), entries.end(),
              [](const SPFolderEntry& a, const SPFolderEntry& b) { return a.name < b.name; });
    return true;
}

bool StaysInGameFolder(const std::string& path)
{
    std::error_code error;
    fs::path existing(path);
    while (!existing.empty() && !fs::exists(fs::symlink_status(existing, error)))
        existing = existing.parent_path();
    const fs::path folder = fs::canonical(".", error);
    const fs::path real = fs::canonical(existing.empty() ? fs::path(".") : existing, error);
    if (!error) {
        const auto [end, unused] = std::mismatch(folder.begin(), folder.end(), real.begin(), real.end());
        if (end == folder.end())
            return true;
    }
    GetLog().Printf(EPLogLevel::Error, EPLogTag::Path, "Path: [%s] leads outside the game folder through a link, refused", path.c_str());
    return false;
}

bool HasLinkOnPath(const std::string& path)
{
    std::error_code error;
    fs::path prefix;
    for (const fs::path& part : fs::path(path)) {
        prefix /= part;
        if (fs::is_symlink(fs::symlink_status(prefix, error)))
            return true;
    }
    return false;
}
