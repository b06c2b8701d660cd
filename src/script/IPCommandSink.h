// IPCommandSink.h - where script commands go: the script manager, or a recorder in tests.
//
// Senders above the script layer (the input task) talk to a sink; the script manager is the
// game's one. Parameters are the text the script manager splits at ",".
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
