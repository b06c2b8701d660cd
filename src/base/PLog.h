// PLog.h - the one diagnostic log of the engine.
//
// Every component reports printf-style with a level and its own tag (EPLogTag). The texts are
// the system's own, matched as they stand, so the tag travels beside the text, never inside it;
// a text that already begins with its tag keeps it. The log writes nowhere unless a sink is
// attached: tests attach one to capture lines, and the environment variable KORSAVIA_LOG (a file
// path, or "-" for standard error) attaches one for diagnosis when the log is first used
// (MakeEnvironmentLogSink). Callers never depend on where the output goes.
//
// The sink of KORSAVIA_LOG writes each line out before Printf returns, so a process killed at any
// moment loses none. What the log writes while a script's step runs is that script's: the step
// names the payer of its thread (CPLogPayer), whose allowance bounds every line of the step, the
// engine's own lines that quote the script included.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

// How much a message matters. The numbers are the levels the callers have always given; a
// failure and a plain report share the lowest.
enum class EPLogLevel : int {
    Error   = 0,                                  // a failure, with the fall-back taken
    Report  = 0,                                  // what the engine always reports: start-up, figures, dumps
    Warning = 1,                                  // a lesser failure: something missing or repaired
    Note    = 3,                                  // detail: script checks, counts, keys ignored
};

// The component a message comes from: one tag each, lowest layer first.
enum class EPLogTag : int {
    DXError,                                      // DirectX failure reports of every device
    Path,                                         // the path resolver
    OpenDocument,                                 // documents handed to the desktop
    Window,
    Image,                                        // image decoders
    Device,                                       // the render device and its GL back-end
    Audio,                                        // the audio output
    Music,
    Video,                                        // video streams, the writer and the video player
    Input,
    Files,
    Archive,
    Config,
    Objects,                                      // memory-managed objects
    Script,
    Scene,
    Render,
    Bloom,
    Meshes,                                       // render-object descriptions and geometry
    Texture,
    Effect,
    Materials,
    Particles,
    Sound,
    Wav,
    Interface,
    Fonts,
    GameData,
    Mission,
    Enemies,
    Physics,
    Level,
    Player,
    Weapons,
    AI,
    SaveGame,
    Game,                                         // the game's script functions
    App,                                          // the shell
    Frames,                                       // the frame figures
    Count
};

// The tag as written in front of a text ("Render", "LEVEL"); "" for Count.
const char* GetLogTagName(EPLogTag tag);

// "[level] tag: text", the tag left out when the text already begins with it.
std::string FormatLogLine(EPLogLevel level, EPLogTag tag, const std::string& text);

class CPLog {
public:
    using Sink = std::function<void(EPLogLevel level, EPLogTag tag, const std::string& text)>;

    // The most of one message the sink receives: a longer one (a script's text quoted whole)
    // keeps its first bytes, cut before a UTF-8 character that would not fit, and ends in
    // "... (<n> more bytes left out)". The engine's own lines are a few hundred bytes at most.
    static constexpr size_t kMaxMessageBytes = 4096;

    // Formats and hands the text to the sink, bounded as above, once this thread's payer
    // (CPLogPayer) has taken the bytes of the line as the log's file holds it (FormatLogLine and
    // its end); a line the payer refuses is dropped. With no sink attached nothing is formatted
    // and nobody pays.
    void Printf(EPLogLevel level, EPLogTag tag, const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 4, 5)))
#endif
        ;

    bool IsOpen() const { return true; }         // the opening check of the start-up
    bool HasSink() const { return bool(m_sink); }
    // Whether the lines scripts print on standard output go to the log too: its sink keeps a
    // file apart from standard output (KORSAVIA_LOG names one), where a mod's writer looks for
    // them among the game's lines. Not when it writes to standard error, beside them.
    bool TakesPrintedLines() const { return m_sink && m_takesPrinted; }

    // Replaces the sink and answers the previous one (so a test can restore it). takesPrinted:
    // the sink keeps a file apart from standard output (TakesPrintedLines).
    Sink SetSink(Sink sink, bool takesPrinted = false);

    // The file KORSAVIA_LOG made the log append to, as the variable gave it; empty when the log
    // writes to standard error or nowhere. The file stays open for the whole run.
    const std::string& GetFilePath() const { return m_filePath; }

private:
    friend CPLog& GetLog();
    CPLog();

    std::string m_filePath;                       // of the environment's sink (made before it)
    Sink m_sink;                                  // empty: the log writes nothing
    bool m_takesPrinted = false;                  // the sink keeps a file of its own
};

// The log object, built on first use.
CPLog& GetLog();

// Who pays for the lines the log writes: a script's step names its script the payer of its
// thread for the step (CPLogPayer), so every line written while the step runs counts in that
// script's allowance, whichever function writes it: the script's own lines and the engine's that
// quote it alike. Outside a step nobody pays and no line is dropped.
class IPLogPayer {
public:
    // Takes bytes of a line about to be written; false (nothing taken: the line is dropped) once
    // the allowance is spent.
    virtual bool TakeLogBytes(uint64_t bytes) = 0;

protected:
    ~IPLogPayer() = default;
};

// Names the payer of this thread's log lines for the scope; the one before comes back at its end.
class CPLogPayer {
public:
    explicit CPLogPayer(IPLogPayer* payer);      // null: nobody pays
    ~CPLogPayer();
    CPLogPayer(const CPLogPayer&) = delete;
    CPLogPayer& operator=(const CPLogPayer&) = delete;

    // Takes bytes from this thread's payer; true when nobody pays. What the payer logs while it
    // takes (its word that the allowance is spent) is free, so that line always comes.
    static bool Take(uint64_t bytes);

private:
    IPLogPayer* m_previous;
};

// The sink KORSAVIA_LOG asks for, which the log attaches when it is built: one FormatLogLine per
// message, flushed at once, to standard error for "-", otherwise appended to the file at that
// path (blanks at either end of the value dropped, base/PEnvironment.h). None when the variable is
// unset or blank, or when the file cannot be opened (said on standard error). file, when given,
// receives the path of the file the sink appends to (empty for none or standard error).
CPLog::Sink MakeEnvironmentLogSink(std::string* file = nullptr);
