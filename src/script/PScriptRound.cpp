#include "script/PScriptRound.h"

bool CPScriptRound::Admit(uint64_t frame, double allowance, int loadingCalls)
{
    if (frame != m_frame) {
        m_frame = frame;
        m_turn = 0;
        m_firstTurn = m_cut ? m_waitingFrom : 0;
        m_cut = false;
        m_spent = 0.0;
        m_loadingCalls = 0;
    }
    const size_t turn = m_turn++;
    if (turn < m_firstTurn)
        return false;
    if (m_spent < allowance && m_loadingCalls < loadingCalls)
        return true;
    if (!m_cut) {
        m_cut = true;
        m_waitingFrom = turn;
    }
    return false;
}

CPScriptRound& GetScriptRound()
{
    static CPScriptRound round;
    return round;
}
