// PValueNoise.h - smooth value noise over a lattice of cell pixels, tiling across a square
// image of size pixels; values -1..1, drawn from the project's random generator (seeded, so
// every build makes the same pictures).
#pragma once
#include "core/PRandom.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

class CPValueNoise {
public:
    CPValueNoise(int size, int cell, uint32_t seed) : m_cells(std::max(1, size / cell)), m_cell(cell)
    {
        SeedRand(seed);
        m_values.resize(size_t(m_cells) * size_t(m_cells));
        for (float& v : m_values)
            v = float(Rand()) / float(kRandMax) * 2.0f - 1.0f;
    }
    float At(int x, int y) const
    {
        const float fx = float(x) / float(m_cell), fy = float(y) / float(m_cell);
        const int ix = int(fx), iy = int(fy);
        const float tx = Smooth(fx - float(ix)), ty = Smooth(fy - float(iy));
        const float a = Value(ix, iy), b = Value(ix + 1, iy), c = Value(ix, iy + 1), d = Value(ix + 1, iy + 1);
        return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
    }

private:
    static float Smooth(float t) { return t * t * (3 - 2 * t); }
    float Value(int x, int y) const
    {
        return m_values[size_t(((y % m_cells) + m_cells) % m_cells) * size_t(m_cells) + size_t(((x % m_cells) + m_cells) % m_cells)];
    }
    int                m_cells;
    int                m_cell;
    std::vector<float> m_values;
};
