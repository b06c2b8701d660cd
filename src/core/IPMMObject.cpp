#include "core/IPMMObject.h"

#include "core/PHashMap.h"
#include "base/PLog.h"

#include <unordered_map>

// An intrusive doubly linked list: the objects themselves carry the links, so joining, leaving
// and revival cost constant time and the order rules (append at the end, walk from the front)
// hold without any allocation.
struct IPMMObject::SPList {
    IPMMObject* first = nullptr;
    IPMMObject* last = nullptr;
    size_t      count = 0;
};

struct IPMMObject::SPRegistry {
    std::unordered_map<uint64_t, IPMMObject*> objects;   // by handle
    uint64_t                                  lastHandle = 0;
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
    LinkAtEnd(LiveList());
    Registry().objects.emplace(m_handle, this);
}

IPMMObject::~IPMMObject()
{
    // The sweep unlinks before it deletes; anything destroyed another way must not leave a
    // dangling entry behind for the next sweep or dump.
    Unlink();
    Registry().objects.erase(m_handle);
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
    const auto& objects = Registry().objects;
    auto found = objects.find(handle);
    return found != objects.end() ? found->second : nullptr;
}

void IPMMObject::DumpObjects()
{
    static CPHashMap<int> dumpTable;             // per-class counts of the previous dump
    CPLog& log = GetLog();
    log.Printf(0, "\n\n\nStart dump memory managed objects --------------------------------\n");
    for (IPMMObject* obj = ReleasedList().first; obj; obj = obj->m_next)
        log.Printf(0, "Удаленный объект: ссылок - %d, класс - %s, размер - %d bytes",
                   obj->m_refCount, obj->GetClassName().c_str(), obj->GetSize());

    CPHashMap<int> counts(100);
    for (IPMMObject* obj = LiveList().first; obj; obj = obj->m_next)
        ++counts[obj->GetClassName()];

    for (auto& entry : counts) {
        int* stored = dumpTable.Find(entry.first);
        if (!stored) {
            dumpTable[entry.first] = entry.second;
            log.Printf(0, "%s - %d\n", entry.first.c_str(), entry.second);
        } else {
            log.Printf(0, "%s - %d\n", entry.first.c_str(), *stored - entry.second);
            *stored = entry.second;
        }
    }
    log.Printf(0, "\nEnd dump memory managed objects --------------------------------\n\n\n");
}
