// PCurrentCamera.h - the game's current camera, which camera-facing drawables (sprites, and
// later particles) turn towards.
//
// The owner of the view (the chase camera of a level, a script's scene camera) publishes its
// perspective camera here. The slot holds a reference, so a published camera never dangles;
// publishing another (or null) lets go of the previous one.
#pragma once
#include "Render/cameras/PPerspectiveCamera.h"
#include "core/PPtr.h"

// The published camera; empty until one is published.
CPPtr<CPPerspectiveCamera> GetCurrentCamera();
// Publishes camera (null empties the slot).
void SetCurrentCamera(CPPtr<CPPerspectiveCamera> camera);
