// PShotKinds.cpp - every shot kind the engine has, by its weapons.dat keyword. A new kind adds
// one line here with its full parameter count (the sound parameter included).
#include "world/debris/PBlood.h"
#include "world/player/PBonus.h"
#include "world/shots/PEmp.h"
#include "world/shots/PGExplosion.h"
#include "world/shots/PGauss.h"
#include "world/debris/PGib.h"
#include "world/debris/PGib1.h"
#include "world/player/PMine.h"
#include "world/shots/PPlazma.h"
#include "world/shots/PRocket.h"
#include "world/shots/PSExplosion.h"
#include "world/shots/PSPlazma.h"
#include "world/shots/PSRocket.h"
#include "world/shots/PShotFactory.h"
#include "world/shots/PSimpleShot.h"
#include "world/debris/PSparks.h"
#include "world/shots/PSuper.h"
#include "world/shots/PTrasser.h"

// Each registration pairs a keyword with its kind's full parameter count and maker. A later
// Register under the same keyword replaces the entry made here.
void RegisterShotKinds(CPShotFactory& factory)
{
    // MakeShot<T> serves every kind whose constructor takes the prototype name alone.
    factory.Register("simple", CPSimple::kParamCount, MakeShot<CPSimple>);
    factory.Register("trasser", CPTrasser::kParamCount, MakeShot<CPTrasser>);
    factory.Register("rocket", CPRocket::kParamCount, MakeShot<CPRocket>);
    factory.Register("s_rocket", CPSRocket::kParamCount, MakeShot<CPSRocket>);
    // Both explosion keywords build the same class and differ only in the constructor's second
    // argument. They therefore need lambdas, since MakeShot passes the name only.
    factory.Register("s_explosion", CPSExplosion::kParamCount,
                     [](const std::string& name) { return CPPtr<CPShot>(new CPSExplosion(name, false)); });
    factory.Register("s_explosion1", CPSExplosion::kParamCount,
                     [](const std::string& name) { return CPPtr<CPShot>(new CPSExplosion(name, true)); });
    factory.Register("gib", CPGib::kParamCount, MakeShot<CPGib>);
    factory.Register("gib1", CPGib1::kParamCount, MakeShot<CPGib1>);
    factory.Register("sparks", CPSparks::kParamCount, MakeShot<CPSparks>);
    // Three keywords share one class and one count. Instances are pooled by the line's prototype
    // name, so lines of these keywords still stay apart.
    for (const char* keyword : {"blood", "oil", "alien"})
        factory.Register(keyword, CPBlood::kParamCount, MakeShot<CPBlood>);
    factory.Register("bonus", CPBonus::kParamCount, MakeShot<CPBonus>);
    factory.Register("mine", CPMine::kParamCount, MakeShot<CPMine>);
    factory.Register("super", CPSuper::kParamCount, MakeShot<CPSuper>);
    factory.Register("g_explosion", CPGExplosion::kParamCount, MakeShot<CPGExplosion>);
    factory.Register("emp", CPEmp::kParamCount, MakeShot<CPEmp>);
    factory.Register("gauss", CPGauss::kParamCount, MakeShot<CPGauss>);
    factory.Register("plazma", CPPlazma::kParamCount, MakeShot<CPPlazma>);
    factory.Register("s_plazma", CPSPlazma::kParamCount, MakeShot<CPSPlazma>);
}
