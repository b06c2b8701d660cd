#include "support/RecordingDevice.h"

#include "Render/IPDeviceResource.h"

CPRecordingDevice* InstallRecordingDevice(unsigned width, unsigned height)
{
    D3DPRESENT_PARAMETERS pp = {};
    pp.BackBufferWidth = width;
    pp.BackBufferHeight = height;
    pp.Windowed = TRUE;
    auto* device = new CPRecordingDevice(pp);
    IPDeviceResource::SetDevice(device);
    return device;
}

void UninstallRecordingDevice(CPRecordingDevice* device)
{
    IPDeviceResource::SetDevice(nullptr);
    if (device)
        device->Release();
}
