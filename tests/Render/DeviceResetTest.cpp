// Device resources and the device reset: the registry's order, the reset sequence, a failed
// reset and the recovery after it.
#include "RenderTestSupport.h"

#include "Render/IPDeviceResource.h"

#include <memory>

namespace {

// A resource that writes its notifications into a shared journal.
class CPProbeResource : public IPDeviceResource {
public:
    // The journal is shared and not owned, so it must outlive the probe.
    CPProbeResource(std::string name, std::vector<std::string>* journal) : m_name(std::move(name)), m_journal(journal) {}
    void OnLostDevice() override { m_journal->push_back(m_name + " lost"); }
    void OnResetDevice() override { m_journal->push_back(m_name + " reset"); }

private:
    std::string               m_name;
    std::vector<std::string>* m_journal;
};

class DeviceResetTest : public CPRenderTest {
protected:
    // Shared by every probe in a test, so lost and reset lines from all of them interleave in call
    // order.
    std::vector<std::string> journal;
};

TEST_F(DeviceResetTest, ResourcesHearLossThenResetInTheOrderTheyWereMade)
{
    CPProbeResource a("A", &journal);
    auto gone = std::make_unique<CPProbeResource>("gone", &journal);
    CPProbeResource b("B", &journal);
    // A resource destroyed before the reset must receive no notifications at all.
    gone.reset();
    ASSERT_TRUE(StartRender());
    // The screen layer's camera is kept, to show the reset replaces it.
    CPBaseCamera* screenCamera = render->GetQueue().FindLayer(195)->GetCamera();

    render->ResetDevice();

    // Every resource hears of the loss before any hears of the reset, each time in creation order.
    EXPECT_EQ(journal, (std::vector<std::string>{"A lost", "B lost", "A reset", "B reset"}));
    EXPECT_NE(render->GetQueue().FindLayer(195)->GetCamera(), screenCamera);   // a new screen camera
    EXPECT_EQ(render->GetQueue().FindLayer(195)->GetCount(), 2);
    // After the reset, the renderer sets its fixed device states again.
    EXPECT_EQ(Recorder()->GetState().fvf, 0x2D2u);                   // the states are set again
    EXPECT_EQ(Recorder()->GetState().renderStates[D3DRS_AMBIENT], 0xFF787878u);
    ClearCalls();
    render->Execute();
    EXPECT_EQ(CountCalls("Present()"), 1);
}

TEST_F(DeviceResetTest, WithoutADeviceOnlyTheLossIsTold)
{
    CPProbeResource a("A", &journal);
    // With no renderer started there is no device to reset, so resources are told only of the
    // loss.
    render->ResetDevice();
    EXPECT_EQ(journal, std::vector<std::string>{"A lost"});
}

TEST_F(DeviceResetTest, AFailedResetKeepsEverythingLostUntilTheNextOneSucceeds)
{
    CPProbeResource a("A", &journal);
    ASSERT_TRUE(StartRender());
    // A light is added to show that a failed reset clears the lights.
    render->AddLight(PointLight());
    CPD3DBackend::Fail(EPD3DFault::Reset);

    render->ResetDevice();
    EXPECT_EQ(journal, std::vector<std::string>{"A lost"});
    EXPECT_EQ(render->GetLightCount(), 0);
    // A failed reset must not be reported as a DirectX error.
    EXPECT_TRUE(log.Lines().empty() || !log.Contains("DXError"));
    ClearCalls();
    render->Execute();
    // Until a reset succeeds, Execute does not even begin a scene.
    EXPECT_EQ(CountCalls("BeginScene()"), 0);    // the device waits for a reset
    EXPECT_EQ(CountCalls("Present()"), 0);

    render->ResetDevice();
    // The second reset tells of the loss again before telling of the reset, so the journal holds
    // two lost lines.
    EXPECT_EQ(journal, (std::vector<std::string>{"A lost", "A lost", "A reset"}));
    ClearCalls();
    render->Execute();
    EXPECT_EQ(CountCalls("Present()"), 1);
}

} // namespace
