#include "support/LogCapture.h"

CPLogCapture::CPLogCapture()
{
    m_previous = GetLog().SetSink([this](EPLogLevel, EPLogTag, const std::string& text) { m_lines.push_back(text); });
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
