/*
 * Tests the kernel's task loop using probe tasks that append "name:event" entries to a shared
 * journal. A pass runs the active tasks in ascending priority, with equal priorities in the order
 * they were added. A task added or resumed during a pass runs in that pass only if it lands behind
 * the task currently running. A stop request removes a task when the walk reaches it, and the
 * sweep of that pass destroys it. Further cases cover suspend and resume, inactive passes,
 * quitting after KillAll, one window message per pass, and the order in which the destructor
 * releases tasks.
 */
#include "core/PGlobalTimer.h"
#include "core/PKernel.h"
#include "support/FakePlatform.h"
#include "support/ProbeTask.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Journal = CPProbeTask::Journal;

class KernelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The kernel is given the scripted window before any pass, since passes read their
        // messages from it.
        kernel = new CPKernel;
        kernel->SetWindow(&window);
        // Passes run tasks only while the app is active, so every test starts active and tear-down
        // restores it.
        g_appActive = true;
    }
    void TearDown() override
    {
        // The kernel is deleted before the sweep so that the tasks it released are destroyed along
        // with everything else.
        delete kernel;
        IPMMObject::DeleteReleasedObjects();
        g_appActive = true;
    }
    CPPtr<CPProbeTask> Add(const std::string& name, int priority)
    {
        CPPtr<CPProbeTask> task(new CPProbeTask(name, &journal, priority));
        // The test keeps its own reference as well, so tasks outlive the kernel's hold unless a
        // test drops it.
        EXPECT_TRUE(kernel->AddTask(task));
        return task;
    }
    // The "run" entries of one pass.
    Journal RunOnePass()
    {
        // Clearing first limits the result to this pass.
        journal.clear();
        EXPECT_TRUE(kernel->RunPass());
        Journal runs;
        // Only entries ending in ":run" are kept, with the suffix stripped; for example, "b1:run"
        // becomes "b1".
        for (const std::string& entry : journal)
            if (entry.size() > 4 && entry.compare(entry.size() - 4, 4, ":run") == 0)
                runs.push_back(entry.substr(0, entry.size() - 4));
        return runs;
    }

    CPScriptedWindow window{false};
    CPKernel*        kernel = nullptr;
    Journal          journal;
};

TEST_F(KernelTest, EqualPrioritiesRunInTheOrderAdded)
{
    Add("b1", 20);
    Add("late", 30);
    Add("early", 5);
    Add("b2", 20);
    Add("b3", 20);
    // Priorities 5, 20, 20, 20 and 30 give this order, with the three 20s in the order they were
    // added.
    EXPECT_EQ(RunOnePass(), (Journal{"early", "b1", "b2", "b3", "late"}));
}

TEST_F(KernelTest, TasksAddedDuringAPassRunBehindTheCursorOnly)
{
    CPPtr<CPProbeTask> adder = Add("adder", 50);
    CPPtr<CPProbeTask> behind(new CPProbeTask("behind", &journal, 60));
    CPPtr<CPProbeTask> before(new CPProbeTask("before", &journal, 10));
    // Running at 50, adder inserts 60 behind itself, which runs this pass, and 10 ahead of itself,
    // which waits for the next pass; the hook clears itself so the adding happens once.
    adder->onExecute = [&] {
        kernel->AddTask(behind);
        kernel->AddTask(before);
        adder->onExecute = nullptr;
    };
    EXPECT_EQ(RunOnePass(), (Journal{"adder", "behind"}));
    EXPECT_EQ(RunOnePass(), (Journal{"before", "adder", "behind"}));
}

TEST_F(KernelTest, StopFlagTakesEffectAtTheTasksNextTurn)
{
    CPPtr<CPProbeTask> first = Add("first", 1);
    CPPtr<CPProbeTask> second = Add("second", 2);
    CPPtr<CPProbeTask> third = Add("third", 3);
    // Third has not run yet, so it is removed when the walk reaches it; first has already run, so
    // it is removed on the next pass.
    second->onExecute = [&] { third->RequestStop(); first->RequestStop(); };
    EXPECT_EQ(RunOnePass(), (Journal{"first", "second"}));     // third removed this pass
    EXPECT_EQ(kernel->GetActiveTasks().size(), 2u);
    second->onExecute = nullptr;
    EXPECT_EQ(RunOnePass(), (Journal{"second"}));              // first removed next pass
    EXPECT_EQ(kernel->GetActiveTasks(), (std::vector<IPTask*>{second.Get()}));
}

