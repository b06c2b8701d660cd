/*
 * Builds the process-wide log. GetLog constructs CPLog on first use, and its constructor gets the
 * sink and the file path from one MakeEnvironmentLogSink call; m_filePath is declared first, so
 * m_takesPrinted can be computed from it. Printf formats into a fixed buffer and cuts long
 * messages at a whole UTF-8 character. It then asks this thread's payer, named by CPLogPayer, for
 * the bytes of the full line before the sink receives it. LinePrefix is shared by FormatLogLine
 * and Printf, so the bytes charged match the bytes written.
 */
#include "base/PLog.h"

#include "base/PEnvironment.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <utility>

namespace {

const char* const kTagNames[] = {
    "DXError", "Path", "OpenDocument", "WINDOW", "IMAGE", "D3D", "AUDIO", "MUSIC", "VIDEO", "Input",
    "Files", "Archive", "Config", "Objects", "Script", "Scene", "Render", "Bloom", "MESHES", "Texture",
    "Effect", "Materials", "Particles", "Sound", "WAV", "Interface", "Fonts", "GameData", "Mission",
    "Enemies", "PHYSICS", "LEVEL", "PLAYER", "WEAPONS", "AI", "SaveGame", "Game", "App", "FRAMES",
};
// Keeps kTagNames in step with EPLogTag: a tag added without its name stops the build.
static_assert(sizeof(kTagNames) / sizeof(kTagNames[0]) == size_t(EPLogTag::Count), "one name per tag");

const char kLogVariable[] = "KORSAVIA_LOG";

} // namespace

CPLog::Sink MakeEnvironmentLogSink(std::string* file)
{
    std::string target;
    if (!FileFromEnvironment(kLogVariable, target))
        return nullptr;
    // "-" selects standard error, which is never closed and is not reported as the log's file.
    const bool toStandardError = target == "-";
    FILE* opened = toStandardError ? stderr : std::fopen(target.c_str(), "a");
    if (!opened) {
        SayUnopenedFile(kLogVariable, target, errno, "the log writes nowhere");
        return nullptr;
    }
    if (file && !toStandardError)
        *file = target;
    // Copies of the sink share one FILE, which is closed when the last copy goes; the deleter
    // leaves stderr open.
    std::shared_ptr<FILE> held(opened, [toStandardError](FILE* f) { if (!toStandardError) std::fclose(f); });
    return [held](EPLogLevel level, EPLogTag tag, const std::string& text) {
        std::fprintf(held.get(), "%s\n", FormatLogLine(level, tag, text).c_str());
        std::fflush(held.get());
    };
}

const char* GetLogTagName(EPLogTag tag)
{
    const size_t index = size_t(tag);
    return index < size_t(EPLogTag::Count) ? kTagNames[index] : "";
}

namespace {

// What FormatLogLine puts in front of text.
std::string LinePrefix(EPLogLevel level, EPLogTag tag, const std::string& text)
{
    const std::string name = GetLogTagName(tag);
    std::string prefix = "[" + std::to_string(int(level)) + "] ";
    // Compares the text's first name.size() bytes with the tag name: "LEVEL loaded" under the
    // Level tag gets only "[0] ", while "loaded" gets "[0] LEVEL: ". The empty name of Count
    // always matches.
    if (text.compare(0, name.size(), name) != 0)
        prefix += name + ": ";
    return prefix;
}

// Kept per thread, so a step charges only its own script; null means nobody pays.
thread_local IPLogPayer* t_payer = nullptr;

} // namespace

std::string FormatLogLine(EPLogLevel level, EPLogTag tag, const std::string& text)
{
    return LinePrefix(level, tag, text) + text;
}

CPLog::CPLog() : m_sink(MakeEnvironmentLogSink(&m_filePath)), m_takesPrinted(!m_filePath.empty()) {}

CPLog& GetLog()
{
    static CPLog log;
    return log;
}

CPLog::Sink CPLog::SetSink(Sink sink, bool takesPrinted)
{
    Sink previous = std::move(m_sink);
    m_sink = std::move(sink);
    m_takesPrinted = takesPrinted;
    return previous;
}

// std::exchange installs payer and keeps the outer one for the destructor to restore, so scopes
// nest.
CPLogPayer::CPLogPayer(IPLogPayer* payer) : m_previous(std::exchange(t_payer, payer)) {}

CPLogPayer::~CPLogPayer()
{
    t_payer = m_previous;
}

bool CPLogPayer::Take(uint64_t bytes)
{
    IPLogPayer* const payer = t_payer;
    if (!payer)
        return true;
    // While the payer takes, this thread has no payer, so a line the payer itself logs through
    // Printf passes Take at once instead of charging the same payer again.
    const CPLogPayer unpaid(nullptr);            // the payer's own word that it is spent
    return payer->TakeLogBytes(bytes);
}

namespace {

// The bytes of a cut message to keep: its first length bytes less a UTF-8 character they end
// inside of (the log's own texts are UTF-8).
size_t WholeCharacters(const char* text, size_t length)
{
    // Looks back at most four bytes, the longest UTF-8 character. With 4096 bytes ending in the
    // first two bytes of a three-byte character, back 1 is a continuation byte and back 2 is the
    // lead byte; it needs 3, which is more than 2, so 4094 bytes are kept.
    for (size_t back = 1; back <= 4 && back <= length; ++back) {
        const unsigned char c = static_cast<unsigned char>(text[length - back]);
        if ((c & 0xC0) == 0x80)
            continue;                            // a continuation byte: look further back
        const size_t needs = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        return needs > back ? length - back : length;
    }
    return length;
}

} // namespace

void CPLog::Printf(EPLogLevel level, EPLogTag tag, const char* format, ...)
{
    if (!m_sink || !format)
        return;
    // Formatted into a buffer of the bound itself: a script's megabyte of text quoted by a game
    // function costs its length in counting, never a copy.
    char bounded[kMaxMessageBytes + 1];
    va_list args;
    va_start(args, format);
    // vsnprintf answers the full length the format needs even past the buffer, so a length above
    // kMaxMessageBytes means the buffer holds only the first 4096 bytes and a terminator.
    const int length = std::vsnprintf(bounded, sizeof(bounded), format, args);
    va_end(args);
    std::string text;
    if (length > 0 && size_t(length) <= kMaxMessageBytes) {
        text.assign(bounded, size_t(length));
    } else if (length > 0) {
        const size_t kept = WholeCharacters(bounded, kMaxMessageBytes);
        text.assign(bounded, kept);
        // The count left out is measured against the full formatted length: a 5000-byte message
        // cut to 4096 reports 904.
        text += "... (" + std::to_string(size_t(length) - kept) + " more bytes left out)";
    }
    // The charge is the prefix, the text and one byte for the newline the file sink adds, which is
    // the line FormatLogLine builds.
    if (CPLogPayer::Take(LinePrefix(level, tag, text).size() + text.size() + 1))   // the line's end
        m_sink(level, tag, text);
}
