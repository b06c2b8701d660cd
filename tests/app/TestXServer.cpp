/*
 * Starts a private Xvfb server for a test and sends a named window the close-box message. The
 * constructor launches Xvfb from the root folder in the background, with its display number going
 * to display.txt and its pid to xvfb.pid in the test's folder, then polls display.txt; the
 * destructor reads the pid back to end the server. ClickCloseBox opens its own connection, finds
 * the window depth-first through FindWindow and sends WM_PROTOCOLS with WM_DELETE_WINDOW.
 */
#include "TestXServer.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The window under parent (itself included) named title; 0 when none.
Window FindWindow(::Display* display, Window parent, const std::string& title)
{
    char* name = nullptr;
    // A window can be fetched with no name, so a null name counts as no match.
    const bool named = XFetchName(display, parent, &name) && name && title == name;
    if (name)
        XFree(name);
    if (named)
        return parent;
    Window root = 0, up = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, parent, &root, &up, &children, &count))
        return 0;
    Window found = 0;
    // Children are searched depth-first in the server's order, and the first match ends the
    // search.
    for (unsigned int i = 0; i < count && !found; ++i)
        found = FindWindow(display, children[i], title);
    if (children)
        XFree(children);
    return found;
}

} // namespace

CPTestXServer::CPTestXServer(const std::string& folder) : m_folder(folder)
{
    // From the root: a process working in folder would count as left over by a program run there.
    const std::string start = "cd / && { Xvfb -displayfd 5 -nolisten tcp -screen 0 800x600x24 5> '" + folder +
                              "/display.txt' > /dev/null 2>&1 & echo $! > '" + folder + "/xvfb.pid'; }";
    if (std::system(start.c_str()) != 0)
        return;
    std::string number;
    // Up to 600 polls 50 ms apart, about 30 seconds; Xvfb writes the number to descriptor 5 only
    // once it takes clients.
    for (int i = 0; i < 600 && number.empty(); ++i) {
        number = ReadFile(folder + "/display.txt");
        if (number.empty())
            usleep(50'000);
    }
    // Drops the trailing newline, so "99\n" gives ":99"; a file holding only newlines leaves the
    // number empty and Display() empty.
    number.erase(number.find_last_not_of("\n") + 1);
    if (!number.empty())
        m_display = ":" + number;
}

CPTestXServer::~CPTestXServer()
{
    const int pid = std::atoi(ReadFile(m_folder + "/xvfb.pid").c_str());
    // Signal 0 only tests that the process exists, so a server already ended, for instance by
    // KillCommand, is not signalled again.
    if (pid > 0 && kill(pid, 0) == 0)
        kill(pid, SIGKILL);
}

bool ClickCloseBox(const std::string& displayName, const std::string& title)
{
    ::Display* display = XOpenDisplay(displayName.c_str());
    if (!display)
        return false;
    const Window window = FindWindow(display, DefaultRootWindow(display), title);
    if (window) {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, window, False, NoEventMask, &event);
        // Waits until the server has handled the event before the connection is closed.
        XSync(display, False);
    }
    XCloseDisplay(display);
    return window != 0;
}
