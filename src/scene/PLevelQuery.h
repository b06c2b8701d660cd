// PLevelQuery.h - the record of one segment test against the level and its objects.
//
// The caller fills the inputs (ignored object, length, start, direction) and hands the record
// by reference; the tests fill the outputs. Whatever was hit is held by counted pointers until
// the record goes; the hit owner is released first.
#pragma once
#include "core/PPtr.h"
#include "platform/math/PD3DXPlane.h"
#include "platform/steer/Vec3.h"
#include "scene/PGameObject.h"

struct SPLevelQuery {
    CPPtr<CPGameObject> ignored;     // in: skipped with its subtree (by identity); may be empty
    CPPtr<CPGameObject> hitObject;   // out: the node whose collision box was hit nearest
    CPPtr<CPGameObject> hitOwner;    // out: that node's root owner (CPGameObject::GetRootOwner)
    Vec3                endPoint;    // out: start + direction * length after the test
    float               length = 0;  // in: segment length; out: distance to the nearest hit
    D3DXPLANE           hitPlane;    // out: the plane of the face hit (outward normal, any length)
    Vec3                start;       // in
    Vec3                direction;   // in: unit vector
};
