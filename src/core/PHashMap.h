// PHashMap.h - the engine's name-keyed hash map.
//
// Keys are strings hashed with h = 5*h + c over the signed characters; the bucket count is the
// first prime of a fixed table not below the request (100 gives 193) and grows to the next prime
// fitting the element count when an insertion would make the elements outnumber the buckets.
// New keys go to the head of their bucket's chain and iteration walks the buckets in ascending
// order. These rules make the orders the engine exposes (the lines of "config.cfg", the object
// census) come out the same on every platform.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

uint32_t HashName(const std::string& key);          // h = 5*h + (signed char)c, from 0
size_t NextHashPrime(size_t request);               // first table prime >= request (or the last)

template <class V>
class CPHashMap {
    struct SPNode;

public:
    using value_type = std::pair<const std::string, V>;

    template <bool Const> class Iterator {
    public:
        using Map = std::conditional_t<Const, const CPHashMap, CPHashMap>;
        using Ref = std::conditional_t<Const, const value_type&, value_type&>;
        using Ptr = std::conditional_t<Const, const value_type*, value_type*>;

        Iterator(Map* map, size_t bucket, SPNode* node) : m_map(map), m_bucket(bucket), m_node(node) {}
        Ref operator*() const { return m_node->kv; }
        Ptr operator->() const { return &m_node->kv; }
        Iterator& operator++()
        {
            m_node = m_node->next;
            if (!m_node)
                SkipToNonEmpty(m_bucket + 1);
            return *this;
        }
        bool operator==(const Iterator& o) const { return m_node == o.m_node; }
        bool operator!=(const Iterator& o) const { return m_node != o.m_node; }

    private:
        friend class CPHashMap;
        void SkipToNonEmpty(size_t from)
        {
            for (m_bucket = from; m_bucket < m_map->m_buckets.size(); ++m_bucket)
                if ((m_node = m_map->m_buckets[m_bucket]) != nullptr)
                    return;
            m_node = nullptr;
        }
        Map*    m_map;
        size_t  m_bucket;
        SPNode* m_node;
    };
    using iterator = Iterator<false>;
    using const_iterator = Iterator<true>;

    explicit CPHashMap(size_t requestedBuckets = 100) : m_buckets(NextHashPrime(requestedBuckets), nullptr) {}
    CPHashMap(const CPHashMap&) = delete;
    CPHashMap& operator=(const CPHashMap&) = delete;
    ~CPHashMap() { Clear(); }

    // Exchanges the two maps' entries and buckets; never allocates.
    void Swap(CPHashMap& other) noexcept
    {
        m_buckets.swap(other.m_buckets);
        std::swap(m_count, other.m_count);
    }

    size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    size_t BucketCount() const { return m_buckets.size(); }

    iterator begin() { iterator it(this, 0, nullptr); it.SkipToNonEmpty(0); return it; }
    iterator end() { return iterator(this, m_buckets.size(), nullptr); }
    const_iterator begin() const { const_iterator it(this, 0, nullptr); it.SkipToNonEmpty(0); return it; }
    const_iterator end() const { return const_iterator(this, m_buckets.size(), nullptr); }

    // The value stored under key, or null.
    V* Find(const std::string& key)
    {
        for (SPNode* n = m_buckets[BucketOf(key)]; n; n = n->next)
            if (n->kv.first == key)
                return &n->kv.second;
        return nullptr;
    }
    const V* Find(const std::string& key) const { return const_cast<CPHashMap*>(this)->Find(key); }

    // The value under key, inserted default-constructed when absent.
    V& operator[](const std::string& key)
    {
        Grow(m_count + 1);                           // grows before the look-up, like the insert
        if (V* found = Find(key))
            return *found;
        return InsertAtHead(key, V())->kv.second;
    }

    // Stores value under key, replacing an earlier value.
    void Set(const std::string& key, V value) { (*this)[key] = std::move(value); }

    // Removes key; false when absent.
    bool Erase(const std::string& key)
    {
        SPNode** link = &m_buckets[BucketOf(key)];
        for (; *link; link = &(*link)->next) {
            if ((*link)->kv.first == key) {
                SPNode* dead = *link;
                *link = dead->next;
                delete dead;
                --m_count;
                return true;
            }
        }
        return false;
    }

    // Removes the entry at it; answers the iterator to the entry after it.
    iterator Erase(iterator it)
    {
        iterator next = it;
        ++next;
        SPNode** link = &m_buckets[it.m_bucket];
        while (*link != it.m_node)
            link = &(*link)->next;
        *link = it.m_node->next;
        delete it.m_node;
        --m_count;
        return next;
    }

    void Clear()
    {
        for (SPNode*& head : m_buckets) {
            while (SPNode* n = head) {
                head = n->next;
                delete n;
            }
        }
        m_count = 0;
    }

private:
    struct SPNode {
        value_type kv;
        SPNode*    next;
    };

    size_t BucketOf(const std::string& key) const { return HashName(key) % m_buckets.size(); }

    SPNode* InsertAtHead(const std::string& key, V value)
    {
        SPNode*& head = m_buckets[BucketOf(key)];
        head = new SPNode{value_type(key, std::move(value)), head};
        ++m_count;
        return head;
    }

    void Grow(size_t hint)
    {
        const size_t oldCount = m_buckets.size();
        if (hint <= oldCount)
            return;
        const size_t newCount = NextHashPrime(hint);
        if (newCount <= oldCount)
            return;
        std::vector<SPNode*> fresh(newCount, nullptr);
        for (SPNode*& head : m_buckets) {
            while (SPNode* n = head) {
                head = n->next;
                SPNode*& target = fresh[HashName(n->kv.first) % newCount];
                n->next = target;
                target = n;
            }
        }
        m_buckets.swap(fresh);
    }

    std::vector<SPNode*> m_buckets;
    size_t               m_count = 0;
};
