// RecordingWorld.h - recording stand-ins for the world's outlets: a script manager that journals
// every command it is asked to send, and a shot kind "record" that keeps every launch the
// weapons system hands it. Shared by the world's and the AI's test programs.
#pragma once
#include "platform/steer/Vec3.h"
#include "script/PScriptManager.h"
#include "world/shots/PShot.h"
#include "world/shots/PShotFactory.h"

#include <string>
#include <vector>

// Commands as "script:command(params)", categories as "[category]:command(params)".
class CPRecordingScripts : public CPScriptManager {
public:
    explicit CPRecordingScripts(std::vector<std::string>& journal) : m_journal(journal) {}
    void SendCommand(const std::string& script, const std::string& command, const std::string& params) override
    {
        m_journal.push_back(script + ":" + command + "(" + params + ")");
    }
    void SendCommandToCategory(const std::string& category, const std::string& command,
                               const std::string& params) override
    {
        m_journal.push_back("[" + category + "]:" + command + "(" + params + ")");
    }

private:
    std::vector<std::string>& m_journal;
};

// One launch of a shot, as the weapons system handed it to the shot.
struct SPSpawn {
    std::string name;
    Vec3        position;
    Vec3        direction;
    float       value = 0.0f;
    bool        owner = false;
    const void* extra = nullptr;
};

// A shot kind "record" that keeps every launch (also as "spawn:<name>" in the journal) and
// finishes at once, back to its pool.
class CPRecordingShot : public CPShot {
public:
    static constexpr const char* kKeyword = "record";
    explicit CPRecordingShot(const std::string& prototypeName) : CPShot(prototypeName) {}
    CPPtr<CPShot> Clone() override { return CloneAs<CPRecordingShot>(); }
    bool Update() override { return false; }
    void Launch(const Vec3* position, const Vec3* direction, float value, CPPtr<CPGameObject> owner,
                const void* extra) override;

    static std::vector<SPSpawn>*     s_spawns;   // where launches go (the fixture's)
    static std::vector<std::string>* s_journal;
};
