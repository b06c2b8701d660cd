// PParkingGrid.h - the level's moving objects asleep: one list per 10-unit cell of the ground,
// parked when they leave the car's neighbourhood and woken when the car comes near again.
//
// The grid covers width x depth around the origin with truncate(width / 10) columns and
// truncate(depth / 10) rows. The cell of (x, y) is column truncate((x + width/2) x 0.1), row
// truncate((y + depth/2) x 0.1), both toward zero (so up to 10 units beyond the low edges still
// falls into the first column or row), index column x rows + row. A position without a cell is
// not parked.
//
// The car's window is the rectangle of cells that holds its square of +-range (columns from
// truncate((car.x - range + width/2) x 0.1), at least 0, to truncate((car.x + range + width/2)
// x 0.1), at most columns - 1; rows likewise); waking and the sphere questions walk it cell by
// cell, the column outermost.
//
// Ownership: each cell counts its objects; Clear (the level's stop) lets go of them all.
#pragma once
#include "core/PPtr.h"
#include "platform/steer/Vec3.h"
#include "scene/PGameObject.h"
#include "world/level/PObjectVisitor.h"

#include <cstdint>
#include <list>
#include <vector>

using CPObjectList = std::list<CPPtr<CPGameObject>>;

class CPParkingGrid {
public:
    static constexpr float kCellSize = 10.0f;      // a cell's side (and a land tile's)
    static constexpr float kDefaultExtent = 10.0f; // width and depth before SetExtent
    // Widest and deepest level: the grid and the land carpet (a tile a cell) are sized from the
    // extent, so a damaged size must not ask for millions of cells. 50 x 50 cells at most, some
    // three times the area of the largest shipped level's 28 x 28: the carpet is the most of what
    // a large level builds (a node a tile, in the memory of the script that loads it), and a level
    // at every bound of its file loads under a script's default memory cap, also when the
    // mission is retried (docs/level-files.md). 100 x 100 cells took 88 MB of that memory, more
    // than the cap leaves a script that holds the game's screens; a level of 2000 x 2000 built
    // 40,000 tiles, some 330 MB, from a file of 70 bytes.
    static constexpr float kMaxExtent = 500.0f;

    // Width (along x) and depth (along y), centred at the origin; all cells empty (anything
    // parked before is let go). Negative or non-finite sizes count as 0, sizes beyond kMaxExtent
    // as kMaxExtent (logged).
    void SetExtent(float width, float depth);
    float GetWidth() const { return m_width; }
    float GetDepth() const { return m_depth; }
    int GetColumns() const { return m_nx; }
    int GetRows() const { return m_ny; }
    // The cell index of a position; -1 outside the grid.
    int GetCell(float x, float y) const;

    // Appends a moving object to its position's cell; an object outside the grid is not parked.
    void Park(CPPtr<CPGameObject> object);
    // The objects parked in a cell (empty for an index outside the grid).
    const CPObjectList& GetParked(int cell) const;
    // Lets go of every parked object; the extent stays.
    void Clear();

    // Moves the parked objects of the car's window that lie within range of the car in x and in
    // y to the end of woken, cell by cell and in parking order. One beyond the range stays in
    // its cell.
    void TakeNear(const Vec3& car, float range, CPObjectList& woken);
    // Hands the visitor the parked objects of the car's window whose collision bounds meet the
    // sphere, in the window's order.
    void VisitNear(const Vec3& car, float range, const Vec3& centre, float radius, IPObjectVisitor& visitor) const;

private:
    // Columns c0..c1 and rows r0..r1; empty when either runs backward.
    struct SPWindow {
        int c0, c1, r0, r1;
    };
    SPWindow Window(const Vec3& car, float range) const;
    CPObjectList& CellAt(int column, int row) { return m_cells[size_t(column) * size_t(m_ny) + size_t(row)]; }

    std::vector<CPObjectList> m_cells;             // columns x rows, column-major
    std::vector<uint32_t>     m_parkedInColumn;    // how many the grid holds per column
    float                     m_width = kDefaultExtent;
    float                     m_depth = kDefaultExtent;
    int                       m_nx = 0;            // columns (x)
    int                       m_ny = 0;            // rows (y)
};
