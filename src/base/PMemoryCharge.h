// PMemoryCharge.h - memory the engine holds on someone's behalf, counted against that payer's
// caps for as long as the charge lives: a command a script sent while it waits in another
// script's queue; a file a script's step read, or a texture, buffer, sound or scene node it
// made. The charge keeps its payer alive, so it may outlive whoever paid, and gives the bytes
// back when it goes, whoever holds it then.
//
// The builder is the payer of what this thread makes now: a script's step names its budget for
// the step (CPMemoryBuilder), so whatever a loading call of the step builds counts in that
// script's memory. Outside a step nobody is the builder and building is charged to nobody.
//
// One way for memory that runs out. A charge the builder's caps refuse (FromBuilder) throws
// std::bad_alloc, as operator new does when the heap is spent, and takes the same path: the
// engine's rule is a return value (STYLE.md), but these charges are taken in constructors (a
// scene node, CPGameObject; a texture, vertex or index buffer, CPResource9; a sound buffer,
// CPSoundBuffer8) reached from deep inside the loaders by many callers, none of which could
// learn of a refused constructor otherwise, and every one of which must already survive
// operator new failing. So there is no second path of return values through the loaders: each
// loader a script's step reaches is written for the exception (its locals let go on the way, no
// half-made result kept), and the allocation sweeps (the *OutOfMemoryTest files, a failure at
// each allocation of a load in turn) hold it for the real and the capped case alike. A refused
// charge comes only in a script's step (outside one nobody pays); the exception is caught, and
// becomes a line and a fall-back, only at:
// - the loading calls' out-of-memory paths: CPLevel::InitLevel (no level), CPInterface::Create
//   (no screen), LoadGame (the game as it was), CPGameData::LoadMissionInfo (the mission before);
// - CPScriptBudget::RunCall, around every game function a script calls: "not enough memory" as
//   the calling script's Lua error (LoadRenderObject and the other calls with no path of their
//   own);
// - the physics world's calls (CPBulletLedger::Run), for the simulation's own memory, which no
//   charge counts: the world is damaged and its level ends (physics/PPhysics.h).
// Where a refusal is an answer rather than a failure, the charge is taken by return value
// (Take, TakeFromBuilder): a file too large for its reader's memory is a file not read
// (core/PFile.h), a command that does not fit is refused its sender (CPScriptManager::Deliver).
#pragma once
#include <cstddef>
#include <memory>

// Who pays: takes bytes against its caps, or refuses them.
class IPMemoryPayer {
public:
    // Takes bytes; false (nothing taken) when they pass a cap.
    virtual bool Reserve(size_t bytes) = 0;
    // Gives back bytes taken before.
    virtual void Release(size_t bytes) = 0;

protected:
    ~IPMemoryPayer() = default;
};

class CPMemoryCharge {
public:
    CPMemoryCharge() = default;                  // charges nobody
    ~CPMemoryCharge();                           // gives the bytes back
    CPMemoryCharge(CPMemoryCharge&& other) noexcept;
    CPMemoryCharge& operator=(CPMemoryCharge&& other) noexcept;
    CPMemoryCharge(const CPMemoryCharge&) = delete;
    CPMemoryCharge& operator=(const CPMemoryCharge&) = delete;

    // Takes bytes from payer (null: an empty charge, always granted); false, with this charge
    // left empty, when the payer's caps refuse them.
    bool Take(std::shared_ptr<IPMemoryPayer> payer, size_t bytes);

    // Takes bytes from this thread's builder (none: an empty charge, always granted); false, with
    // this charge left empty, when the builder's caps refuse them.
    bool TakeFromBuilder(size_t bytes);
    // A charge of bytes to this thread's builder. Refused, it throws std::bad_alloc, as operator
    // new does, so the load that asked ends through its out-of-memory path before it allocates
    // (One way for memory that runs out, above).
    static CPMemoryCharge FromBuilder(size_t bytes);

    size_t GetBytes() const { return m_bytes; }

private:
    void GiveBack();

    std::shared_ptr<IPMemoryPayer> m_payer;
    size_t                         m_bytes = 0;
};

// Names the builder of this thread for the scope (a script's step); the one before comes back
// at its end.
class CPMemoryBuilder {
public:
    explicit CPMemoryBuilder(std::shared_ptr<IPMemoryPayer> payer);
    ~CPMemoryBuilder();
    CPMemoryBuilder(const CPMemoryBuilder&) = delete;
    CPMemoryBuilder& operator=(const CPMemoryBuilder&) = delete;

private:
    std::shared_ptr<IPMemoryPayer> m_previous;
};
