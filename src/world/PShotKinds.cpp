// PShotKinds.cpp - every shot kind the engine has, by its weapons.dat keyword. A new kind adds
// one line here with its full parameter count (the sound parameter included).
#include "world/PRocket.h"
#include "world/PSRocket.h"
#include "world/PShotFactory.h"
#include "world/PSimpleShot.h"
#include "world/PTrasser.h"

void RegisterShotKinds(CPShotFactory& factory)
{
    factory.Register("simple", CPSimple::kParamCount, MakeShot<CPSimple>);
    factory.Register("trasser", CPTrasser::kParamCount, MakeShot<CPTrasser>);
    factory.Register("rocket", CPRocket::kParamCount, MakeShot<CPRocket>);
    factory.Register("s_rocket", CPSRocket::kParamCount, MakeShot<CPSRocket>);
}
