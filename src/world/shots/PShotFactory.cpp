// PShotFactory.cpp - building a prototype from one weapons.dat line.
#include "world/shots/PShotFactory.h"

#include "base/PLog.h"
#include "world/shots/PShotParams.h"

#include <cassert>

void CPShotFactory::Register(const std::string& keyword, int paramCount, PShotMaker make)
{
    // Debug builds assert a count of at least 1 and a maker. Other builds still store at least 1,
    // so a count of 0 becomes 1.
    assert(paramCount >= 1 && make);
    m_kinds.Set(keyword, SPShotKind{std::move(make), paramCount < 1 ? 1 : paramCount});
}

CPPtr<CPShot> CPShotFactory::CreatePrototype(const std::string& name, const std::string& keyword,
                                             const std::string& parameterString,
                                             EPShotBuild* result) const
{
    EPShotBuild ignored;
    // A null result pointer sends the outcome into a local, so every path below can set it
    // unconditionally.
    EPShotBuild& outcome = result ? *result : ignored;
    const SPShotKind* kind = Find(keyword);
    if (!kind) {
        outcome = EPShotBuild::UnknownKeyword;
        return CPPtr<CPShot>();
    }
    const std::vector<std::string> params = CPShotParams::Split(parameterString);
    // The line must reach the full count, sound parameter included. Extra parameters are accepted
    // and passed on to Init.
    if (static_cast<int>(params.size()) < kind->paramCount) {
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Weapons, "WEAPONS: [%s] \"%s\" needs %d parameters, the line has %d; skipped\n",
                        name.c_str(), keyword.c_str(), kind->paramCount, static_cast<int>(params.size()));
        outcome = EPShotBuild::ShortLine;
        return CPPtr<CPShot>();
    }
    CPPtr<CPShot> shot = kind->make(name);
    if (!shot) {
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Weapons, "WEAPONS: [%s] \"%s\" made nothing\n", name.c_str(), keyword.c_str());
        outcome = EPShotBuild::MakerFailed;
        // shot is empty here, so returning it gives the same empty result as the other failures.
        return shot;
    }
    // If Init refuses, the half-built object is dropped and the caller gets an empty pointer.
    if (!shot->Init(params)) {                   // the kind refused its data (logged there)
        outcome = EPShotBuild::MakerFailed;
        return CPPtr<CPShot>();
    }
    outcome = EPShotBuild::Built;
    return shot;
}
