// PMemoryCharge.h - memory the engine holds on someone's behalf, counted against that payer's
// caps for as long as the charge lives: a command a script sent while it waits in another
// script's queue; a file a script's step read, or a texture, buffer, sound or scene node it
// made. The charge keeps its payer alive, so it may outlive whoever paid, and gives the bytes
// back when it goes, whoever holds it then.
//
// The builder is the payer of what this thread makes now: a script's step names its budget for
// the step (CPMemoryBuilder), so whatever a loading call of the step builds counts in that
// script's memory. Outside a step nobody is the builder and building is charged to nobody.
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
    // new does, so the load that asked ends through its out-of-memory path before it allocates.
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
