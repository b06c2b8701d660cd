// LogCapture.h - collects the engine log's lines while it lives.
#pragma once
#include "base/PLog.h"

#include <string>
#include <vector>

class CPLogCapture {
public:
    CPLogCapture();
    ~CPLogCapture();                             // restores the previous sink

    const std::vector<std::string>& Lines() const { return m_lines; }
    const std::vector<EPLogLevel>&  Levels() const { return m_levels; }   // of each line
    bool Contains(const std::string& fragment) const; // some line holds the fragment
    bool Contains(const std::string& fragment, EPLogLevel level) const; // ... given at that level
    void Clear() { m_lines.clear(); m_levels.clear(); }

private:
    std::vector<std::string> m_lines;
    std::vector<EPLogLevel>  m_levels;           // of each line
    CPLog::Sink              m_previous;
};
