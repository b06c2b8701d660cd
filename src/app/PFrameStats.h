// PFrameStats.h - the frame figures of a run, asked for by the environment: with
// KORSAVIA_FRAME_STATS set (a file path, or "log" for the log; blanks at either end dropped) the
// program reports at exit how fast the frames of the levels came (frames per second: the mean
// and the slowest 1 %), what each cost in draw calls and triangles, and the machine's core
// count. A file that cannot be written is said on standard error.
//
// Only frames drawn while a level is loaded count, less the first of each stretch (the frame
// that loaded the level): menus and loading would blur the level's figures. Each frame's time is
// the wall-clock time from the previous frame drawn to this one, a whole pass of the main loop.
//
// The report is one "key = value" line per figure:
//   frames, seconds, game_seconds, fps_mean, fps_low1 (the frames per second of the slowest 1 %
//   of the frames, their mean time), frame_ms_max, draws_per_frame, triangles_per_frame,
//   batch_draws_per_frame, instance_draws_per_frame, groups_per_frame, batch_groups_per_frame,
//   frames_draws_equal_groups (frames whose draws equal the groups with a batch plus the
//   instances), cores, llvmpipe_threads (LP_NUM_THREADS, or "default"), all_frames.
#pragma once
#include "Render/IPFrameObserver.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

class CPFrameStats : public IPFrameObserver {
public:
    // Reads KORSAVIA_FRAME_STATS; when set, installs itself as the renderer's frame observer.
    CPFrameStats();
    // Writes the report when asked for, and leaves the renderer.
    ~CPFrameStats() override;

    CPFrameStats(const CPFrameStats&) = delete;
    CPFrameStats& operator=(const CPFrameStats&) = delete;

    void OnFrameDrawn(const SPFrameCounts& counts) override;

    // For tests: one frame of that length and those counts, in a level or not.
    void AddFrame(double seconds, float gameSeconds, const SPFrameCounts& counts, bool inLevel);
    // The report's text ("key = value" lines).
    std::string Report() const;
    // The file the report is written to at exit; empty when it goes to the log or is not asked for.
    std::string GetFilePath() const;

private:
    using Clock = std::chrono::steady_clock;

    std::string           m_target;          // file path, "log", or empty: not asked for
    bool                  m_hasLast = false;
    Clock::time_point     m_last;
    bool                  m_wasInLevel = false;
    int64_t               m_allFrames = 0;
    std::vector<float>    m_frameSeconds;    // counted frames only
    double                m_gameSeconds = 0.0;
    int64_t               m_draws = 0;
    int64_t               m_triangles = 0;
    int64_t               m_batchDraws = 0;
    int64_t               m_instanceDraws = 0;
    int64_t               m_groups = 0;
    int64_t               m_batchGroups = 0;
    int64_t               m_framesEqual = 0;
};
