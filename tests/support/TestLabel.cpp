#include "support/TestLabel.h"

namespace {

unsigned g_activities = 0;                       // noted since the last test ended

} // namespace

void NoteTestActivity(EPTestActivity what)
{
    g_activities |= what;
}

void CPTestLabelCheck::OnTestEnd(const ::testing::TestInfo& test)
{
    const unsigned did = g_activities;
    g_activities = 0;
    if (m_label != "unit" || did == 0)
        return;
    std::string what;
    if (did & kActivityLevel)
        what += " started a level (label it \"program\");";
    if (did & kActivityProgram)
        what += " ran the program (label it \"program\");";
    if (did & kActivityGL)
        what += " made an OpenGL context (label it \"gl\");";
    ADD_FAILURE() << test.test_suite_name() << "." << test.name() << " is labelled \"unit\" but" << what
                  << " its pattern belongs in KORSAVIA_GL_TESTS or KORSAVIA_PROGRAM_TESTS (tests/CMakeLists.txt)";
}
