// IPAppWindow.h - the application window and its message queue.
//
// The queue holds window messages only (close, size, activation, typed characters, quit); the
// kernel's main loop takes at most one per pass. Keyboard and mouse events never wait in it:
// PumpEvents hands them to the input layer at once, so input never lags behind the queue.
#pragma once
#include "platform/PWindowEvent.h"

#include <deque>
#include <functional>
#include <thread>

class IPAppWindow {
public:
    using WindowProc = std::function<void(const SPWindowEvent&)>;

    virtual ~IPAppWindow() = default;

    // Moves pending system events into the queue (window messages) or to the input layer;
    // called once per pass of the main loop. After SetAutoClose(n) the n-th pump posts a close
    // message (for automated runs); so does the first pump after SIGINT or SIGTERM.
    void Pump();
    void SetAutoClose(int passes) { m_autoCloseIn = passes; }
    // Between two pumps, while something holds the pass (a script's step making its loading
    // calls): takes in the system's pending events as Pump does, without counting a pass for
    // SetAutoClose, and answers whether a close message waits in the queue (the main loop
    // handles it at its next pass). On the thread that made the window only, whose events they
    // are; false on any other.
    bool LookForClose();
    // The native window (an SDL_Window*) for the graphics and input layers; null for doubles.
    virtual void* GetNativeHandle() const = 0;
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;

    bool HasMessage() const { return !m_queue.empty(); }
    SPWindowEvent GetMessage();                        // the oldest; Quit when empty
    void PostMessage(const SPWindowEvent& event) { m_queue.push_back(event); }
    void PostQuitMessage() { PostMessage({EPWindowMessage::Quit, 0}); }

    void SetWindowProc(WindowProc proc) { m_proc = std::move(proc); }
    void DispatchMessage(const SPWindowEvent& event);  // Quit is not dispatched

protected:
    virtual void PumpEvents() = 0;              // the system's own events
    // What LookForClose takes in between two pumps: the system's own events, where the window
    // has any (a double's messages come at its pumps); nothing by default.
    virtual void PeekEvents() {}

private:
    std::deque<SPWindowEvent> m_queue;
    std::thread::id           m_thread = std::this_thread::get_id();   // that made the window
    int                       m_autoCloseIn = 0; // passes left before the close; 0: never
    WindowProc                m_proc;
};
