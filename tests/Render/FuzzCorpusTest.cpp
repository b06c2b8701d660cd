// The seed corpora of the description, geometry and particle-table fuzz targets
// (fuzz/corpus/...), replayed through the same readers, whole and cut short at many places, and
// with bytes overwritten.
#include "ModelTestSupport.h"

#include "Render/animation/PAnimationLibrary.h"
#include "Render/animation/PPartAnimation.h"
#include "Render/particles/PParticlesManager.h"
#include "Render/objects/PRenderDescription.h"
#include "Render/objects/PRenderObjectLoader.h"
#include "core/PGlobalTimer.h"
#include "support/FuzzSeeds.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

// The whole file, then cuts at every step bytes, then copies with a run of 0xFF written at
// every step bytes.
std::vector<std::string> Variants(const std::string& seed, size_t step)
{
    // Example: a 10-byte seed with step 3 gives the whole seed, cuts of 0, 3, 6 and 9 bytes, and
    // overwrites at 0, 3 and 6 (9 + 4 passes 10), eight variants in all.
    std::vector<std::string> variants = {seed};
    // The first cut is empty, so every reader also sees zero bytes.
    for (size_t cut = 0; cut < seed.size(); cut += step)
        variants.push_back(seed.substr(0, cut));
    // The bound keeps each four-byte overwrite inside the seed; a seed shorter than four bytes
    // gets none.
    for (size_t at = 0; at + 4 <= seed.size(); at += step) {
        std::string spoiled = seed;
        // Four bytes are replaced by four, so the length stays the same and only the content
        // changes.
        spoiled.replace(at, 4, "\xFF\xFF\xFF\x7F");
        variants.push_back(spoiled);
    }
    return variants;
}

TEST(FuzzCorpus, DescriptionsReadWithoutFault)
{
    const std::vector<std::string> seeds = FuzzSeeds("rdf_description");
    ASSERT_GE(seeds.size(), 5u);
    // One description parses every variant in turn.
    CPRenderDescription description;
    // Sprites are looked up only after a successful parse; the result of GetElements is thrown
    // away, since the test asks only that reading finishes without fault.
    for (const std::string& seed : seeds)
        for (const std::string& text : Variants(seed, 3))
            if (description.Parse(text.data(), text.size()))
                for (const SPSpriteLine& sprite : description.GetSprites())
                    description.GetElements(sprite.name);
}

TEST(FuzzCorpus, GeometryFilesLoadOrAreRefused)
{
    const std::vector<std::string> seeds = FuzzSeeds("geometry_reader");
    ASSERT_GE(seeds.size(), 5u);
    CPTempDir game;
    CPLogCapture log;
    CPRenderObjectLoader loader;
    // Each description names its mesh by extension; h names two clips, idle and walk, both read
    // from h.anm, with a scale of 2.
    game.Write("Data/Meshes/f.rdf", "mesh = f.p3d\n");
    game.Write("Data/Meshes/g.rdf", "mesh = g.msh\n");
    game.Write("Data/Meshes/h.rdf", "mesh = anim;idle,h.anm;walk,h.anm\nscale = 2\n");
    CPAnimationLibrary library;
    int loaded = 0;
    for (const std::string& seed : seeds) {
        for (const std::string& bytes : Variants(seed, 97)) {
            // Every variant is written under all three extensions in turn, so the same bytes reach
            // the loader as each file kind.
            for (const char* name : {"f", "g", "h"}) {
                const char* extension = name[0] == 'f' ? ".p3d" : (name[0] == 'g' ? ".msh" : ".anm");
                game.Write(std::string("Data/Meshes/") + name + extension, bytes);
                CPPtr<CPGameObject> root;
                // A refused file leaves root empty; only a set root counts as loaded.
                loader.Load(root, std::string(name) + ".rdf", 20);
                loaded += bool(root);
            }
            // Objects released by the loads are deleted after each variant, so they do not pile up
            // over the whole run.
            IPMMObject::DeleteReleasedObjects();
        }
    }
    // With five seeds this needs at least five loads, counted over all variants and all three
    // names.
    EXPECT_GE(loaded, int(seeds.size())) << "every seed loads as the layout it was written in";
}

