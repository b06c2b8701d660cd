/*
 * Runs GameMain in this process on the fake platform's off-screen window and feeds the probe's
 * wishes to the injected keyboard. Each pump of the window advances the fake clock by kFrameDelta,
 * the same step the game takes, and then reads the probe's globals probeMark and probeKeys. A new
 * mark goes to the caller's hook. The key set is turned into presses and releases against m_held.
 * The constructor sets the frame delta before the window exists, and the destructor undoes every
 * setting so the next run starts clean.
 */
#include "KeyboardRun.h"
#include "ProbeGlobal.h"

#include "Input/PKeyNames.h"
#include "app/PApplication.h"
#include "core/IPMMObject.h"
#include "core/PKernel.h"
#include "core/PGlobalTimer.h"
#include "platform/d3d/PD3DBackend.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

namespace {

constexpr double kFrameDelta = 0.05;             // seconds of game time a frame

} // namespace

CPKeyboardRun::CPKeyboardRun()
{
    // std::to_string gives "0.050000" here, which the program reads as its fixed delta.
    setenv("KORSAVIA_FRAME_DELTA", std::to_string(kFrameDelta).c_str(), 1);
    m_window = m_platform.PrepareWindow(true);
}

CPKeyboardRun::~CPKeyboardRun()
{
    unsetenv("KORSAVIA_FRAME_DELTA");
    CPGlobalTimer::SetFixedDelta(0.0);
    DestroyAppWindow();
    IPMMObject::DeleteReleasedObjects();
    CPD3DBackend::Reset();
    g_appActive = true;
    g_appExiting = false;
}

std::string CPKeyboardRun::Run(int maxPasses, const MarkHook& onMark, int& exitCode, int& passes)
{
    CPScriptedWindow* window = m_window;
    window->OnPump([this, onMark](int) {
        // The wall clock moves by exactly one frame of game time, so timers measured on it agree
        // with the game's.
        m_platform.Clock().AdvanceSeconds(kFrameDelta);
        FollowTheProbe(onMark);
    });
    // A Close at pass maxPasses bounds the run if the probe never ends it.
    window->At(maxPasses, {EPWindowMessage::Close, 0});
    // Both flags are reset, since an earlier run in this process may have left them changed.
    g_appActive = true;
    g_appExiting = false;
    ::testing::internal::CaptureStdout();        // the probe prints what it saw
    exitCode = GameMain();
    passes = window->PumpCount();
    return ::testing::internal::GetCapturedStdout();
}

void CPKeyboardRun::FollowTheProbe(const MarkHook& onMark)
{
    const std::string mark = ProbeGlobal("probeMark");
    // Each mark starts with an increasing count, so two marks with the same name still differ. The
    // count is read and dropped.
    if (mark != m_lastMark && !mark.empty() && onMark) {
        std::istringstream words(mark);
        std::string number, name, screen;
        words >> number >> name >> screen;
        onMark(name, screen);
    }
    m_lastMark = mark;
    std::set<int> wanted;
    std::istringstream names(ProbeGlobal("probeKeys"));
    for (std::string name; names >> name;) {
        const int code = FindKeyCode(name);
        // An unknown name fails the test but is still added to the set.
        EXPECT_GT(code, 0) << "the probe holds a key named \"" << name << "\"";
        wanted.insert(code);
    }
    // Keys no longer wanted are let go before the wanted ones are pressed. m_held then becomes the
    // new set.
    for (int code : m_held)
        if (!wanted.count(code))
            m_keyboard.SetKey(code, false);
    for (int code : wanted)
        m_keyboard.SetKey(code, true);
    m_held = wanted;
}
