// PShotKinds.cpp - every shot kind the engine has, by its weapons.dat keyword. A new kind adds
// one line here with its full parameter count (the sound parameter included).
#include "world/PShotFactory.h"
#include "world/PSimpleShot.h"

void RegisterShotKinds(CPShotFactory& factory)
{
    factory.Register("simple", CPSimple::kParamCount, MakeShot<CPSimple>);
}
