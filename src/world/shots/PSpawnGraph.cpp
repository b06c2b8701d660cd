// PSpawnGraph.cpp - loops and fan-out of the spawn chains.
#include "world/shots/PSpawnGraph.h"

#include <deque>

// Holds, for each prototype name, the names one launch of it spawns. It answers two questions over
// that graph: which names lead back to themselves (FindLoops through ChainBackTo) and how many
// launches one spawn fans out to (CountLaunches). A name gets an entry only through AddEdges, and
// a name reached along an edge without an entry ends every walk. CountLaunches recurses without a
// cycle guard, so it needs FindLoops to be empty first.
void CPSpawnGraph::AddEdges(const std::string& name, const std::vector<std::string>& spawned)
{
    // operator[] creates the entry even when spawned is empty, so the name still counts as a
    // prototype. Repeated calls append, and CountLaunches counts a duplicate edge once per copy.
    std::vector<std::string>& edges = m_edges[name];
    for (const std::string& next : spawned)
        if (!next.empty())
            edges.push_back(next);
}

void CPSpawnGraph::Remove(const std::string& name)
{
    m_edges.erase(name);
}

std::vector<std::string> CPSpawnGraph::GetNames() const
{
    std::vector<std::string> names;
    for (const auto& [name, edges] : m_edges)
        names.push_back(name);
    return names;
}

std::vector<std::pair<std::string, std::string>> CPSpawnGraph::FindLoops() const
{
    std::vector<std::pair<std::string, std::string>> loops;
    for (const auto& [name, edges] : m_edges) {
        const std::string chain = ChainBackTo(name);
        if (!chain.empty())
            loops.emplace_back(name, chain);
    }
    return loops;
}

std::string CPSpawnGraph::ChainBackTo(const std::string& name) const
{
    // Breadth first from name, so the chain logged is a shortest one.
    std::map<std::string, std::string> cameFrom;
    std::deque<std::string> open{name};
    while (!open.empty()) {
        const std::string at = open.front();
        open.pop_front();
        const auto edges = m_edges.find(at);
        if (edges == m_edges.end())
            continue;
        for (const std::string& next : edges->second) {
            if (cameFrom.count(next))
                continue;
            // Marking each name when it is discovered keeps it from being queued twice, so the
            // search ends. The start itself is not marked, so reaching it again is the loop.
            cameFrom[next] = at;
            if (next == name) {
                std::string chain = name;
                // Walks the parents back from name. For a -> b -> a, cameFrom[a] = b and
                // cameFrom[b] = a, which gives "b -> a" and then "a -> b -> a".
                for (std::string step = cameFrom[name]; step != name; step = cameFrom[step])
                    chain = step + " -> " + chain;
                return name + " -> " + chain;
            }
            open.push_back(next);
        }
    }
    return std::string();
}

long CPSpawnGraph::CountLaunches(const std::string& name, long limit) const
{
    std::map<std::string, long> known;
    return CountLaunches(name, limit, known);
}

long CPSpawnGraph::CountLaunches(const std::string& name, long limit, std::map<std::string, long>& known) const
{
    const auto edges = m_edges.find(name);
    if (edges == m_edges.end())
        return 0;                                // no prototype: spawns nothing
    const auto done = known.find(name);
    if (done != known.end())
        return done->second;
    // One for this launch plus each child's total, so fan-out multiplies: c spawning nothing gives
    // 1, b spawning c three times gives 4, a spawning b twice gives 9.
    long count = 1;
    for (const std::string& next : edges->second) {
        count += CountLaunches(next, limit, known);
        // A partial total past limit is still stored and returned, so every caller that adds it
        // also passes limit and stops.
        if (count > limit)
            break;
    }
    known[name] = count;
    return count;
}
