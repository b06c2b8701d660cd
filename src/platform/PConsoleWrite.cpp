#include "platform/PConsoleWrite.h"

#include "platform/PFileStatus.h"

#include <algorithm>
#include <cerrno>
#include <climits>

#include <poll.h>
#include <stdio_ext.h>
#include <unistd.h>

namespace {

// Whether a write to fd may wait for a reader: anything but a regular file.
bool MayWait(int fd)
{
    SPFileStatus status;
    return !ReadOpenFileStatus(fd, status) || !status.regular;
}

// Waits at most kConsoleWaitMilliseconds for room to write to fd (or for its error, which the
// write then tells): 1 when there is, 0 when there is none yet (also a signal came), -1 on
// failure.
int WaitForRoom(int fd)
{
    pollfd room{fd, POLLOUT, 0};
    const int ready = poll(&room, 1, kConsoleWaitMilliseconds);
    return ready < 0 && errno != EINTR ? -1 : ready > 0 ? 1 : 0;
}

} // namespace

EPConsoleWrite WriteToConsole(FILE* stream, const char* bytes, size_t size, const std::function<bool()>& giveUp)
{
    const int fd = fileno(stream);
    if (!MayWait(fd))
        return std::fwrite(bytes, 1, size, stream) == size && std::fflush(stream) == 0 ? EPConsoleWrite::Written
                                                                                        : EPConsoleWrite::Failed;
    if (__fpending(stream) > 0 && std::fflush(stream) != 0)
        return EPConsoleWrite::Failed;
    size_t written = 0;
    while (written < size) {
        const int room = WaitForRoom(fd);
        if (room < 0)
            return EPConsoleWrite::Failed;
        if (room > 0) {
            // A pipe with room takes PIPE_BUF bytes whole; a signal that ends the write answers
            // what it wrote, or nothing.
            const ssize_t piece = write(fd, bytes + written, std::min<size_t>(size - written, PIPE_BUF));
            if (piece < 0 && errno != EINTR && errno != EAGAIN)
                return EPConsoleWrite::Failed;
            written += piece > 0 ? size_t(piece) : 0;
        }
        if (written < size && giveUp())
            return EPConsoleWrite::GivenUp;
    }
    return EPConsoleWrite::Written;
}
