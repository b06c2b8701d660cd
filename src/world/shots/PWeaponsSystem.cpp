// PWeaponsSystem.cpp - loading weapons.dat, spawning from the pools, the per-frame walk.
#include "world/shots/PWeaponsSystem.h"

#include "Render/PRender.h"
#include "Render/PRenderBlock.h"
#include "base/PLog.h"
#include "core/PFile.h"
#include "core/PTextReader.h"
#include "core/PTokenizer.h"
#include "world/shots/PSpawnGraph.h"

namespace {

// The name, the keyword and the parameter string of one line: tokens 1 and 2 at single blanks,
// the rest joined. Blanks between parameters vanish (a parameter that keeps a blank is quoted);
// two blanks in a row make an empty token, so a line with two blanks before its keyword has an
// empty keyword and builds nothing.
struct SPWeaponsLine {
    std::string name;
    std::string keyword;
    std::string params;
};

// Fills out from one line and succeeds whenever the name is non-empty, even with an empty keyword.
// params is appended to, so each call needs a fresh SPWeaponsLine, as LoadText gives it. Example:
// "bolt laser 1; 2" gives "bolt", "laser" and "1;2".
bool SplitWeaponsLine(const std::string& line, SPWeaponsLine& out)
{
    CPTokenizer tokens(line, " ", true);
    tokens.NextToken(out.name);
    tokens.NextToken(out.keyword);
    std::string token;
    while (tokens.NextToken(token))
        out.params += token;
    return !out.name.empty();
}

} // namespace

CPWeaponsSystem::CPWeaponsSystem()
{
    // The built-in kinds are registered here, before any Load, so the factory can resolve the
    // keywords of the first file it reads.
    RegisterShotKinds(m_factory);
}

CPWeaponsSystem::~CPWeaponsSystem()
{
    m_live.clear();
    m_pools.Clear();
}

bool CPWeaponsSystem::Load()
{
    // A file that cannot be read leaves the task unstarted. The pools stay empty and Spawn finds
    // nothing.
    if (!LoadFile(kFileName))
        return false;
    return IPTask::Start();
}

bool CPWeaponsSystem::LoadFile(const std::string& fileName)
{
    CPFile file(fileName);
    if (file.LoadText() != 0) {
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Weapons, "WEAPONS: cannot read \"%s\"; no shots\n", fileName.c_str());
        return false;
    }
    LoadText(file.GetData(), static_cast<int>(file.GetLength()));
    return true;
}

void CPWeaponsSystem::LoadText(const char* text, int length)
{
    CPTextReader reader(text, length);
    std::string line;
    while (reader.ReadLine(line)) {
        if (!reader.IsDataLine())
            continue;                            // a section line
        SPWeaponsLine parts;
        if (SplitWeaponsLine(line, parts))
            DefinePrototype(parts.name, parts.keyword, parts.params);
    }
    // This runs once per text, after all of its lines. A spawn that names a prototype defined
    // further down is therefore already in the pools. It checks every pool, including those from
    // earlier texts.
    RefuseRunawaySpawns();
}

void CPWeaponsSystem::RefuseRunawaySpawns()
{
    CPSpawnGraph graph;
    for (const auto& [name, pool] : m_pools)
        for (const CPPtr<CPShot>& shot : pool)
            graph.AddEdges(name, shot->ListSpawnedNames());
    // Loops are refused first and taken out of the graph, so the fan-out pass below no longer sees
    // those names.
    for (const auto& [name, chain] : graph.FindLoops()) {
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Weapons, "WEAPONS: [%s] spawns itself (%s); refused\n", name.c_str(), chain.c_str());
        m_pools.Erase(name);
        graph.Remove(name);
    }
    for (const std::string& name : graph.GetNames()) {
        // CountLaunches is also given the limit, and any count above it refuses the name. Only the
        // pool is erased here; the name stays in the graph.
        if (graph.CountLaunches(name, kMaxChainLaunches) <= kMaxChainLaunches)
            continue;
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Weapons, "WEAPONS: [%s] sets off more than %ld shots at once; refused\n", name.c_str(),
                        kMaxChainLaunches);
        m_pools.Erase(name);
    }
}

