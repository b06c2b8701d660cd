/*
 * Swaps the engine log's sink for one that records each line's text and level in two parallel
 * vectors, so m_levels[i] always belongs to m_lines[i]; the destructor puts the previous sink
 * back. Contains searches the lines for a substring, optionally at one level.
 */
#include "support/LogCapture.h"

CPLogCapture::CPLogCapture()
{
    m_previous = GetLog().SetSink([this](EPLogLevel level, EPLogTag, const std::string& text) {
        m_lines.push_back(text);
        m_levels.push_back(level);
    });
}

CPLogCapture::~CPLogCapture()
{
    GetLog().SetSink(std::move(m_previous));
}

bool CPLogCapture::Contains(const std::string& fragment) const
{
    for (const std::string& line : m_lines)
        if (line.find(fragment) != std::string::npos)
            return true;
    return false;
}

bool CPLogCapture::Contains(const std::string& fragment, EPLogLevel level) const
{
    for (size_t i = 0; i < m_lines.size(); ++i)
        if (m_levels[i] == level && m_lines[i].find(fragment) != std::string::npos)
            return true;
    return false;
}
