// IPMaterial.h - a material as a scene node holds it (its shadow and fire materials): only
// counted and handed back to the drawables. The renderer's CPMaterial is the one implementation.
#pragma once
#include "core/IPMMObject.h"

class IPMaterial : public IPMMObject {};
