#include "base/PLog.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// Sink for KORSAVIA_LOG: one line per message, with its level in front.
CPLog::Sink MakeEnvironmentSink()
{
    const char* target = std::getenv("KORSAVIA_LOG");
    if (!target || !target[0])
        return nullptr;
    std::shared_ptr<FILE> file;
    if (std::strcmp(target, "-") == 0)
        file.reset(stderr, [](FILE*) {});
    else
        file.reset(std::fopen(target, "a"), [](FILE* f) { if (f) std::fclose(f); });
    if (!file)
        return nullptr;
    return [file](int level, const std::string& text) {
        std::fprintf(file.get(), "[%d] %s\n", level, text.c_str());
        std::fflush(file.get());
    };
}

} // namespace

CPLog::CPLog() : m_sink(MakeEnvironmentSink()) {}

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

void CPLog::Printf(int level, const char* format, ...)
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
    m_sink(level, text);
}