TEST_F(KernelTest, RemovedTaskIsDestroyedByTheSweepOfThatPass)
{
    // The pointer Add returns is a temporary, so once this statement ends the kernel holds the
    // only reference.
    CPProbeTask* raw = Add("gone", 1).Get();     // only the kernel holds it now
    raw->RequestStop();
    RunOnePass();
    // A stopped task never logs a run, only its stop and then its destruction.
    EXPECT_EQ(journal, (Journal{"gone:stop", "gone:destroyed"}));
}

TEST_F(KernelTest, AddingARunningTaskFailsAndAReAddedTaskRunsOncePerFrame)
{
    CPPtr<CPProbeTask> task = Add("t", 1);
    // AddTask is refused both for a task that is already running and for a null pointer.
    EXPECT_FALSE(kernel->AddTask(task));         // running: Start refuses
    EXPECT_FALSE(kernel->AddTask(CPPtr<IPTask>()));
    task->Stop();                                // stopped but still listed
    // The task is still listed, yet re-adding it leaves one entry, so it runs once per pass.
    EXPECT_TRUE(kernel->AddTask(task));
    EXPECT_EQ(kernel->GetActiveTasks().size(), 1u);
    EXPECT_EQ(RunOnePass(), (Journal{"t"}));
}

TEST_F(KernelTest, RefusedStartIsNotInserted)
{
    CPPtr<CPProbeTask> task(new CPProbeTask("no", &journal, 1));
    task->RefuseStart();
    // When the task's Start fails, the kernel does not list the task.
    EXPECT_FALSE(kernel->AddTask(task));
    EXPECT_TRUE(kernel->GetActiveTasks().empty());
}

TEST_F(KernelTest, SuspendAndResumeKeepPriorityOrder)
{
    CPPtr<CPProbeTask> a = Add("a", 10);
    Add("b", 10);
    Add("c", 20);
    // Suspending a task it has not run yet takes it out of this pass; a second suspend has no
    // effect.
    kernel->SuspendTask(a);
    EXPECT_EQ(RunOnePass(), (Journal{"b", "c"}));
    kernel->SuspendTask(a);                      // not running: nothing
    EXPECT_EQ(kernel->GetSuspendedTasks().size(), 1u);
    kernel->ResumeTask(a);
    // A resumed task goes after tasks of equal priority and before those of greater priority.
    EXPECT_EQ(RunOnePass(), (Journal{"b", "a", "c"}));  // after equals, before greater
    journal.clear();
    kernel->ResumeTask(a);                       // not suspended: nothing
    EXPECT_TRUE(journal.empty());
}

TEST_F(KernelTest, TaskSuspendingItselfDoesNotDisturbTheWalk)
{
    CPPtr<CPProbeTask> first = Add("first", 1);
    CPPtr<CPProbeTask> self = Add("self", 2);
    Add("last", 3);
    // A task that suspends itself mid-walk does not cause the next task to be skipped, even when
    // it is first in the list.
    self->onExecute = [&] { kernel->SuspendTask(self); };
    EXPECT_EQ(RunOnePass(), (Journal{"first", "self", "last"}));
    first->onExecute = [&] { kernel->SuspendTask(first); };
    self->onExecute = nullptr;
    EXPECT_EQ(RunOnePass(), (Journal{"first", "last"}));
}

