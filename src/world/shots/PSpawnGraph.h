// PSpawnGraph.h - which weapons.dat prototypes a launch of each prototype sets off.
//
// An explosion spawns its debris at its launch, a rocket its explosion when it hits, and the
// spawned shots may spawn again. A prototype that spawns itself, directly or through a chain,
// never ends (at launch it recurses until the stack is gone), and a chain that fans out sets off
// more shots than a frame can carry. The weapons system builds this graph from its prototypes
// after reading the file and refuses both before any shot flies.
#pragma once
#include <map>
#include <string>
#include <vector>

class CPSpawnGraph {
public:
    // name spawns each of spawned (names without a prototype spawn nothing and end a chain).
    void AddEdges(const std::string& name, const std::vector<std::string>& spawned);
    // Removes name: spawning it sets off nothing from now on.
    void Remove(const std::string& name);

    // Every name that spawns itself, in name order, with its chain ("a -> b -> a").
    std::vector<std::pair<std::string, std::string>> FindLoops() const;
    // The launches one spawn of name sets off, its own included; counting stops past limit.
    // The graph must hold no loops (FindLoops empty).
    long CountLaunches(const std::string& name, long limit) const;
    std::vector<std::string> GetNames() const;

private:
    // The chain from the successors of name back to name; empty when there is none.
    std::string ChainBackTo(const std::string& name) const;
    long CountLaunches(const std::string& name, long limit, std::map<std::string, long>& known) const;

    std::map<std::string, std::vector<std::string>> m_edges;
};
