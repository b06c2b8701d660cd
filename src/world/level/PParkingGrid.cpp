/*
 * Keeps parked objects in square cells laid over the level, centred on its origin, so the level
 * can wake or query those near the car without scanning them all. SetExtent sizes the grid and
 * empties it. Park files an object by its ground position, and keeps a count for each column.
 * TakeNear moves the objects inside the car's square into the caller's list. VisitNear hands
 * objects whose collision bounds meet a sphere to a visitor and leaves them parked.
 */
#include "world/level/PParkingGrid.h"

#include "base/PLog.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// A size the grid can be made for: 0 for negative or non-finite sizes, at most kMaxExtent.
float UsableExtent(float extent, const char* what)
{
    if (!std::isfinite(extent) || extent < 0.0f) {
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Level,
                        "LEVEL: %s %f is not a size; taken as 0\n", what, double(extent));
        return 0.0f;
    }
    if (extent > CPParkingGrid::kMaxExtent) {
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Level,
                        "LEVEL: %s %f is larger than %f; cut to it\n", what, double(extent),
                        double(CPParkingGrid::kMaxExtent));
        return CPParkingGrid::kMaxExtent;
    }
    return extent;
}

// Toward zero, as the cell rule says; values beyond the grid are clamped by the callers, so
// only finite values in int range reach the conversion (not a number: below every cell).
int Truncate(float value)
{
    if (!(value > -1e9f))
        return -1000000000;
    if (!(value < 1e9f))
        return 1000000000;
    return int(value);
}

bool Beyond(const CPGameObject& object, const Vec3& car, float range)
{
    const Vec3& o = object.GetPosition();
    return std::fabs(o.x - car.x) > range || std::fabs(o.y - car.y) > range;
}

}   // namespace

void CPParkingGrid::SetExtent(float width, float depth)
{
    m_width = UsableExtent(width, "width");
    m_depth = UsableExtent(depth, "depth");
    // A partial strip at the far edge gets no cell; a size under one cell gives no columns and an
    // empty m_cells, which TakeNear and VisitNear check first.
    m_nx = int(m_width / kCellSize);
    m_ny = int(m_depth / kCellSize);
    m_cells.clear();
    m_cells.resize(size_t(m_nx) * size_t(m_ny));
    // One count per column, kept equal to the objects in that column's cells, so the queries can
    // skip a column that holds none.
    m_parkedInColumn.assign(size_t(std::max(m_nx, 0)), 0);
}

int CPParkingGrid::GetCell(float x, float y) const
{
    // Ten units per cell, measured from the grid's corner; e.g. width 100: x -45 gives 0.5 and x
    // -55 gives -0.5, both column 0 after truncation.
    const float cx = (x + m_width * 0.5f) * 0.1f;
    const float cy = (y + m_depth * 0.5f) * 0.1f;
    // Truncation toward zero: anything above -1 reads as 0, as the cell rule says.
    if (!(cx > -1.0f && cx < float(m_nx)) || !(cy > -1.0f && cy < float(m_ny)))
        return -1;
    // Cells are stored column by column: index = column * m_ny + row.
    return int(cx) * m_ny + int(cy);
}

void CPParkingGrid::Park(CPPtr<CPGameObject> object)
{
    if (!object)
        return;
    const Vec3& p = object->GetPosition();
    const int cell = GetCell(p.x, p.y);
    // An object off the grid is not stored anywhere.
    if (cell >= 0) {
        m_cells[size_t(cell)].push_back(std::move(object));
        ++m_parkedInColumn[size_t(cell / m_ny)];
    }
}

const CPObjectList& CPParkingGrid::GetParked(int cell) const
{
    static const CPObjectList kNone;
    // Out-of-range cells, including GetCell's -1, read as one shared empty list.
    return cell >= 0 && size_t(cell) < m_cells.size() ? m_cells[size_t(cell)] : kNone;
}

void CPParkingGrid::Clear()
{
    for (CPObjectList& cell : m_cells)
        cell.clear();
    std::fill(m_parkedInColumn.begin(), m_parkedInColumn.end(), 0);
}

CPParkingGrid::SPWindow CPParkingGrid::Window(const Vec3& car, float range) const
{
    // These are the columns and rows the car's square touches, clamped to the grid. A square
    // wholly off one side gives a first index above the last, so the loops run zero times.
    return SPWindow{std::max(0, Truncate((car.x - range + m_width * 0.5f) * 0.1f)),
                    std::min(m_nx - 1, Truncate((car.x + range + m_width * 0.5f) * 0.1f)),
                    std::max(0, Truncate((car.y - range + m_depth * 0.5f) * 0.1f)),
                    std::min(m_ny - 1, Truncate((car.y + range + m_depth * 0.5f) * 0.1f))};
}

void CPParkingGrid::TakeNear(const Vec3& car, float range, CPObjectList& woken)
{
    if (m_cells.empty())
        return;                                  // a level under one cell has no grid
    const SPWindow w = Window(car, range);
    for (int c = w.c0; c <= w.c1; ++c) {
        // The column's count skips an empty column and ends the row scan once its last object is
        // taken.
        for (int r = w.r0; m_parkedInColumn[size_t(c)] > 0 && r <= w.r1; ++r) {
            CPObjectList& cell = CellAt(c, r);
            for (auto it = cell.begin(); it != cell.end();) {
                // Edge cells also hold objects beyond the square; those stay parked.
                if (Beyond(**it, car, range)) {
                    ++it;
                    continue;
                }
                // next is taken before the splice, which moves it into woken.
                auto next = std::next(it);
                woken.splice(woken.end(), cell, it);
                --m_parkedInColumn[size_t(c)];
                it = next;
            }
        }
    }
}

void CPParkingGrid::VisitNear(const Vec3& car, float range, const Vec3& centre, float radius,
                              IPObjectVisitor& visitor) const
{
    if (m_cells.empty())
        return;
    const SPWindow w = Window(car, range);
    for (int c = w.c0; c <= w.c1; ++c) {
        for (int r = w.r0; m_parkedInColumn[size_t(c)] > 0 && r <= w.r1; ++r) {
            for (const CPPtr<CPGameObject>& object : m_cells[size_t(c) * size_t(m_ny) + size_t(r)]) {
                // Only the sphere is tested: an object in the window but outside the car's square
                // is still visited.
                if (object->GetCollisionBounds().IntersectsSphere(centre, radius))
                    visitor.Visit(*object);
            }
        }
    }
}