// Every variant of the four particle tables read by a running manager, which then adds a
// particle of every type it knows (emitted by a system of every emitter and by every flame) and
// runs a few frames. Nothing may hang, crash or read outside its tables.
TEST(FuzzCorpus, ParticleTablesReadWithoutFault)
{
    CPTempDir game;
    CPLogCapture log;
    // Empty tables are written before Start, so the manager starts from files that exist but hold
    // nothing.
    for (const char* table : {"particles", "spots", "particlesystems", "flames"})
        game.Write(std::string("Data/") + table + ".dat", "");
    CPPtr<CPParticlesManager> manager(new CPParticlesManager);
    ASSERT_TRUE(manager->Start());
    // A non-zero frame time makes each Execute below advance the particles.
    g_frameDelta = 0.1f;
    // particles_dat and spots_dat go through the same reader and differ only in its last flag.
    const struct { const char* corpus; void (*read)(CPParticlesManager&, const std::string&); } readers[] = {
        {"particles_dat", [](CPParticlesManager& m, const std::string& t) { m.ReadParticleTypes(t.data(), int(t.size()), false); }},
        {"spots_dat", [](CPParticlesManager& m, const std::string& t) { m.ReadParticleTypes(t.data(), int(t.size()), true); }},
        {"particlesystems_dat", [](CPParticlesManager& m, const std::string& t) { m.ReadEmitters(t.data(), int(t.size())); }},
        {"flames_dat", [](CPParticlesManager& m, const std::string& t) { m.ReadFlames(t.data(), int(t.size())); }},
    };
    for (const auto& reader : readers) {
        const std::vector<std::string> seeds = FuzzSeeds(reader.corpus);
        ASSERT_GE(seeds.size(), 2u) << reader.corpus;
        // Every variant of every corpus is read into the one manager, so each table is read after
        // whatever the earlier ones left in it.
        for (const std::string& seed : seeds)
            for (const std::string& text : Variants(seed, 5))
                reader.read(*manager, text);
    }
    // At least one type must remain after all the reading.
    EXPECT_GT(manager->GetTypeCount(), 0u);
    // Each flame's system is started and run for three frames on its own before the manager itself
    // runs.
    for (int flame = 0; flame < manager->GetFlameCount(); ++flame) {
        CPPtr<IPTask> system = manager->GetFlame(flame);
        system->Start();
        for (int frame = 0; frame < 3; ++frame)
            system->Execute();
    }
    for (int frame = 0; frame < 3; ++frame)
        manager->Execute();
    manager->ClearParticles();
    // Set back to zero so later tests start with a still timer.
    g_frameDelta = 0.0f;
    // The manager is dropped and released objects are deleted, so nothing from the run outlives
    // the test.
    manager.Reset();
    IPMMObject::DeleteReleasedObjects();
}

TEST(FuzzCorpus, PartAnimationFilesLoadOrAreRefused)
{
    const std::vector<std::string> seeds = FuzzSeeds("part_animation");
    ASSERT_GE(seeds.size(), 3u);
    CPTempDir game;
    CPLogCapture log;
    int tracks = 0;
    for (const std::string& seed : seeds) {
        for (const std::string& bytes : Variants(seed, 5)) {
            game.Write("Data/Animations/p.anm", bytes);
            // A fresh table for each variant, so tracks from one variant are never counted again.
            CPPartAnimationTable table(100);
            CPRenderObjectLoader::LoadAnimation("p.anm", table);
            tracks += int(table.size());
            // Four frames at 0.3 move each looping track forward by 1.2 in all; the frame time is
            // put back to zero after the loop.
            g_frameDelta = 0.3f;
            for (auto& entry : table) {
                entry.second->SetLoop(true);
                for (int frame = 0; frame < 4; ++frame)
                    entry.second->Execute();
            }
            g_frameDelta = 0.0f;
        }
        // Released objects are deleted once per seed, after all of its variants.
        IPMMObject::DeleteReleasedObjects();
    }
    // Three seeds need at least three tracks in total.
    EXPECT_GE(tracks, 3) << "the seeds' own tracks load";
}

} // namespace
