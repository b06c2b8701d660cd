// PMusic.h - the music player task.
//
// (The start-up shape only: the shell creates it, gives it its priority and holds it; the inside
// comes with its own part of the engine.)
#pragma once
#include "core/IPTask.h"
#include "core/PSingleton.h"

class CPMusic : public IPTask, public CPSingleton<CPMusic> {
public:
    void Execute() override {}
    int  GetTaskType() const override { return kTaskTypeSystem; }
    int  GetSize() const override { return sizeof(*this); }
    std::string GetClassName() const override { return "CPMusic"; }
};