bool CPWeaponsSystem::DefinePrototype(const std::string& name, const std::string& keyword,
                                      const std::string& parameterString)
{
    EPShotBuild result = EPShotBuild::Built;
    CPPtr<CPShot> prototype = m_factory.CreatePrototype(name, keyword, parameterString, &result);
    // insert reports true only for a keyword not seen before. Each unknown keyword is therefore
    // logged once per system, however many lines use it.
    if (result == EPShotBuild::UnknownKeyword && m_unknownKeywords.insert(keyword).second)
        GetLog().Printf(EPLogLevel::Note, EPLogTag::Weapons, "WEAPONS: no kind \"%s\" yet; its lines make nothing\n", keyword.c_str());
    if (!prototype)
        return false;
    AddPrototype(name, prototype);
    return true;
}

void CPWeaponsSystem::AddPrototype(const std::string& name, CPPtr<CPShot> prototype)
{
    if (!prototype)
        return;
    // Find comes before operator[], which would create the pool. A duplicate is logged and still
    // appended after the first prototype.
    if (m_pools.Find(name))
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Weapons, "WEAPONS: [%s] defined twice; both prototypes share one pool\n", name.c_str());
    m_pools[name].push_back(prototype);
}

void CPWeaponsSystem::Spawn(const std::string& name, const Vec3* position, const Vec3* direction,
                            float value, CPPtr<CPGameObject> owner, const void* extra)
{
    ShotPool* pool = m_pools.Find(name);         // never inserts: names come from scripts too
    if (!pool || pool->empty())
        return;
    CPPtr<CPShot> shot;
    // A pool of one holds only its prototype, which is cloned. Otherwise the last entry, the most
    // recently returned instance, leaves the pool. Index 0 is never popped, because this branch
    // runs only with two or more entries.
    if (pool->size() == 1) {
        shot = pool->front()->Clone();
        if (!shot)
            return;
    } else {
        shot = pool->back();
        pool->pop_back();
    }
    shot->Launch(position, direction, value, owner, extra);
    // std::list keeps its iterators valid on push_back. A Spawn from inside Update therefore
    // leaves the walk's iterator intact, and the walk reaches the new shot later in the same
    // frame.
    m_live.push_back(shot);
}

void CPWeaponsSystem::Execute()
{
    CPRender* render = CPRender::GetInstance();
    CPPtr<CPRenderBlock> block = render ? render->GetRenderBlock() : CPPtr<CPRenderBlock>();
    m_walking = true;
    // The flag is tested before the comparison with m_live.end(). After a ClearShots from an
    // Update, it points into m_dropped, so comparing it with the now empty m_live would not end
    // the loop.
    for (auto it = m_live.begin(); !m_clearedInWalk && it != m_live.end();) {
        CPShot* shot = it->Get();
        if (shot->Update()) {
            if (!m_clearedInWalk)
                DrawShot(block.Get(), shot);
            ++it;
        } else if (!m_clearedInWalk) {
            ReturnToPool(*it);
            it = m_live.erase(it);
        }
    }
    m_walking = false;
    m_clearedInWalk = false;
    // The dropped shots are released only now, when no iterator refers to them any more.
    m_dropped.clear();
}

void CPWeaponsSystem::DrawShot(CPRenderBlock* block, CPShot* shot)
{
    if (block)
        block->AddObjectTree(shot);
}

void CPWeaponsSystem::ClearShots()
{
    if (m_walking) {
        // The walk holds an iterator into the list: move the shots aside, keep them alive until
        // it ends, and end it.
        m_dropped.splice(m_dropped.end(), m_live);
        m_clearedInWalk = true;
        return;
    }
    m_live.clear();
}

void CPWeaponsSystem::ReturnToPool(const CPPtr<CPShot>& shot)
{
    // The shot is pushed at the back, where Spawn takes from, so the most recently finished
    // instance is handed out first. operator[] makes a pool when the name has none.
    m_pools[shot->GetPrototypeName()].push_back(shot);
}
