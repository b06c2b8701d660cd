// The game program: takes no arguments, runs in its game folder.
#include "app/PApplication.h"

#include <cstdio>
#include <poll.h>
#include <stdio_ext.h>

namespace {

// What the scripts printed and nobody reads (a pipe that is full) would hold the exit's flush of
// standard output for good: it is dropped.
void DropUnreadOutput()
{
    pollfd output{fileno(stdout), POLLOUT, 0};
    if (__fpending(stdout) > 0 && poll(&output, 1, 0) == 0)
        __fpurge(stdout);
}

} // namespace

int main()
{
    const int result = GameMain();
    DestroyAppWindow();                          // the window outlives the hand-over
    DropUnreadOutput();
    return result;
}
