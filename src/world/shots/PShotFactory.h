// PShotFactory.h - the registry of shot kinds: weapons.dat keyword -> constructor and the
// kind's full parameter count.
//
// Every kind adds one registration (PShotKinds.cpp lists the built-in ones; a test may register
// a kind of its own on the weapons system's factory). CreatePrototype builds the prototype of
// one weapons.dat line: it splits the parameter string at ";", refuses a list shorter than the
// kind's count, constructs the object with the line's name and hands it the list (Init).
// Keywords are compared byte-exact.
#pragma once
#include "core/PHashMap.h"
#include "core/PPtr.h"
#include "world/shots/PShot.h"

#include <functional>
#include <string>

// Makes a new, uninitialised shot of one kind with the prototype name.
using PShotMaker = std::function<CPPtr<CPShot>(const std::string& prototypeName)>;

// A maker for a kind whose constructor takes the prototype name only.
template <class T> CPPtr<CPShot> MakeShot(const std::string& prototypeName)
{
    return CPPtr<CPShot>(new T(prototypeName));
}

struct SPShotKind {
    PShotMaker make;
    int        paramCount = 1;                   // the full list, the sound parameter included
};

// What CreatePrototype made of a line.
enum class EPShotBuild {
    Built,             // the prototype
    UnknownKeyword,    // no kind registered under the keyword; nothing made, nothing logged
    ShortLine,         // fewer parameters than the kind reads; nothing made, logged
    MakerFailed,       // the maker gave nothing, or Init refused the data; logged
};

class CPShotFactory {
public:
    CPShotFactory() = default;
    CPShotFactory(const CPShotFactory&) = delete;
    CPShotFactory& operator=(const CPShotFactory&) = delete;

    // Files the kind under keyword, replacing an earlier registration. paramCount is at least 1
    // (the sound parameter).
    void Register(const std::string& keyword, int paramCount, PShotMaker make);
    // Removes the keyword; false when it was not registered.
    bool Unregister(const std::string& keyword) { return m_kinds.Erase(keyword); }
    // The kind under keyword; null when none.
    const SPShotKind* Find(const std::string& keyword) const { return m_kinds.Find(keyword); }
    size_t GetKindCount() const { return m_kinds.size(); }

    // The prototype of one line (name, keyword, parameter string), Init already run (false from
    // Init refuses the line); empty unless
    // *result (when given) says Built.
    CPPtr<CPShot> CreatePrototype(const std::string& name, const std::string& keyword,
                                  const std::string& parameterString, EPShotBuild* result = nullptr) const;

private:
    CPHashMap<SPShotKind> m_kinds{100};
};

// Registers every kind the engine has so far (PShotKinds.cpp).
void RegisterShotKinds(CPShotFactory& factory);
