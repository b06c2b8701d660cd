// PGlobalTimer.h - the first task of every frame: measures the frame and publishes the frame
// counter, the scaled frame delta and the total scaled time that every subsystem reads.
#pragma once
#include "core/IPTask.h"
#include "core/PSingleton.h"

#include <cstdint>

extern uint32_t g_frameCounter;  // frames measured
extern float    g_frameDelta;    // seconds of the last frame, scaled; 0 while paused
extern double   g_totalTime;     // sum of all scaled deltas
extern float    g_timeScale;     // 1.0; slow motion lowers it

class CPGlobalTimer : public IPTask, public CPSingleton<CPGlobalTimer> {
public:
    // Takes a fresh reading and zeroes the delta; refuses a running timer without touching
    // anything. The first start also zeroes the frame counter and the total time.
    bool Start() override;
    void Execute() override;                     // one measurement
    void OnResume() override;                    // fresh reading, so paused time is not counted
    void Stop() override;                        // also sets the stopped flag
    int  GetTaskType() const override { return kTaskTypeSystem; }
    int  GetSize() const override { return sizeof(*this); }
    std::string GetClassName() const override { return "CPGlobalTimer"; }

    bool IsStopped() const { return m_stopped; } // after Stop until the next Start
    bool IsHighResolution() const { return m_highResolution; }

    // The fixed frame deltas a run may ask for, in seconds. The shortest is a millisecond, the
    // step of the platform's millisecond clock: the frame delta is a float, and so are the
    // clocks the game adds it to (the level's time left, animations, shots' and mines' timers).
    // A float clock fed a millisecond a frame goes on for nine hours of game time (2^15 s, where
    // half its step passes a millisecond); fed a microsecond it stops at 32 s, and 1e-300 is 0
    // as a float, so the game's clock would stand still from the start.
    static constexpr double kShortestFixedDelta = 0.001;
    static constexpr double kLongestFixedDelta = 1.0;
    // Runs that must not depend on the machine's speed: every frame advances by exactly
    // seconds (still scaled, still zero while paused) instead of the measured time; 0 goes back
    // to measuring. Refuses (false, nothing changed) any other value outside
    // kShortestFixedDelta..kLongestFixedDelta, a NaN included.
    static bool SetFixedDelta(double seconds);
    static double GetFixedDelta() { return s_fixedDelta; }

private:
    int64_t TakeReading();

    bool    m_highResolution = true;             // the performance counter exists
    int64_t m_frequency = 0;                     // counts per second
    int64_t m_lastReading = 0;                   // counter value, or milliseconds
    bool    m_startedOnce = false;
    bool    m_stopped = false;

    static double s_fixedDelta;                  // seconds per frame; 0: measured
};