// A task that takes itself and the tasks before it out of the frame inside its own Execute:
// the walk goes on with the task behind it, whatever the order of removal.
TEST_F(KernelTest, TaskRemovingItselfAndTheTasksBeforeItDoesNotDisturbTheWalk)
{
    // The removed values index a, b, c and d; for example, {2, 1} removes c and b, which leaves a
    // and d for the next pass.
    const struct { const char* what; std::vector<int> removed; Journal second; } cases[] = {
        {"itself, then the one before", {2, 1}, {"a", "d"}},
        {"the one before, then itself", {1, 2}, {"a", "d"}},
        {"itself and every one before, the first last", {2, 1, 0}, {"d"}},
        {"the first, then itself", {0, 2}, {"b", "d"}},
    };
    for (const auto& c : cases) {
        // Each case rebuilds the kernel so it starts with four fresh tasks, and Add then uses the
        // new kernel.
        delete kernel;
        IPMMObject::DeleteReleasedObjects();
        kernel = new CPKernel;
        kernel->SetWindow(&window);
        std::vector<CPPtr<CPProbeTask>> tasks = {Add("a", 1), Add("b", 2), Add("c", 3), Add("d", 4)};
        tasks[2]->onExecute = [&] {
            for (int index : c.removed)
                kernel->SuspendTask(tasks[size_t(index)]);
        };
        EXPECT_EQ(RunOnePass(), (Journal{"a", "b", "c", "d"})) << c.what;
        EXPECT_EQ(RunOnePass(), c.second) << c.what;
        tasks[2]->onExecute = nullptr;
    }
}

TEST_F(KernelTest, InactivePassesRunNothingAndZeroTheDelta)
{
    Add("t", 1);
    g_appActive = false;
    g_frameDelta = 0.5f;
    // An inactive pass still returns true but runs nothing and zeroes the delta.
    EXPECT_TRUE(RunOnePass().empty());
    EXPECT_EQ(g_frameDelta, 0.0f);
}

TEST_F(KernelTest, KillAllAfterQuitEndsTheLoopAfterOneActivePass)
{
    Add("a", 1);
    Add("b", 2);
    window.PostQuitMessage();
    // With the quit message posted and every task killed, one pass sees the quit and empties the
    // list, and the following pass ends the loop.
    kernel->KillAll();
    EXPECT_TRUE(kernel->RunPass());
    EXPECT_TRUE(kernel->IsQuitSeen());
    EXPECT_TRUE(kernel->GetActiveTasks().empty());
    EXPECT_FALSE(kernel->RunPass());
}

TEST_F(KernelTest, ClosingWhileInactiveStillEndsTheLoop)
{
    Add("a", 1);
    g_appActive = false;
    window.PostQuitMessage();
    kernel->KillAll();
    int passes = 0;
    // The cap of 10 passes keeps the test from hanging if the loop never ends while inactive.
    while (kernel->RunPass() && passes < 10)
        ++passes;
    EXPECT_LT(passes, 10);
    EXPECT_EQ(journal.back(), "a:destroyed");
}

TEST_F(KernelTest, EmptyKernelEndsWhileActive)
{
    // With no tasks, the loop ends at once even while active, and Run returns 0.
    EXPECT_FALSE(kernel->RunPass());
    EXPECT_EQ(kernel->Run(), 0);
}

TEST_F(KernelTest, OneWindowMessagePerPass)
{
    int dispatched = 0;
    window.SetWindowProc([&](const SPWindowEvent&) { ++dispatched; });
    // Two messages are queued, but each pass dispatches only one of them.
    window.At(1, {EPWindowMessage::Char, 'a'});
    window.At(1, {EPWindowMessage::Char, 'b'});
    Add("t", 1);
    kernel->RunPass();
    EXPECT_EQ(dispatched, 1);
    kernel->RunPass();
    EXPECT_EQ(dispatched, 2);
}

TEST_F(KernelTest, DestructorReleasesSuspendedThenActiveTasks)
{
    CPPtr<CPProbeTask> s(new CPProbeTask("s", &journal, 1));
    kernel->AddTask(s);
    kernel->SuspendTask(s);
    // The test drops its reference, so the kernel's suspended list is the only holder.
    s.Reset();
    Add("a", 1);
    journal.clear();
    delete kernel;
    // A fresh kernel is created so tear-down has one to delete; the sweep that follows destroys s
    // before a, which shows suspended tasks are released first.
    kernel = new CPKernel;                       // for TearDown
    IPMMObject::DeleteReleasedObjects();
    EXPECT_EQ(journal, (Journal{"s:destroyed", "a:destroyed"}));
}

} // namespace
