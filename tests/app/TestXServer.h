// TestXServer.h - an X server of a test's own (Xvfb, 800 x 600, no window manager), for a
// program run in a real X window, and what a window manager sends when its close box is clicked.
#pragma once
#include <string>

class CPTestXServer {
public:
    // Starts Xvfb, its process id kept in "xvfb.pid" of folder, and waits until it takes
    // clients; Display() is empty when it did not start.
    explicit CPTestXServer(const std::string& folder);
    ~CPTestXServer();                            // ends the server, if it still runs
    CPTestXServer(const CPTestXServer&) = delete;
    CPTestXServer& operator=(const CPTestXServer&) = delete;

    const std::string& Display() const { return m_display; }   // ":<n>"
    // A shell command that ends the server at once, as a crash of it does.
    std::string KillCommand() const { return "kill -KILL $(cat '" + m_folder + "/xvfb.pid')"; }

private:
    std::string m_folder;
    std::string m_display;
};

// Sends the top-level window titled title on display the message of its close box
// (WM_PROTOCOLS with WM_DELETE_WINDOW), and waits until the server has passed it on; false when
// the display cannot be opened or holds no such window.
bool ClickCloseBox(const std::string& display, const std::string& title);
