// PMeshRecord.h - the mesh part of a geometry record: "i32 V, V vertices of 48 bytes, i32 I,
// I unsigned 16-bit indices (a triangle list)". Node records of every layout and each frame of
// a vertex animation hold one.
//
// Bounded: a count below zero or larger than the rest of the file can hold, or an index that
// does not address one of the record's vertices, makes the record damaged; nothing is sized
// from a count before it is checked.
#pragma once
#include "Render/SPVertex.h"
#include "core/PFile.h"

#include <cstdint>
#include <vector>

// Reads one mesh record at the file's read position. Every vertex gets colour as its diffuse
// colour, whatever the file holds; everything else is kept as stored. Answers null on success,
// or a short text naming what was damaged (the lists are then left empty).
const char* ReadMeshRecord(CPFile& file, D3DCOLOR colour, std::vector<SPVertex>& vertices,
                           std::vector<uint16_t>& indices);

// The bytes a mesh record takes at least (both counts zero).
constexpr uint32_t kMinMeshRecordBytes = 8;
