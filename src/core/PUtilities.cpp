#include "core/PUtilities.h"

#include "base/PLog.h"
#include "platform/IPPlatform.h"
#include "platform/PPathResolver.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// The documents the game offers the desktop, as game names normalised by DocumentKey.
const char* const kOfferedDocuments[] = {"play.url", "fscommand/kelmo.exe"};

// name in lower case with "/" between its components, empty and "." components dropped.
std::string DocumentKey(const std::string& name)
{
    std::string key;
    std::string component;
    for (size_t i = 0; i <= name.size(); ++i) {
        if (i < name.size() && name[i] != '\\' && name[i] != '/') {
            component += name[i];
            continue;
        }
        if (!component.empty() && component != ".")
            key += (key.empty() ? "" : "/") + ToLowerString(component);
        component.clear();
    }
    return key;
}

std::string DocumentName(const std::string& directory, const std::string& file)
{
    return directory.empty() ? file : directory + "\\" + file;
}

} // namespace

bool IsOfferedDocument(const std::string& name)
{
    const std::string key = DocumentKey(name);
    for (const char* offered : kOfferedDocuments)
        if (key == offered)
            return true;
    return false;
}

bool IsOfferedDocumentOnDisk(const std::string& path)
{
    // Made from the folder's real path: a relative name of a file yet to be made would stay
    // relative, and could not be compared.
    std::error_code error;
    const fs::path folder = fs::canonical(".", error);
    const fs::path real = error ? fs::path() : fs::weakly_canonical(folder / path, error);
    if (!error && IsOfferedDocument(real.lexically_relative(folder).generic_string()))
        return true;
    for (const char* offered : kOfferedDocuments) {
        std::string existing;
        if (ResolveExistingPath(offered, existing) && fs::equivalent(path, existing, error))
            return true;
    }
    return false;
}

void OpenDocument(const std::string& directory, const std::string& file, const std::string& parameters)
{
    const std::string name = DocumentName(directory, file);
    if (!IsOfferedDocument(name)) {
        GetLog().Printf(EPLogLevel::Error, EPLogTag::OpenDocument, "OpenDocument: [%s] is not a document the game offers, refused", name.c_str());
        return;
    }
    GetPlatform().OpenDocument(directory, file, parameters);
}
