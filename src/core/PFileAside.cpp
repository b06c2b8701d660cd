#include "core/PFileAside.h"

#include "platform/PPathResolver.h"

#include <cstdio>

namespace {

// The first of "<name>.bad", "<name>.bad2", "<name>.bad3", ... that nothing on disk has in any
// letter case. There is one: a folder holds finitely many names.
std::string FreeAsideName(const std::string& fileName)
{
    std::string taken;
    for (int copy = 1;; ++copy) {
        const std::string aside = fileName + ".bad" + (copy > 1 ? std::to_string(copy) : "");
        if (!ResolveExistingPath(aside, taken))
            return aside;
    }
}

} // namespace

std::string SetFileAside(const std::string& fileName)
{
    const std::string aside = FreeAsideName(fileName);
    std::string from, to;
    const bool moved = ResolveExistingPath(fileName, from) && ResolveWritePath(aside, to) &&
                       std::rename(from.c_str(), to.c_str()) == 0;
    return moved ? aside : std::string();
}
