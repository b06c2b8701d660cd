// LevelTestSupport.h - scene nodes for the level tests: boxes at chosen places, meshes with a
// material of their own, and levels built from code through the level's own operations.
#pragma once
#include "Render/materials/PMaterial.h"
#include "Render/objects/PRenderObject.h"
#include "scene/PGameObject.h"
#include "world/level/PLevel.h"

#include <string>
#include <vector>

// In a namespace of their own: tests/world is one program shared with other parts of the world.
namespace level_test {

// An oriented box (local frame) of that centre and half-size.
CPObb LevelBox(const Vec3& centre, const Vec3& half);
// A node at position whose own bounding box and one collision box are the box of that
// half-size round its origin; matrices up to date.
CPPtr<CPGameObject> BoxNode(const std::string& name, const Vec3& position, const Vec3& half = Vec3(1, 1, 1));
// The same with a mesh drawable (kind 0, a quad) under material; static unless told otherwise.
CPPtr<CPGameObject> MeshNode(const std::string& name, const Vec3& position, const CPPtr<CPMaterial>& material,
                             bool isStatic = true, const Vec3& half = Vec3(1, 1, 1));
// A material of that layer without effect or textures: a key the render block files under.
CPPtr<CPMaterial> KeyMaterial(int layer);
// The names of the nodes, in order.
std::vector<std::string> Names(const std::vector<CPPtr<CPGameObject>>& nodes);
std::vector<std::string> Names(const CPObjectList& nodes);

}   // namespace level_test

using namespace level_test;
