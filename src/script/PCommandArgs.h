// PCommandArgs.h - the arguments of a command a script sends (SendCommandByName,
// SendCommandByCategory, SendCommandByObject): bounded in size, and paid by the sender. Reading
// them counts their length as work of the sender's step; the copies the script manager queues
// count as the sender's memory while they wait (PScriptManager.h).
#pragma once
#include "script/PLuaArgs.h"
#include "script/PScriptBudget.h"

#include <memory>

// Raises "command too long" when a send's texts, together length bytes, pass
// CPScriptManager::kMaxCommandBytes; otherwise charges them to the calling script's step.
void CheckCommandLength(lua_State* L, size_t length);

// The checked texts at first .. first + N - 1, bounded and charged before anything is copied.
template <size_t N>
std::array<std::string, N> CommandTexts(lua_State* L, int first)
{
    size_t total = 0;
    for (size_t i = 0; i < N; ++i) {
        size_t length = 0;
        luaL_checklstring(L, first + static_cast<int>(i), &length);
        total += length;
    }
    CheckCommandLength(L, total);
    return CheckedTexts<N>(L, first);
}

// The calling script's budget, which pays for its sends; null in a state of no script.
std::shared_ptr<CPScriptBudget> SenderBudget(lua_State* L);

// After a send: raises "not enough memory" when the sender's memory refused a copy (sent is
// false), or the budget's error when the copies spent the step.
void FinishSend(lua_State* L, bool sent);
