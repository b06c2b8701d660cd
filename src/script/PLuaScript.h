// PLuaScript.h - one Lua script: its own state, run as a coroutine once a frame.
//
// (The start-up shape only; the scripting host fills it.)
#pragma once
#include "core/IPTask.h"

class CPLuaScript : public IPTask {
public:
    void Execute() override {}
    int  GetTaskType() const override { return m_type; }
    int  GetSize() const override { return sizeof(*this); }
    std::string GetClassName() const override { return "CPLuaScript"; }

private:
    int m_type = 0;
};
