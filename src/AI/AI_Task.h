// AI_Task.h - the AI task: runs every enemy's entity once a frame.
//
// (The start-up shape only: the shell creates it, gives it its priority and holds it; the inside
// comes with its own part of the engine.)
#pragma once
#include "core/IPTask.h"
#include "core/PSingleton.h"

class AI_Task : public IPTask, public CPSingleton<AI_Task> {
public:
    void Execute() override {}
    int  GetTaskType() const override { return kTaskTypeLevel; }
    int  GetSize() const override { return sizeof(*this); }
    std::string GetClassName() const override { return "AI_Task"; }
};
