// PPatternMatcher.h - the scripts' pattern matching (what string.find, match, gmatch and gsub
// run), with its work counted. Patterns mean what they mean in Lua 5.1: classes %a %c %d %l
// %p %s %u %w %x %z and their complements, sets, the quantifiers * + - ?, anchors, captures
// (position captures included), back-references %1-%9, %b and %f. As in Lua 5.1 a pattern ends
// at its first zero byte (%z matches one).
//
// A backtracking pattern can take time exponential in its length, and the library's own
// matcher runs outside the instruction hook. This one charges every pattern character it
// examines to the calling script's step budget (PScriptBudget.h), so a runaway match fails the
// script with the budget's error, also through table.sort or gsub, where no instruction runs
// between the calls. A state without a budget gets the default instruction count for each call.
//
// Malformed patterns raise the library's errors ("malformed pattern (missing ']')", "invalid
// capture index", ...) as Lua errors of the calling script.
#pragma once
#include "script/PScriptBudget.h"

#include <cstddef>

struct lua_State;

class CPPatternMatcher {
public:
    // subject: length bytes followed by a zero byte (a Lua string).
    CPPatternMatcher(lua_State* L, const char* subject, size_t length);
    CPPatternMatcher(const CPPatternMatcher&) = delete;
    CPPatternMatcher& operator=(const CPPatternMatcher&) = delete;

    // Where a match of pattern (zero-terminated, no anchor) starting at s ends; null when none.
    const char* MatchAt(const char* s, const char* pattern);

    // Where needle (size bytes, any bytes) first occurs at or after from; null when nowhere.
    const char* FindPlain(const char* from, const char* needle, size_t size);

    // Charges going through bytes bytes to the step (PScriptBudget.h); past the budget raises.
    void ChargeBytes(size_t bytes);

    // Pushes the captures of the last match, or the whole match s..e when it has none and s is
    // not null; answers how many values.
    int PushCaptures(const char* s, const char* e);
    // Pushes capture i (0-based); i = 0 without captures pushes the whole match s..e.
    void PushCapture(int i, const char* s, const char* e);

    const char* Begin() const { return m_begin; }
    const char* End() const { return m_end; }

    static constexpr int kMaxCaptures = 32;

private:
    struct SPCapture {
        const char* init;
        ptrdiff_t   length;                      // or kPosition / kUnfinished
    };
    static constexpr ptrdiff_t kUnfinished = -1;
    static constexpr ptrdiff_t kPosition = -2;

    const char* Match(const char* s, const char* p);
    const char* MatchDefault(const char* s, const char* p, const char*& next);
    const char* MaxExpand(const char* s, const char* p, const char* ep);
    const char* MinExpand(const char* s, const char* p, const char* ep);
    const char* StartCapture(const char* s, const char* p, ptrdiff_t what);
    const char* EndCapture(const char* s, const char* p);
    const char* MatchBalance(const char* s, const char* p);
    const char* MatchBackReference(const char* s, int digit);
    const char* ItemEnd(const char* p);
    bool        SingleMatch(const char* s, const char* p, const char* ep);
    int         CaptureToClose();
    void        Charge(ptrdiff_t cost);

    lua_State*     m_state;
    CPScriptBudget* m_budget;                    // the calling script's, or m_own
    CPScriptBudget m_own{GetScriptLimits()};     // for a state made without a budget
    const char*    m_begin;
    const char*    m_end;                        // one past the subject's last byte
    int            m_level = 0;                  // captures open or closed
    SPCapture      m_captures[kMaxCaptures];
};
