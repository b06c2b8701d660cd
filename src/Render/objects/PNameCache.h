// PNameCache.h - a resource cache by file name that does not own its objects.
//
// Names are compared byte for byte (the engine's hash map, 100 buckets asked for). The cache
// holds plain pointers: the owners of the objects hold counted pointers, and an object leaves
// the cache in its own destructor by identity, never by name, since a fallback object is
// stored under the name that was asked for and a failed object with that name may die later.
#pragma once
#include "core/PHashMap.h"
#include "core/PPtr.h"

#include <string>

template <class T>
class CPNameCache {
public:
    CPNameCache() : m_entries(100) {}

    T*   Find(const std::string& name) const    // null when absent
    {
        T* const* found = m_entries.Find(name);
        return found ? *found : nullptr;
    }
    void Set(const std::string& name, T* object) { m_entries.Set(name, object); }

    // The object cached under name; else a new T that loads name, or, when that load fails, a
    // new T that loads fallback (named so), stored under name either way. Never empty: a
    // fallback that fails too is kept as it is. T has a default constructor and
    // bool Load(const std::string&).
    CPPtr<T> FindOrLoad(const std::string& name, const char* fallback)
    {
        if (T* cached = Find(name))
            return CPPtr<T>(cached);
        CPPtr<T> object(new T);
        if (!object->Load(name)) {
            object = new T;
            object->Load(fallback);
        }
        Set(name, object.Get());
        return object;
    }

    // Erases the entry that holds object, whatever its name; nothing when none does.
    void Remove(const T* object)
    {
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            if (it->second == object) {
                m_entries.Erase(it);
                return;
            }
        }
    }

    size_t GetCount() const { return m_entries.size(); }

private:
    CPHashMap<T*> m_entries;
};
