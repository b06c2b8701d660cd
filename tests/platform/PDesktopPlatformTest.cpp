// The desktop platform's hand-over to the document opener: the openers it starts are collected
// once they end, so none lingers as a zombie while the game runs.
#include "platform/PDesktopPlatform.h"

#include "core/PKernel.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Children of this process in the zombie state, from /proc.
int CountZombieChildren()
{
    int zombies = 0;
    DIR* proc = opendir("/proc");
    while (dirent* entry = proc ? readdir(proc) : nullptr) {
        std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
        std::string line;
        if (!std::getline(stat, line) || line.rfind(')') == std::string::npos)
            continue;
        char state = 0;
        int parent = 0;
        if (std::sscanf(line.c_str() + line.rfind(')') + 1, " %c %d", &state, &parent) == 2 && state == 'Z' &&
            parent == getpid())
            ++zombies;
    }
    if (proc)
        closedir(proc);
    return zombies;
}

TEST(DesktopPlatform, OpenersThatEndedAreCollectedAtTheNextPass)
{
    CPTempDir game;
    game.Write("play.url", "[InternetShortcut]\nURL=https://example.org/\n");
    const std::string opener = game.Write("bin/xdg-open", "#!/bin/sh\nexit 0\n");
    ASSERT_EQ(chmod(opener.c_str(), 0755), 0);
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (game.Path() + "/bin:" + path).c_str(), 1);

    CPKernel kernel;
    for (int i = 0; i < 3; ++i)
        GetPlatform().OpenDocument("", "play.url", "");
    setenv("PATH", path.c_str(), 1);
    for (int wait = 0; wait < 200 && CountZombieChildren() < 3; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(CountZombieChildren(), 3);         // the three openers have ended
    kernel.RunPass();
    EXPECT_EQ(CountZombieChildren(), 0);
}

} // namespace
