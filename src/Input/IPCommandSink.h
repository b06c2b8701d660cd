// IPCommandSink.h - where the input task's script commands go, when not to the script manager.
//
// The input task sends its commands to the script manager unless a sink is set on it; tests
// set one to record what would have been sent. Parameters are the text the script manager
// would split at ",".
#pragma once
#include <string>

class IPCommandSink {
public:
    virtual ~IPCommandSink() = default;

    virtual void SendCommand(const std::string& script, const std::string& command,
                             const std::string& params) = 0;
    virtual void SendCommandToCategory(const std::string& category, const std::string& command,
                                       const std::string& params) = 0;
};
