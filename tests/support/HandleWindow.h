// HandleWindow.h - a window that is never shown: its native handle is only something that is
// not null (what the recording renderer needs of a window).
#pragma once
#include "platform/IPAppWindow.h"

class CPHandleWindow : public IPAppWindow {
public:
    void* GetNativeHandle() const override { return m_handle; }
    int GetWidth() const override { return 640; }
    int GetHeight() const override { return 480; }
    void SetHandle(void* handle) { m_handle = handle; }

protected:
    void PumpEvents() override {}

private:
    int   m_dummy = 0;
    void* m_handle = &m_dummy;
};
