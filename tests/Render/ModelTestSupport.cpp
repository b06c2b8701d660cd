/*
 * Prepares the models and game data the render tests load. DemoModel parses one model source from
 * the model tool's folder, and SaveModel writes a parsed model through the geometry writer.
 * InstallDemoModels runs both over every file in that folder, then generates the textures and
 * copies the effects, the particle tables and the error texture from the game data into the test's
 * folder. OneBoxModel builds a one-node model in code for tests that need no source file.
 */
#include "ModelTestSupport.h"

#include "PGeometryWriter.h"
#include "PMeshBuilder.h"
#include "PModelSource.h"
#include "PTextureGenerator.h"
#include "RenderTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

SPModel DemoModel(const std::string& name)
{
    SPModel model;
    std::string error;
    // On a parse failure the test fails with the name and the error, but the partly filled model
    // is still returned.
    EXPECT_TRUE(CPModelSource::Load(std::string(KORSAVIA_SOURCE_DIR) + "/tools/modeler/models/" + name + ".model",
                                    model, error))
        << name << ": " << error;
    return model;
}

// Save returns 0 on success; the ASSERT only leaves SaveModel, so the caller goes on after a
// failure.
void SaveModel(const SPModel& model) { ASSERT_EQ(CPGeometryWriter::Save(model), 0) << model.geometryFile; }

void InstallDemoModels(const CPTempDir& game)
{
    // The stem drops the ".model" extension, which DemoModel adds back.
    for (const auto& entry : std::filesystem::directory_iterator(std::string(KORSAVIA_SOURCE_DIR) + "/tools/modeler/models"))
        SaveModel(DemoModel(entry.path().stem().string()));
    ASSERT_TRUE(CPTextureGenerator::SaveAll());
    for (const char* effect : {"_default.fx", "error.fx", "shad.fx", "solid.fx", "glow.fx", "holey.fx", "holey_shadow.fx",
                               "sky.fx", "particle.fx"})
        game.Write(std::string("Data/Effects/") + effect, ReadGameFile(std::string("Data/Effects/") + effect));
    for (const char* table : {"particles.dat", "spots.dat", "particlesystems.dat", "flames.dat"})
        game.Write(std::string("Data/") + table, ReadGameFile(std::string("Data/") + table));
    game.Write("Data/Textures/error.tga", ReadGameFile("Data/Textures/error.tga"));
}

SPModel OneBoxModel(const std::string& geometryFile, const std::string& nodeName)
{
    SPModel model;
    model.geometryFile = geometryFile;
    model.descriptionFile = nodeName + ".rdf";
    model.nodes.emplace_back();
    model.nodes.back().name = nodeName;
    CPMeshBuilder(model.nodes.back().mesh).Box(1, 1, 1);
    return model;
}
