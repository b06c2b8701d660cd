// PRecordingDevice.h - the recording back-end: a device that draws nothing.
//
// It keeps the whole state and a log of every call (CPDevice9::GetCallLog) and answers each
// call as the platform would, including the faults armed through CPD3DBackend, so renderer
// tests can check what was asked of the device and run its failure paths without a GPU.
#pragma once
#include "platform/d3d/PDevice9.h"

class CPRecordingDevice final : public CPDevice9 {
public:
    explicit CPRecordingDevice(const D3DPRESENT_PARAMETERS& pp) : CPDevice9(pp, true) {}

    int GetPresentCount() const { return m_presents; }

protected:
    ~CPRecordingDevice() override = default;
    void BackendPresent() override { ++m_presents; }

private:
    int m_presents = 0;
};
