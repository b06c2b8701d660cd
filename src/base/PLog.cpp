#include "base/PLog.h"

#include "base/PEnvironment.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <memory>

namespace {

const char* const kTagNames[] = {
    "DXError", "Path", "OpenDocument", "WINDOW", "IMAGE", "D3D", "AUDIO", "MUSIC", "VIDEO", "Input",
    "Files", "Archive", "Config", "Objects", "Script", "Scene", "Render", "Bloom", "MESHES", "Texture",
    "Effect", "Materials", "Particles", "Sound", "WAV", "Interface", "Fonts", "GameData", "Mission",
    "Enemies", "PHYSICS", "LEVEL", "PLAYER", "WEAPONS", "AI", "SaveGame", "Game", "App", "FRAMES",
};
static_assert(sizeof(kTagNames) / sizeof(kTagNames[0]) == size_t(EPLogTag::Count), "one name per tag");

const char kLogVariable[] = "KORSAVIA_LOG";

} // namespace

CPLog::Sink MakeEnvironmentLogSink()
{
    std::string target;
    if (!FileFromEnvironment(kLogVariable, target))
        return nullptr;
    const bool toStandardError = target == "-";
    FILE* opened = toStandardError ? stderr : std::fopen(target.c_str(), "a");
    if (!opened) {
        SayUnopenedFile(kLogVariable, target, errno, "the log writes nowhere");
        return nullptr;
    }
    std::shared_ptr<FILE> file(opened, [toStandardError](FILE* f) { if (!toStandardError) std::fclose(f); });
    return [file](EPLogLevel level, EPLogTag tag, const std::string& text) {
        std::fprintf(file.get(), "%s\n", FormatLogLine(level, tag, text).c_str());
        std::fflush(file.get());
    };
}

const char* GetLogTagName(EPLogTag tag)
{
    const size_t index = size_t(tag);
    return index < size_t(EPLogTag::Count) ? kTagNames[index] : "";
}

std::string FormatLogLine(EPLogLevel level, EPLogTag tag, const std::string& text)
{
    const std::string name = GetLogTagName(tag);
    std::string line = "[" + std::to_string(int(level)) + "] ";
    if (text.compare(0, name.size(), name) != 0)
        line += name + ": ";
    return line + text;
}

CPLog::CPLog() : m_sink(MakeEnvironmentLogSink()) {}

CPLog& GetLog()
{
    static CPLog log;
    return log;
}

CPLog::Sink CPLog::SetSink(Sink sink)
{
    Sink previous = std::move(m_sink);
    m_sink = std::move(sink);
    return previous;
}

void CPLog::Printf(EPLogLevel level, EPLogTag tag, const char* format, ...)
{
    if (!m_sink || !format)
        return;
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    if (length > 0) {
        text.resize(static_cast<size_t>(length) + 1);
        std::vsnprintf(&text[0], text.size(), format, args);
        text.resize(static_cast<size_t>(length));
    }
    va_end(args);
    m_sink(level, tag, text);
}
