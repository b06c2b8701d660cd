// PSettingsKeeper.h - the player's settings kept on the disk as they change, not only at exit.
//
// At the end of a pass of the main loop, outside every script's step (so what it writes is
// charged to no script), and at most once a second by the platform's clock, each kept file is
// written when what it would hold now differs from what it was last read as or written with:
// "config.cfg" (CPConfig::SaveChanged) and "Actions.cfg" (CNInput::SaveChangedActions), through
// the same safe writer and in the same format as at exit. A setting or key binding changed in
// the run is therefore on the disk within about a second, whatever way the game ends after
// (the watchdog, a crash, kill -9, a power cut); a frame that changes nothing writes nothing.
#pragma once
#include <functional>
#include <vector>

class CPSettingsKeeper {
public:
    using Keep = std::function<void()>;          // writes one file when it changed

    CPSettingsKeeper();                          // the first look a second from now

    void Add(Keep keep) { m_keeps.push_back(std::move(keep)); }
    // The end of a pass: every file kept, once kIntervalSeconds have passed since the last look.
    void OnPassEnd();

    static constexpr double kIntervalSeconds = 1.0;

private:
    std::vector<Keep> m_keeps;
    double            m_lastLook;               // the platform clock, seconds
};
