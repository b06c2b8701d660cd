// RecordingDevice.h - a recording device of a small windowed back buffer, installed as the
// device of every resource (IPDeviceResource); for tests that load or draw without a renderer.
#pragma once
#include "platform/d3d/PRecordingDevice.h"

// The new device, installed; the caller holds its one reference.
CPRecordingDevice* InstallRecordingDevice(unsigned width = 64, unsigned height = 64);
// Takes the device out of the registry and releases the caller's reference (nothing for null).
void UninstallRecordingDevice(CPRecordingDevice* device);
