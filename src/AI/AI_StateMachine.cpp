/*
 * Drives a timed state table. Tick works on every second call: the subclass does the current
 * state's work, then chooses the next state once the accumulated time has reached the duration.
 */
#include "AI/AI_StateMachine.h"

void AI_StateMachine::AddState(int32_t id, float duration)
{
    const bool wasCurrent = m_current && m_current->id == id;
    m_states[id] = SPAIState{id, duration};
    if (wasCurrent)
        m_current = &m_states[id];
}

void AI_StateMachine::EnterState(int32_t id)
{
    const auto found = m_states.find(id);
    m_current = found != m_states.end() ? &found->second : nullptr;
    m_timeInState = 0.0f;
}

void AI_StateMachine::Tick(float dt)
{
    m_parity = !m_parity;
    if (!m_parity)
        return;
    if (!m_current) {
        OnStateEnd();
        return;
    }
    UpdateState(dt);
    if (!m_current)
        return;                                  // the work left the table: decide next time
    // Checked before adding dt. With duration 1 and dt 0.5 the time is 0, 0.5, then 1.0, so the
    // state ends on the third working tick.
    if (m_timeInState >= m_current->duration)
        OnStateEnd();
    else
        m_timeInState += dt;
}
