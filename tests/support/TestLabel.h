// TestLabel.h - keeps the ctest labels true to what each test does. The few points every such
// test passes through note what happened (the LabelHook*.cpp files, linked in place of the
// engine's and the C library's entry points with the linker's --wrap, tests/CMakeLists.txt):
//   a level started (CPLevel::Start)                                   -> label "program"
//   the program run (GameMain in this process, or the built program
//   as a child through popen or system)                                -> label "program"
//   an OpenGL context made (SDL_GL_CreateContext)                      -> label "gl" (or "program")
// ctest hands every test its label in KORSAVIA_TEST_LABEL; the shared main then adds a
// CPTestLabelCheck, which fails a test labelled "unit" that did any of them. A test run without
// the variable (the binary started by hand) is not checked.
#pragma once
#include <gtest/gtest.h>

#include <string>

enum EPTestActivity : unsigned {
    kActivityLevel = 1u << 0,                    // a level started
    kActivityProgram = 1u << 1,                  // the program run, here or as a child
    kActivityGL = 1u << 2,                       // an OpenGL context made
};

// Remembers that the running test did that (until the test ends).
void NoteTestActivity(EPTestActivity what);

class CPTestLabelCheck : public ::testing::EmptyTestEventListener {
public:
    explicit CPTestLabelCheck(std::string label) : m_label(std::move(label)) {}

    // Fails a "unit" test that noted anything since the previous test ended; forgets it all.
    void OnTestEnd(const ::testing::TestInfo& test) override;

private:
    std::string m_label;                         // the test's ctest label
};
