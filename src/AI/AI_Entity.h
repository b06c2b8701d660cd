// AI_Entity.h - the enemy that controls a scene node.
//
// (The shape the scene node calls, through IPAIEntity; the state machine, steering and attacks
// come with the AI.)
#pragma once
#include "scene/IPAIEntity.h"

class AI_Entity : public IPAIEntity {};
