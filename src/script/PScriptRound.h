// PScriptRound.h - shares a frame among the scripts. A step may run its own time and make its
// loading calls (PScriptBudget.h), and a mod may list many scripts, so once the steps of one frame
// have run the frame's allowance together, or made as many loading calls together as one step
// may, the scripts whose turn comes after wait for the next frame, which begins with the first of
// them: a frame waits at most its allowance and one step (with its loading calls), whatever the
// number of scripts, and every script keeps its turn. The loading calls count by their number, as
// in a step, so no machine's speed moves where a frame is cut for them. The shipped scripts take
// a few milliseconds and a few loading calls of a frame together; they never wait.
#pragma once
#include <cstddef>
#include <cstdint>

class CPScriptRound {
public:
    // Whether the script whose turn in frame comes now may run its step, allowance: the seconds
    // of the frame's steps together, loadingCalls: their loading calls together. Asked once for
    // every script that would step, in turn order.
    bool Admit(uint64_t frame, double allowance, int loadingCalls);
    // The step admitted last ran seconds of its own time and made loadingCalls loading calls.
    void Spent(double seconds, int loadingCalls)
    {
        m_spent += seconds;
        m_loadingCalls += loadingCalls;
    }

private:
    uint64_t m_frame = 0;
    size_t   m_turn = 0;                         // of the next script asked in this frame
    size_t   m_firstTurn = 0;                    // the turns before it had theirs in an earlier frame
    size_t   m_waitingFrom = 0;                  // the first turn that waits for the next frame
    bool     m_cut = false;                      // some turn of this frame waits
    double   m_spent = 0.0;
    int      m_loadingCalls = 0;                 // made by the frame's steps
};

// The round of the running game's scripts.
CPScriptRound& GetScriptRound();
