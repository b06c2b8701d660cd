// AI_StateMachine.h - a small timed state machine: a table of states, each with a duration; the
// current state's per-tick work runs on every second tick, and when the state's time is up the
// owner chooses the next state.
//
// The time in a state grows by the delta of each working tick only, so at a steady frame rate
// a state lasts about twice its nominal duration in real time.
#pragma once
#include <cstdint>
#include <unordered_map>

struct SPAIState {
    int32_t id = 0;
    float   duration = 0.0f;                     // seconds of accumulated working-tick delta
};

class AI_StateMachine {
public:
    AI_StateMachine() = default;
    virtual ~AI_StateMachine() = default;

    // Creates the record {id, duration}; an id already present gets the new record.
    void AddState(int32_t id, float duration);
    // One frame of dt seconds: flips the parity and works when it is now true (the first tick
    // after construction works): without a current state it decides (OnStateEnd) and returns;
    // otherwise UpdateState(dt), then OnStateEnd once the time is up, else the time grows.
    virtual void Tick(float dt);
    // Current state := the table's record for id (none for an id not in the table), time 0.
    void EnterState(int32_t id);

    const SPAIState* GetCurrentState() const { return m_current; }
    int32_t GetCurrentStateId() const { return m_current ? m_current->id : -1; }   // -1: none
    float GetTimeInState() const { return m_timeInState; }
    bool  GetTickParity() const { return m_parity; }

protected:
    virtual void OnStateEnd() = 0;               // choose and enter the next state
    virtual void UpdateState(float dt) = 0;      // the current state's work

private:
    const SPAIState* m_current = nullptr;
    float m_timeInState = 0.0f;
    std::unordered_map<int32_t, SPAIState> m_states;
    bool  m_parity = false;
};
