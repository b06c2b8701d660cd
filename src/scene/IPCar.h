// IPCar.h - abstract base of the vehicle controller that a scene node can carry (the player's
// car); the node holds it through a counted pointer and releases it when it goes.
#pragma once
#include "core/IPMMObject.h"

class IPCar : public IPMMObject {};
