#include "core/IPMMObject.h"

#include "core/PHashMap.h"
#include "base/PLog.h"

#include <cassert>
#include <vector>

// An intrusive doubly linked list: the objects themselves carry the links, so joining, leaving
// and revival cost constant time and the order rules (append at the end, walk from the front)
// hold without any allocation.
struct IPMMObject::SPList {
    IPMMObject* first = nullptr;
    IPMMObject* last = nullptr;
    size_t      count = 0;
};

// Every existing object by handle: an open-addressed table (linear probing from the handle's
// scrambled bits, a power-of-two size) that allocates only when it grows. Handles are never
// reused, so an object that goes leaves its handle in its slot with no object: a look-up for
// that handle stops there, and a later insertion may take the slot. Nothing is allocated or
// freed per object, and leaving is a short probe and one store. Used slots stay at most half
// the table; when they would pass it the table is built anew from the existing objects alone.
struct IPMMObject::SPRegistry {
    struct SPSlot {
        uint64_t    handle = 0;                  // 0: never used
        IPMMObject* object = nullptr;            // null: free (never used, or its object gone)
    };
    std::vector<SPSlot> slots;
    size_t              used = 0;                // slots with a handle
    size_t              count = 0;               // slots with an object
    unsigned            shift = 64;              // 64 - log2(slots.size())
    uint64_t            lastHandle = 0;

    size_t Home(uint64_t handle) const
    {
        return size_t((handle * 0x9E3779B97F4A7C15ull) >> shift);
    }

    void Insert(IPMMObject* object)
    {
        if ((used + 1) * 2 > slots.size())
            Rebuild();
        const size_t mask = slots.size() - 1;
        size_t i = Home(object->m_handle);
        while (slots[i].object)
            i = (i + 1) & mask;
        used += slots[i].handle == 0;
        slots[i] = {object->m_handle, object};
        ++count;
    }

    void Remove(IPMMObject* object)
    {
        SPSlot* slot = SlotOf(object->m_handle);
        assert(slot && slot->object == object);
        if (slot && slot->object) {
            slot->object = nullptr;
            --count;
        }
    }

    IPMMObject* Find(uint64_t handle)
    {
        const SPSlot* slot = SlotOf(handle);
        return slot ? slot->object : nullptr;
    }

    // The slot that holds handle, or null.
    SPSlot* SlotOf(uint64_t handle)
    {
        if (handle == 0 || slots.empty())
            return nullptr;
        const size_t mask = slots.size() - 1;
        for (size_t i = Home(handle);; i = (i + 1) & mask) {
            if (slots[i].handle == handle)
                return &slots[i];
            if (slots[i].handle == 0)
                return nullptr;
        }
    }

    // A table of at least four slots per existing object (and one more), so that at least
    // as many insertions as there are objects come before the next rebuild.
    void Rebuild()
    {
        size_t size = 1024;
        unsigned bits = 10;
        while (size < (count + 1) * 4) {
            size *= 2;
            ++bits;
        }
        std::vector<SPSlot> old(size);
        old.swap(slots);
        shift = 64 - bits;
        used = count = 0;
        for (const SPSlot& slot : old)
            if (slot.object)
                Insert(slot.object);
    }
};

IPMMObject::SPRegistry& IPMMObject::Registry()
{
    static SPRegistry* registry = new SPRegistry; // never destroyed: static objects may outlive it
    return *registry;
}

IPMMObject::SPList& IPMMObject::LiveList()
{
    static SPList list;                          // exists before any static object registers
    return list;
}

IPMMObject::SPList& IPMMObject::ReleasedList()
{
    static SPList list;
    return list;
}

IPMMObject* IPMMObject::FirstOf(SPList& list) { return list.first; }
IPMMObject* IPMMObject::NextLive() const { return m_next; }

void IPMMObject::LinkAtEnd(SPList& list)
{
    m_list = &list;
    m_prev = list.last;
    m_next = nullptr;
    if (list.last)
        list.last->m_next = this;
    else
        list.first = this;
    list.last = this;
    ++list.count;
}

void IPMMObject::Unlink()
{
    if (!m_list)
        return;
    if (m_prev) m_prev->m_next = m_next; else m_list->first = m_next;
    if (m_next) m_next->m_prev = m_prev; else m_list->last = m_prev;
    --m_list->count;
    m_list = nullptr;
    m_prev = m_next = nullptr;
}

IPMMObject::IPMMObject() : m_handle(++Registry().lastHandle)
{
    // The registry first: its growth may run out of memory, and a constructor that throws runs
    // no destructor, so nothing may hold the object yet (a live list left pointing at its freed
    // memory would be written through by the next object made).
    Registry().Insert(this);
    LinkAtEnd(LiveList());
}

IPMMObject::~IPMMObject()
{
    // The sweep unlinks before it deletes; anything destroyed another way must not leave a
    // dangling entry behind for the next sweep or dump.
    Unlink();
    Registry().Remove(this);
}

void IPMMObject::AddRef()
{
    ++m_refCount;
    if (m_released) {
        m_released = false;
        Unlink();
        LinkAtEnd(LiveList());
    }
}

void IPMMObject::Release()
{
    --m_refCount;
    if (!m_released && m_refCount <= 0) {
        m_released = true;
        Unlink();
        LinkAtEnd(ReleasedList());
        m_onceReleased = true;
    }
}

void IPMMObject::DeleteReleasedObjects()
{
    SPList& list = ReleasedList();
    // Destructors append further objects at the end; taking from the front reaches them in
    // the same walk, and revived objects have already left the list.
    while (IPMMObject* obj = list.first) {
        obj->Unlink();
        delete obj;
    }
}

size_t IPMMObject::CountLiveObjects() { return LiveList().count; }
size_t IPMMObject::CountReleasedObjects() { return ReleasedList().count; }

IPMMObject* IPMMObject::FromHandle(uint64_t handle)
{
    return Registry().Find(handle);
}

void IPMMObject::DumpObjects()
{
    static CPHashMap<int> dumpTable;             // per-class counts of the previous dump
    CPLog& log = GetLog();
    log.Printf(EPLogLevel::Report, EPLogTag::Objects, "\n\n\nStart dump memory managed objects --------------------------------\n");
    for (IPMMObject* obj = ReleasedList().first; obj; obj = obj->m_next)
        log.Printf(EPLogLevel::Report, EPLogTag::Objects, "Удаленный объект: ссылок - %d, класс - %s, размер - %d bytes",
                   obj->m_refCount, obj->GetClassName().c_str(), obj->GetSize());

    CPHashMap<int> counts(100);
    for (IPMMObject* obj = LiveList().first; obj; obj = obj->m_next)
        ++counts[obj->GetClassName()];

    for (auto& entry : counts) {
        int* stored = dumpTable.Find(entry.first);
        if (!stored) {
            dumpTable[entry.first] = entry.second;
            log.Printf(EPLogLevel::Report, EPLogTag::Objects, "%s - %d\n", entry.first.c_str(), entry.second);
        } else {
            log.Printf(EPLogLevel::Report, EPLogTag::Objects, "%s - %d\n", entry.first.c_str(), *stored - entry.second);
            *stored = entry.second;
        }
    }
    log.Printf(EPLogLevel::Report, EPLogTag::Objects, "\nEnd dump memory managed objects --------------------------------\n\n\n");
}
