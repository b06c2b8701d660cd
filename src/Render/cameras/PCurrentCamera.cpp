/*
 * Keeps the current camera in a function-local static, so the slot exists on first use whatever
 * the initialisation order.
 */
#include "Render/cameras/PCurrentCamera.h"

namespace {

CPPtr<CPPerspectiveCamera>& Slot()
{
    static CPPtr<CPPerspectiveCamera> camera;
    return camera;
}

} // namespace

CPPtr<CPPerspectiveCamera> GetCurrentCamera() { return Slot(); }

void SetCurrentCamera(CPPtr<CPPerspectiveCamera> camera) { Slot() = camera; }
