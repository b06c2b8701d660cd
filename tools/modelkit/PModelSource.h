// PModelSource.h - reads the model source text that content authors write (".model"), the
// input of the model tool. docs/models.md describes it; in short:
//
//   geometry = crate.p3d           the geometry file to write (p3d layout; other names: plain)
//   description = crate.rdf        the description to write (default: the source's name)
//   sprite = ... / light = ... / psystem = ... / scale = ...   copied into the description
//   matrix = name                  an entry of the optional named-matrix table
//   [node crate]                   a node (in order; a parent before its children)
//   parent = name                  (none: a root)
//   position = x, y, z             rotation = x, y, z (degrees about x, then y, then z)
//   box = sx, sy, sz [, cx, cy, cz [, rx, ry, rz]]
//   cylinder = radius, height, segments [, centre [, rotation]]     (around local z)
//   cone = radius, top radius, height, segments [, centre [, rotation]]
//   wedge = sx, sy, sz [, centre [, rotation]]
//   heightfield = columns, rows, cell, amplitude, seed [, centre]
//   quad = sx, sy [, centre [, rotation]]   a flat rectangle facing -z (screen items, decals)
//   ring = radius, width, segments [, centre [, rotation]]   a flat band facing +z (ground marks)
//   collisionbox = sx, sy, sz [, centre [, rotation]]
//   collisioncylinder = diameter, height [, centre [, rotation]]
//   solidbox = ... / solidcylinder = radius, height, segments ...   the part and its shape
//   mass = m                       inertia = x, y, height           tile = length
//   any other key                  an element key of the node's section (effectfile, ...)
//   [elements glow]                a section without a node (sprites)
// Lines are read by the engine's text reader: a line holding "//" is a comment.
#pragma once
#include "PModel.h"

#include <string>

class CPModelSource {
public:
    // Builds model from the source text; false with a message naming the line in error.
    // sourceName (a file name) gives the default description name.
    static bool Parse(const std::string& text, const std::string& sourceName, SPModel& model, std::string& error);
    // The same for a file on disk.
    static bool Load(const std::string& path, SPModel& model, std::string& error);

    // The orientation of rotations in degrees about x, then y, then z.
    static D3DXQUATERNION Orientation(float degreesX, float degreesY, float degreesZ);
};
