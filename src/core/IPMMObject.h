// IPMMObject.h - base of every memory-managed engine object.
//
// An object carries a reference count and sits in exactly one of two process-wide lists: the
// live objects, or the released objects waiting for the sweep. Release never destroys: an object
// whose count falls to zero or below moves to the released list, and the kernel destroys that
// whole list once per pass of the main loop (DeleteReleasedObjects). Any AddRef before the sweep
// revives it. Objects released by destructors during the sweep are destroyed in the same sweep.
//
// Every object also gets a handle when it is made: a 64-bit serial that no other object ever
// gets again. Scripts and texts name objects by handle, never by address, so a handle kept after
// its object was destroyed finds nothing, even when a new object takes the same memory.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

class IPMMObject {
public:
    IPMMObject();                                // appended to the live list, count 0
    virtual ~IPMMObject();                       // leaves whichever list still holds it

    IPMMObject(const IPMMObject&) = delete;
    IPMMObject& operator=(const IPMMObject&) = delete;

    virtual void AddRef();                       // count + 1; revives a released object
    virtual void Release();                      // count - 1; at 0 or less queued for the sweep
    virtual int GetSize() const = 0;             // size in bytes of the object's class
    virtual std::string GetClassName() const = 0;

    uint64_t GetHandle() const { return m_handle; }   // never 0
    int  GetRefCount() const { return m_refCount; }
    bool IsReleased() const { return m_released; }
    bool WasEverReleased() const { return m_onceReleased; }

    // The sweep: destroys every released object, including those released while it runs.
    static void DeleteReleasedObjects();
    // The census of released and live objects per class, to the log.
    static void DumpObjects();
    // Number of objects in the live list and in the released list.
    static size_t CountLiveObjects();
    static size_t CountReleasedObjects();
    // Calls fn for every live object, in list order (the registry of live objects).
    template <class Fn> static void ForEachLive(Fn fn);
    // The object with that handle while it exists (live, or released and not yet swept); null
    // for 0, for a handle never given out and for the handle of a destroyed object.
    static IPMMObject* FromHandle(uint64_t handle);

private:
    struct SPList;                               // sentinel of one intrusive list
    static SPList& LiveList();
    static SPList& ReleasedList();
    struct SPRegistry;                           // every existing object by handle
    static SPRegistry& Registry();
    void LinkAtEnd(SPList& list);
    void Unlink();
    static IPMMObject* FirstOf(SPList& list);
    IPMMObject* NextLive() const;

    IPMMObject* m_prev = nullptr;                // position in the list that holds the object
    IPMMObject* m_next = nullptr;
    SPList*     m_list = nullptr;                // that list; null once unlinked
    bool        m_released = false;              // true while in the released list
    int         m_refCount = 0;
    bool        m_onceReleased = false;          // set on the first release, never cleared
    uint64_t    m_handle;
};

template <class Fn> void IPMMObject::ForEachLive(Fn fn)
{
    for (IPMMObject* obj = FirstOf(LiveList()); obj; obj = obj->NextLive())
        fn(obj);
}
