// PLog.h - the one diagnostic log of the engine.
//
// Every subsystem reports printf-style with a level (0 errors and most messages, 1 warnings,
// 3 notes). The log writes nowhere unless a sink is attached: tests attach one to capture lines,
// and the environment variable KORSAVIA_LOG (a file path, or "-" for standard error) attaches one
// for diagnosis when the log is first used. Callers never depend on where the output goes.
#pragma once
#include <functional>
#include <string>

class CPLog {
public:
    using Sink = std::function<void(int level, const std::string& text)>;

    // Formats and hands the text to the sink; with no sink attached nothing is formatted.
    void Printf(int level, const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 3, 4)))
#endif
        ;

    bool IsOpen() const { return true; }         // the opening check of the start-up
    bool HasSink() const { return bool(m_sink); }

    // Replaces the sink and answers the previous one (so a test can restore it).
    Sink SetSink(Sink sink);

private:
    friend CPLog& GetLog();
    CPLog();

    Sink m_sink;                                  // empty: the log writes nothing
};

// The log object, built on first use.
CPLog& GetLog();
