// PScriptRound.h - shares a frame among the scripts. A step may run its own time
// (PScriptBudget.h) and a mod may list many scripts, so once the steps of one frame have run the
// frame's allowance together, the scripts whose turn comes after wait for the next frame, which
// begins with the first of them: a frame waits at most its allowance and one step, whatever the
// number of scripts, and every script keeps its turn. The shipped scripts take a few
// milliseconds of a frame together; they never wait.
#pragma once
#include <cstddef>
#include <cstdint>

class CPScriptRound {
public:
    // Whether the script whose turn in frame comes now may run its step, allowance: the seconds
    // of the frame's steps together. Asked once for every script that would step, in turn order.
    bool Admit(uint64_t frame, double allowance);
    // The step admitted last ran seconds of its own time.
    void Spent(double seconds) { m_spent += seconds; }

private:
    uint64_t m_frame = 0;
    size_t   m_turn = 0;                         // of the next script asked in this frame
    size_t   m_firstTurn = 0;                    // the turns before it had theirs in an earlier frame
    size_t   m_waitingFrom = 0;                  // the first turn that waits for the next frame
    bool     m_cut = false;                      // some turn of this frame waits
    double   m_spent = 0.0;
};

// The round of the running game's scripts.
CPScriptRound& GetScriptRound();
