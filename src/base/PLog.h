// PLog.h - the one diagnostic log of the engine.
//
// Every component reports printf-style with a level and its own tag (EPLogTag). The texts are
// the system's own, matched as they stand, so the tag travels beside the text, never inside it;
// a text that already begins with its tag keeps it. The log writes nowhere unless a sink is
// attached: tests attach one to capture lines, and the environment variable KORSAVIA_LOG (a file
// path, or "-" for standard error) attaches one for diagnosis when the log is first used
// (MakeEnvironmentLogSink). Callers never depend on where the output goes.
#pragma once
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

    // Formats and hands the text to the sink, bounded as above; with no sink attached nothing
    // is formatted.
    void Printf(EPLogLevel level, EPLogTag tag, const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 4, 5)))
#endif
        ;

    bool IsOpen() const { return true; }         // the opening check of the start-up
    bool HasSink() const { return bool(m_sink); }

    // Replaces the sink and answers the previous one (so a test can restore it).
    Sink SetSink(Sink sink);

    // The file KORSAVIA_LOG made the log append to, as the variable gave it; empty when the log
    // writes to standard error or nowhere. The file stays open for the whole run.
    const std::string& GetFilePath() const { return m_filePath; }

private:
    friend CPLog& GetLog();
    CPLog();

    std::string m_filePath;                       // of the environment's sink (made before it)
    Sink m_sink;                                  // empty: the log writes nothing
};

// The log object, built on first use.
CPLog& GetLog();

// The sink KORSAVIA_LOG asks for, which the log attaches when it is built: one FormatLogLine per
// message, to standard error for "-", otherwise appended to the file at that path (blanks at
// either end of the value dropped, base/PEnvironment.h). None when the variable is unset or
// blank, or when the file cannot be opened (said on standard error). file, when given, receives
// the path of the file the sink appends to (empty for none or standard error).
CPLog::Sink MakeEnvironmentLogSink(std::string* file = nullptr);
