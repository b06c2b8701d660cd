// PPartTable.h - one table of car parts: the records by key, and the file's lines in order.
//
// Keys are compared exactly (case-sensitive). A key on two lines of the file keeps the later
// record in the map and both lines in the list; the shop's name lists walk the lines. The
// table never changes after loading. IPPartTable gives what any table answers whatever its
// record (prices, availability, the keys of its lines), so the pricing and the shop's lists
// need no code per table.
#pragma once
#include "core/PHashMap.h"
#include "gamedata/SPPartInfo.h"

#include <string>
#include <utility>
#include <vector>

class IPPartTable {
public:
    virtual ~IPPartTable() = default;

    // The common fields of the record of key, or null when the table lacks it.
    virtual const SPPartInfo* FindPart(const std::string& key) const = 0;
    virtual size_t GetLineCount() const = 0;     // lines of the file, duplicates included
    virtual const std::string& GetLineKey(size_t line) const = 0;  // line < GetLineCount()
    virtual const SPPartInfo& GetLinePart(size_t line) const = 0;  // the record that line read
};

template <class R>
class CPPartTable : public IPPartTable {
public:
    using Line = std::pair<std::string, R>;

    CPPartTable() : m_byKey(100) {}

    const R* Find(const std::string& key) const { return m_byKey.Find(key); }
    const std::vector<Line>& GetLines() const { return m_lines; }
    size_t GetKeyCount() const { return m_byKey.size(); }

    // Stores a line read from the file: the key's record becomes this one, and the line is
    // appended to the list.
    void Add(const std::string& key, const R& record)
    {
        m_byKey[key] = record;
        m_lines.emplace_back(key, record);
    }
    void Clear()
    {
        m_byKey.Clear();
        m_lines.clear();
    }

    const SPPartInfo* FindPart(const std::string& key) const override { return Find(key); }
    size_t GetLineCount() const override { return m_lines.size(); }
    const std::string& GetLineKey(size_t line) const override { return m_lines[line].first; }
    const SPPartInfo& GetLinePart(size_t line) const override { return m_lines[line].second; }

private:
    CPHashMap<R>      m_byKey;
    std::vector<Line> m_lines;
};
