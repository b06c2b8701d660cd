// PFrameOrder.h - the frame: every task's priority, in the order the kernel runs them.
//
// The kernel runs its active tasks once a pass in ascending priority; tasks of equal priority run
// in the order they were added (the music before the input, the physics before a video started
// later). A priority is read only when the task is added, so the creator sets it from this table
// first. Scene nodes take their priority from the activation (`CPGameObject::Activate`): the
// node's owner script, its current animation and its particle system join the kernel at it.
// The numbers live here and nowhere else; docs/architecture.md draws the same frame.
#pragma once

namespace frame_order {

constexpr int kTimer        = 10;     // CPGlobalTimer: measures the frame delta, first of all
constexpr int kMusic        = 12;     // CPMusic
constexpr int kInput        = 12;     // CNInput, added after the music: runs after it
constexpr int kMainScript   = 20;     // the script "main"
constexpr int kDebris       = 20;     // gibs and their trails, activated when thrown
constexpr int kLight        = 30;     // the level's sun-light updater
constexpr int kAI           = 100;    // AI_Task, added by the level's start
constexpr int kFlames       = 200;    // the flame a burning node carries
constexpr int kWokenObjects = 200;    // the level's objects woken near the car, the car itself
constexpr int kWeapons      = 390;    // CPWeaponsSystem: every live shot
constexpr int kPhysics      = 400;    // CPPhysics, added by the level's start
constexpr int kVideo        = 400;    // CPAVIPlayer, added when a script plays a video
constexpr int kInterfaces   = 450;    // an interface activated by a script, with its script
constexpr int kLevelUpdate  = 500;    // the level's per-frame step
constexpr int kDefault      = 5000;   // every task whose priority nobody sets
constexpr int kParticles    = 9000;   // CPParticlesManager
constexpr int kRender       = 10000;  // CPRender: draws what the frame handed over, last of all

}   // namespace frame_order
