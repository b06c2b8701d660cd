// A screen's load while memory runs out (this program's operator new fails on demand).
#include "InterfaceTestSupport.h"

#include "interface/PFontManager.h"
#include "support/AllocationFault.h"
#include "support/RefusingPayer.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using InterfaceLoadTest = CPInterfaceScriptTest;

// Memory that runs out at any allocation of a screen's load, in a script's step (a builder pays),
// makes no screen, logged, and leaves nothing of it behind, the file's buffer among them (never
// a screen left empty as if its file were missing); once the load needs no more allocations
// than it is given, it builds the screen whole. Tried at every allocation of the largest
// shipped screen, with its fonts.
TEST_F(InterfaceLoadTest, RunningOutOfMemoryAnywhereInALoadMakesNoScreenAndLeavesNothing)
{
    InstallStagedFiles(game, {"Data/Interface/options1024.int", "Data/Fonts/fonts.dat", "Data/Fonts/label.fnt",
                              "Data/Fonts/small.fnt", "Data/Fonts/title.fnt"});
    CPFontManager fonts;
    fonts.Load();
    const CPMemoryBuilder step(std::make_shared<SPRefusingPayer>());
    const size_t liveBefore = CPInterface::GetLiveInterfaces().size();
    const size_t whole = CPInterface::Create("options", 0)->GetElements().size();
    IPMMObject::DeleteReleasedObjects();
    ASSERT_GT(whole, 10u);

    size_t n = 0;
    for (;; ++n) {
        log.Clear();
        CPAllocationFault::FailAfter(n);
        CPPtr<CPInterface> made = CPInterface::Create("options", 0);
        CPAllocationFault::Disarm();
        if (!CPAllocationFault::HasFailed()) {   // the load is through: every allocation was tried
            ASSERT_TRUE(made);
            EXPECT_EQ(made->GetElements().size(), whole);
            break;
        }
        EXPECT_FALSE(made) << n;
        EXPECT_TRUE(log.Contains("\"options\" ran out of memory while it was built; it is not made")) << n;
        made.Reset();
        IPMMObject::DeleteReleasedObjects();
        ASSERT_EQ(CPInterface::GetLiveInterfaces().size(), liveBefore) << "allocation " << n;
    }
    EXPECT_GT(n, 100u);
}

}   // namespace
