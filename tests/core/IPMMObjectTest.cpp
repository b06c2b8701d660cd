#include "core/IPMMObject.h"
#include "core/PPtr.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Counts its own destruction; may hold another object, as real owners do.
class CPCounted : public IPMMObject {
public:
    explicit CPCounted(int* destroyed, IPMMObject* child = nullptr) : m_destroyed(destroyed), m_child(child) {}
    ~CPCounted() override { ++*m_destroyed; }
    int GetSize() const override { return sizeof(*this); }
    std::string GetClassName() const override { return m_name; }
    std::string m_name = "CPCounted";

private:
    int*              m_destroyed;
    CPPtr<IPMMObject> m_child;
};

class MMObjectTest : public ::testing::Test {
protected:
    void SetUp() override { IPMMObject::DeleteReleasedObjects(); }
    void TearDown() override { IPMMObject::DeleteReleasedObjects(); }
    int destroyed = 0;
};

TEST_F(MMObjectTest, SelfAssignedOnlyPointerSurvivesTheSweep)
{
    CPPtr<CPCounted> p(new CPCounted(&destroyed));
    p = p;                                       // passes through the released list
    EXPECT_FALSE(p->IsReleased());
    IPMMObject::DeleteReleasedObjects();
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(p->GetRefCount(), 1);
    EXPECT_TRUE(p->WasEverReleased());
}

TEST_F(MMObjectTest, DroppedObjectLivesUntilTheSweep)
{
    CPCounted* raw = new CPCounted(&destroyed);
    { CPPtr<CPCounted> p(raw); }
    EXPECT_TRUE(raw->IsReleased());
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(raw->GetClassName(), "CPCounted"); // still usable this pass
    IPMMObject::DeleteReleasedObjects();
    EXPECT_EQ(destroyed, 1);
}

TEST_F(MMObjectTest, RevivalBeforeTheSweepKeepsTheObject)
{
    CPCounted* raw = new CPCounted(&destroyed);
    CPPtr<CPCounted> first(raw);
    first.Reset();
    const size_t releasedBefore = IPMMObject::CountReleasedObjects();
    CPPtr<CPCounted> second(raw);                // revived
    EXPECT_EQ(IPMMObject::CountReleasedObjects(), releasedBefore - 1);
    IPMMObject::DeleteReleasedObjects();
    EXPECT_EQ(destroyed, 0);
}

TEST_F(MMObjectTest, TreeHeldByItsRootGoesInOneSweep)
{
    CPCounted* leaf = new CPCounted(&destroyed);
    CPCounted* middle = new CPCounted(&destroyed, leaf);
    CPPtr<CPCounted> root(new CPCounted(&destroyed, middle));
    root.Reset();
    IPMMObject::DeleteReleasedObjects();
    EXPECT_EQ(destroyed, 3);
    EXPECT_EQ(IPMMObject::CountReleasedObjects(), 0u);
}

TEST_F(MMObjectTest, OverReleaseQueuesOnceWithNegativeCount)
{
    CPCounted* raw = new CPCounted(&destroyed);
    const size_t before = IPMMObject::CountReleasedObjects();
    raw->Release();
    raw->Release();
    EXPECT_EQ(raw->GetRefCount(), -2);
    EXPECT_EQ(IPMMObject::CountReleasedObjects(), before + 1);
    IPMMObject::DeleteReleasedObjects();
    EXPECT_EQ(destroyed, 1);
}

TEST_F(MMObjectTest, ObjectDestroyedOutsideTheSweepLeavesNoEntry)
{
    const size_t live = IPMMObject::CountLiveObjects();
    {
        CPCounted onStack(&destroyed);
        EXPECT_EQ(IPMMObject::CountLiveObjects(), live + 1);
        EXPECT_EQ(IPMMObject::FromHandle(onStack.GetHandle()), &onStack);
    }
    EXPECT_EQ(IPMMObject::CountLiveObjects(), live);

    CPCounted* released = new CPCounted(&destroyed);
    const uint64_t handle = released->GetHandle();
    released->Release();
    delete released;                             // not by the sweep
    EXPECT_EQ(IPMMObject::FromHandle(handle), nullptr);
    IPMMObject::DeleteReleasedObjects();         // must not touch it again
    EXPECT_EQ(destroyed, 2);
}

// Many objects made and destroyed in turns, so that the registry grows and is rebuilt several
// times: every handle still finds its own object, and none of a destroyed one.
TEST_F(MMObjectTest, HandlesFindTheirObjectsThroughManyMakesAndSweeps)
{
    std::vector<CPPtr<CPCounted>> kept;
    std::vector<uint64_t> gone;
    for (int round = 0; round < 4; ++round) {
        for (int i = 0; i < 3000; ++i) {
            CPCounted* object = new CPCounted(&destroyed);
            if (i % 3 == 0) {
                kept.emplace_back(object);
            } else {
                gone.push_back(object->GetHandle());
                object->Release();
            }
        }
        IPMMObject::DeleteReleasedObjects();
    }
    for (const CPPtr<CPCounted>& object : kept)
        ASSERT_EQ(IPMMObject::FromHandle(object->GetHandle()), object.Get());
    for (uint64_t handle : gone)
        ASSERT_EQ(IPMMObject::FromHandle(handle), nullptr);
    EXPECT_EQ(destroyed, 8000);
    EXPECT_EQ(IPMMObject::FromHandle(0), nullptr);
}

TEST_F(MMObjectTest, DumpReportsDifferenceToThePreviousDump)
{
    CPCounted a(&destroyed), b(&destroyed);
    a.m_name = b.m_name = "CPDumpProbe";
    CPLogCapture log;
    IPMMObject::DumpObjects();
    EXPECT_TRUE(log.Contains("CPDumpProbe - 2\n"));
    log.Clear();
    CPCounted c(&destroyed);
    c.m_name = "CPDumpProbe";
    IPMMObject::DumpObjects();
    EXPECT_TRUE(log.Contains("CPDumpProbe - -1\n")); // stored minus current
    log.Clear();
    IPMMObject::DumpObjects();
    EXPECT_TRUE(log.Contains("CPDumpProbe - 0\n"));
}

TEST_F(MMObjectTest, DumpListsReleasedObjects)
{
    CPCounted* raw = new CPCounted(&destroyed);
    raw->m_name = "CPGone";
    raw->Release();
    CPLogCapture log;
    IPMMObject::DumpObjects();
    EXPECT_TRUE(log.Contains("Удаленный объект: ссылок - -1, класс - CPGone"));
}

} // namespace
