/*
 * Tests the SDL window layer and the code-page conversion beside it. Utf8ToCp1251 maps UTF-8 text
 * to code page 1251 and drops what that page cannot hold. The window fixture makes an off-screen
 * window and empties its queue; each test then pushes SDL events and reads them back through one
 * Pump followed by HasMessage and GetMessage until the queue is empty. Window events become Close,
 * Size and Activate messages, typed text and control keys become Char messages, and SetAutoClose
 * turns a count of pumps into a Close.
 */
#include "platform/PCodePage.h"
#include "platform/PSdlWindow.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

TEST(CodePage, ConvertsAsciiAndCyrillicAndDropsTheRest)
{
    // Two-byte Cyrillic letters map to single bytes, as does the three-byte "№"; a character with
    // no place in the page and a cut-off sequence yield nothing.
    const struct { const char* utf8; const char* cp1251; } cases[] = {
        {"Az09 ;,", "Az09 ;,"},
        {"\xD0\x90\xD1\x8F", "\xC0\xFF"},                 // А я
        {"\xD0\x81\xD1\x91", "\xA8\xB8"},                 // Ё ё
        {"\xE2\x84\x96", "\xB9"},                         // №
        {"a\xE4\xB8\xAD" "b", "ab"},                      // a CJK character is dropped
        {"\xD0", ""},                                     // a truncated sequence
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf8ToCp1251(c.utf8), c.cp1251) << c.utf8;
}

class SdlWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = CPSdlWindow::Create(true, 320, 200, "test");
        if (!window)
            GTEST_SKIP() << "no off-screen SDL window on this machine";
        window->Pump();                          // drop what creation queued
        while (window->HasMessage())
            window->GetMessage();
    }
    // One Pump, then everything it queued, so a test sees all the messages one pass produced.
    std::vector<SPWindowEvent> PumpMessages()
    {
        window->Pump();
        std::vector<SPWindowEvent> messages;
        while (window->HasMessage())
            messages.push_back(window->GetMessage());
        return messages;
    }
    void PushWindowEvent(Uint8 kind)
    {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = kind;
        // The event carries this window's ID, taken from its native handle, just as the events SDL
        // itself raises would.
        event.window.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(window->GetNativeHandle()));
        SDL_PushEvent(&event);
    }
    std::unique_ptr<CPSdlWindow> window;
};

TEST_F(SdlWindowTest, WindowEventsBecomeWindowMessages)
{
    // Each SDL window event must yield exactly one message with the given parameter.
    const struct { Uint8 sdl; EPWindowMessage message; int param; } cases[] = {
        {SDL_WINDOWEVENT_CLOSE, EPWindowMessage::Close, 0},
        {SDL_WINDOWEVENT_MINIMIZED, EPWindowMessage::Size, kSizeMinimized},
        {SDL_WINDOWEVENT_RESTORED, EPWindowMessage::Size, kSizeRestored},
        {SDL_WINDOWEVENT_FOCUS_LOST, EPWindowMessage::Activate, kActivateInactive},
        {SDL_WINDOWEVENT_FOCUS_GAINED, EPWindowMessage::Activate, kActivateActive},
    };
    for (const auto& c : cases) {
        PushWindowEvent(c.sdl);
        const std::vector<SPWindowEvent> messages = PumpMessages();
        ASSERT_EQ(messages.size(), 1u) << int(c.sdl);
        EXPECT_EQ(messages[0].message, c.message) << int(c.sdl);
        EXPECT_EQ(messages[0].param, c.param) << int(c.sdl);
    }
}

TEST_F(SdlWindowTest, TypedTextAndControlKeysBecomeCharacters)
{
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    // "A" is 65 and "я" is 0xFF in code page 1251; the backspace key press becomes the character
    // 8.
    std::strcpy(text.text.text, "A\xD1\x8F");    // A я
    SDL_PushEvent(&text);
    SDL_Event backspace{};
    backspace.type = SDL_KEYDOWN;
    backspace.key.keysym.sym = SDLK_BACKSPACE;
    SDL_PushEvent(&backspace);

    std::vector<int> chars;
    int observed = 0;
    // The observer counts the raw events handed to the input layer; it captures locals by
    // reference, so it is cleared right after the pump.
    CPSdlWindow::SetInputObserver([&](const SDL_Event&) { ++observed; });
    for (const SPWindowEvent& message : PumpMessages())
        if (message.message == EPWindowMessage::Char)
            chars.push_back(message.param);
    CPSdlWindow::SetInputObserver(nullptr);
    EXPECT_EQ(chars, (std::vector<int>{65, 0xFF, 8}));
    EXPECT_EQ(observed, 1);                      // the key press also reached the input layer
}

TEST_F(SdlWindowTest, AutoCloseCountsPumps)
{
    // With a count of 2 the first pump yields nothing and the second yields a Close.
    window->SetAutoClose(2);
    EXPECT_TRUE(PumpMessages().empty());
    const std::vector<SPWindowEvent> messages = PumpMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].message, EPWindowMessage::Close);
}

} // namespace
