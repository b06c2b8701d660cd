// PPartAnimation.h - a task that walks the keyframe track of one part of an object and tells
// the part's node when the track ends.
//
// (The shape the scene node needs, through IPPartAnimation; the track itself comes with the
// renderer's animations.)
#pragma once
#include "scene/IPPartAnimation.h"

class CPPartAnimation : public IPPartAnimation {};
