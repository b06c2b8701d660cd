// PScriptCommand.h - one command queued on a script: a name and its parameter texts.
#pragma once
#include <string>
#include <vector>

struct CPScriptCommand {
    std::string              command;            // as the sender gave it
    std::vector<std::string> params;             // in order; objects as decimal addresses
};
