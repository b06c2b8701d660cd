// ModelTestSupport.h - models for the tests, written by the model kit (the same writer as the
// model tool): the demo models from their sources, and small models built in code.
#pragma once
#include "PModel.h"
#include "support/TempDir.h"

#include <string>

// The demo model source of that name ("jeep") from tools/modeler/models, parsed; the test
// fails when it cannot be read.
SPModel DemoModel(const std::string& name);
// Writes every demo model and texture, the demo effects and the particle tables into the test's
// game folder.
void InstallDemoModels(const CPTempDir& game);
// Writes the model's geometry file and description into "Data/Meshes" of the game folder.
void SaveModel(const SPModel& model);
// A model of one node of that name with one box mesh part (1 x 1 x 1 at the origin).
SPModel OneBoxModel(const std::string& geometryFile, const std::string& nodeName);
