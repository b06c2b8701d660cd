// PShotKinds.cpp - every shot kind the engine has, by its weapons.dat keyword. A new kind adds
// one line here with its full parameter count (the sound parameter included).
#include "world/PBlood.h"
#include "world/PBonus.h"
#include "world/PGib.h"
#include "world/PGib1.h"
#include "world/PMine.h"
#include "world/PRocket.h"
#include "world/PSExplosion.h"
#include "world/PSRocket.h"
#include "world/PShotFactory.h"
#include "world/PSimpleShot.h"
#include "world/PSparks.h"
#include "world/PSuper.h"
#include "world/PTrasser.h"

void RegisterShotKinds(CPShotFactory& factory)
{
    factory.Register("simple", CPSimple::kParamCount, MakeShot<CPSimple>);
    factory.Register("trasser", CPTrasser::kParamCount, MakeShot<CPTrasser>);
    factory.Register("rocket", CPRocket::kParamCount, MakeShot<CPRocket>);
    factory.Register("s_rocket", CPSRocket::kParamCount, MakeShot<CPSRocket>);
    factory.Register("s_explosion", CPSExplosion::kParamCount,
                     [](const std::string& name) { return CPPtr<CPShot>(new CPSExplosion(name, false)); });
    factory.Register("s_explosion1", CPSExplosion::kParamCount,
                     [](const std::string& name) { return CPPtr<CPShot>(new CPSExplosion(name, true)); });
    factory.Register("gib", CPGib::kParamCount, MakeShot<CPGib>);
    factory.Register("gib1", CPGib1::kParamCount, MakeShot<CPGib1>);
    factory.Register("sparks", CPSparks::kParamCount, MakeShot<CPSparks>);
    for (const char* keyword : {"blood", "oil", "alien"})
        factory.Register(keyword, CPBlood::kParamCount, MakeShot<CPBlood>);
    factory.Register("bonus", CPBonus::kParamCount, MakeShot<CPBonus>);
    factory.Register("mine", CPMine::kParamCount, MakeShot<CPMine>);
    factory.Register("super", CPSuper::kParamCount, MakeShot<CPSuper>);
}
