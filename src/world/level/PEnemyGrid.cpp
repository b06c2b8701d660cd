#include "world/level/PEnemyGrid.h"

#include "core/PPtr.h"
#include "platform/math/PD3DXVector.h"
#include "scene/PGameObject.h"

#include <algorithm>
#include <cmath>

namespace {

// Rounding in the exact tests is a few parts in ten million of the coordinates; the regions are
// widened by far more, so nothing the exact test could take is left out.
constexpr double kPad = 0.25;
constexpr double kPadPerUnit = 1e-4;
constexpr size_t kCellsPerObject = 2;            // the grid holds at most this many cells per object
constexpr size_t kFewestCells = 16;
constexpr int    kMostCellsAcross = 4096;
constexpr size_t kBitmapWordsPerObject = 4;      // a bitmap read costs less than sorting from here


// The bounds on the ground plane, when they are a finite, non-empty box.
bool FlatBounds(const CPGameObject& object, double& x0, double& y0, double& x1, double& y1)
{
    const CPAabb& bounds = object.GetCollisionBounds();
    const Vec3& lo = bounds.GetMin();
    const Vec3& hi = bounds.GetMax();
    if (!IsFinite(lo) || !IsFinite(hi) || lo.x > hi.x || lo.y > hi.y)
        return false;
    x0 = lo.x, y0 = lo.y, x1 = hi.x, y1 = hi.y;
    return true;
}

double Pad(double a, double b, double c, double d)
{
    return kPad + kPadPerUnit * (std::fabs(a) + std::fabs(b) + std::fabs(c) + std::fabs(d));
}

// The cell of a coordinate, clamped to the grid: cells at the edges stand for everything beyond
// them, on both sides of every question, so clamping never parts what overlaps.
int Cell(double value, double origin, double size, int count)
{
    const double cell = std::floor((value - origin) / size);
    return cell < 0.0 ? 0 : cell > double(count - 1) ? count - 1 : int(cell);
}

// The lowest and highest parameter of the segment start + t x direction, t between 0 and length,
// within the slab lo..hi of one axis; an empty range when it runs past.
void ClipToSlab(double start, double direction, double lo, double hi, double& tLow, double& tHigh)
{
    if (direction == 0.0) {
        if (start < lo || start > hi)
            tLow = HUGE_VAL;
        return;
    }
    double a = (lo - start) / direction, b = (hi - start) / direction;
    if (a > b)
        std::swap(a, b);
    tLow = std::max(tLow, a);
    tHigh = std::min(tHigh, b);
}

}   // namespace

// Bounds with an axis running backward or a value that is not finite are no box to test.
void CPEnemyGrid::CopyBounds(SPCandidate& found)
{
    const CPAabb& bounds = found.object->GetCollisionBounds();
    const Vec3& lo = bounds.GetMin();
    const Vec3& hi = bounds.GetMax();
    found.lo[0] = lo.x, found.lo[1] = lo.y, found.lo[2] = lo.z;
    found.hi[0] = hi.x, found.hi[1] = hi.y, found.hi[2] = hi.z;
    found.always = !IsFinite(lo) || !IsFinite(hi) || lo.x > hi.x || lo.y > hi.y || lo.z > hi.z;
    found.pad = found.always ? 0.0f : float(Pad(std::max(std::fabs(lo.x), std::fabs(hi.x)),
                                                std::max(std::fabs(lo.y), std::fabs(hi.y)),
                                                std::max(std::fabs(lo.z), std::fabs(hi.z)), 0.0));
}

bool CPEnemyGrid::SPCandidate::MayMeetSphere(const Vec3& centre, float radius) const
{
    if (always)
        return true;
    const double p[3] = {centre.x, centre.y, centre.z};
    const double reach = std::fabs(double(radius)) + double(pad) + Pad(p[0], p[1], p[2], double(radius));
    double distanceSq = 0.0;
    for (int axis = 0; axis < 3; ++axis) {
        const double outside = std::max({double(lo[axis]) - p[axis], p[axis] - double(hi[axis]), 0.0});
        distanceSq += outside * outside;
    }
    return distanceSq <= reach * reach;
}

bool CPEnemyGrid::SPCandidate::MayMeetSegment(const Vec3& start, const Vec3& direction, float length) const
{
    if (always)
        return true;
    const double s[3] = {start.x, start.y, start.z}, v[3] = {direction.x, direction.y, direction.z};
    const double widen = double(pad) + Pad(s[0], s[1], s[2], double(length));
    // A negative length tests the middle point at least: the range between 0 and length holds it.
    double tLow = std::min(0.0, double(length)), tHigh = std::max(0.0, double(length));
    for (int axis = 0; axis < 3 && tLow <= tHigh; ++axis)
        ClipToSlab(s[axis], v[axis], double(lo[axis]) - widen, double(hi[axis]) + widen, tLow, tHigh);
    return tLow <= tHigh;
}

void CPEnemyGrid::Build(const std::list<CPPtr<CPGameObject>>& objects)
{
    m_entries.clear();
    m_byOrder.clear();
    m_first.clear();
    m_everywhere.clear();
    m_nextOrder = 0;
    m_live = 0;
    m_built = true;
    for (const CPPtr<CPGameObject>& object : objects) {
        if (object)
            Append(object.Get(), m_nextOrder);
        else
            m_byOrder.push_back(kNone);          // a null entry keeps its place in the order
        ++m_nextOrder;
    }
    Layout();
    for (uint32_t i = 0; i < uint32_t(m_entries.size()); ++i)
        File(i);
}

void CPEnemyGrid::Clear()
{
    m_built = false;
    m_entries.clear();
    m_byOrder.clear();
    m_first.clear();
    m_everywhere.clear();
    m_live = 0;
}

void CPEnemyGrid::Add(CPGameObject* object)
{
    if (!m_built || !object)
        return;
    File(Append(object, m_nextOrder++));
}

void CPEnemyGrid::Remove(const CPGameObject* object)
{
    for (uint32_t i = Head(object); i != kNone; i = m_entries[i].nextSame)
        Kill(i);
    m_first.erase(object);
}

void CPEnemyGrid::Refile(const CPGameObject* object)
{
    for (uint32_t i = Head(object); i != kNone; i = m_entries[i].nextSame) {
        SPRange range;
        const bool inCells = Place(*m_entries[i].found.object, range);
        SPEntry& entry = m_entries[i];
        if (!entry.live)
            continue;
        if (inCells == !entry.everywhere && (!inCells || range == entry.range)) {
            CopyBounds(entry.found);             // filed where it already is
            continue;
        }
        // A new entry in the old one's place in the order; the old one is left for dead.
        Kill(i);
        File(Append(m_entries[i].found.object, m_entries[i].order));
    }
}

const std::vector<CPEnemyGrid::SPCandidate>* CPEnemyGrid::NearSphere(const Vec3& centre, float radius)
{
    if (!m_built || !IsFinite(centre) || !std::isfinite(radius))
        return nullptr;
    const double r = std::fabs(double(radius));
    const double pad = Pad(centre.x, centre.y, r, 0.0);
    const SPRange range = Cells(centre.x - r - pad, centre.y - r - pad, centre.x + r + pad, centre.y + r + pad);
    if (TooWide(range.Count()))
        return nullptr;
    BeginAnswer();
    TakeCells(range);
    return FinishAnswer();
}

const std::vector<CPEnemyGrid::SPCandidate>* CPEnemyGrid::NearSegment(const Vec3& start, const Vec3& direction, float length)
{
    if (!m_built || !IsFinite(start) || !IsFinite(direction) || !std::isfinite(length))
        return nullptr;
    const SPBand band(start, direction, length);
    const int c0 = Column(band.xLow - band.pad), c1 = Column(band.xHigh + band.pad);
    int cells = 0;
    for (int c = c0; m_nx > 0 && c <= c1; ++c)
        cells += BandColumn(band, c).Count();
    if (TooWide(cells))
        return nullptr;
    BeginAnswer();
    for (int c = c0; m_nx > 0 && c <= c1; ++c)
        TakeCells(BandColumn(band, c));
    return FinishAnswer();
}

CPEnemyGrid::SPBand::SPBand(const Vec3& start, const Vec3& direction, float length)
    : x0(start.x), y0(start.y),
      x1(double(start.x) + double(direction.x) * double(length)),
      y1(double(start.y) + double(direction.y) * double(length))
{
    xLow = std::min(x0, x1), xHigh = std::max(x0, x1);
    yLow = std::min(y0, y1), yHigh = std::max(y0, y1);
    pad = Pad(x0, y0, x1, y1);
}

// The segment's rows within one column: its heights over the column's stretch of x (widened by
// the pad, and without end at the grid's edges, which stand for everything beyond them).
CPEnemyGrid::SPRange CPEnemyGrid::BandColumn(const SPBand& band, int column) const
{
    const double from = column == 0 ? -HUGE_VAL : m_x0 + double(column) * m_cell - band.pad;
    const double to = column == m_nx - 1 ? HUGE_VAL : m_x0 + double(column + 1) * m_cell + band.pad;
    double yA = band.yLow, yB = band.yHigh;
    if (band.xHigh > band.xLow) {
        const double a = std::min(std::max(from, band.xLow), band.xHigh);
        const double b = std::min(std::max(to, band.xLow), band.xHigh);
        const double slope = (band.y1 - band.y0) / (band.x1 - band.x0);
        const double ya = band.y0 + (a - band.x0) * slope, yb = band.y0 + (b - band.x0) * slope;
        yA = std::max(std::min(ya, yb), band.yLow);
        yB = std::min(std::max(ya, yb), band.yHigh);
    }
    return SPRange{column, column, Row(yA - band.pad), Row(yB + band.pad)};
}

uint32_t CPEnemyGrid::Append(CPGameObject* object, uint32_t order)
{
    SPEntry entry;
    entry.found.object = object;
    entry.order = order;
    entry.nextSame = Head(object);
    const uint32_t index = uint32_t(m_entries.size());
    m_entries.push_back(entry);
    m_first[object] = index;
    if (order == m_byOrder.size())
        m_byOrder.push_back(index);
    else
        m_byOrder[order] = index;
    ++m_live;
    return index;
}

uint32_t CPEnemyGrid::Head(const CPGameObject* object) const
{
    if (!m_built)
        return kNone;
    const auto first = m_first.find(object);
    return first == m_first.end() ? kNone : first->second;
}

void CPEnemyGrid::Kill(uint32_t index)
{
    if (m_entries[index].live) {
        m_entries[index].live = false;
        --m_live;
    }
}

// A cell size that keeps the grid near two cells per object and never below kMinCell.
void CPEnemyGrid::Layout()
{
    double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
    size_t placed = 0;
    for (const SPEntry& entry : m_entries) {
        double a, b, c, d;
        if (!FlatBounds(*entry.found.object, a, b, c, d))
            continue;
        x0 = std::min(x0, a), y0 = std::min(y0, b), x1 = std::max(x1, c), y1 = std::max(y1, d);
        ++placed;
    }
    m_nx = m_ny = 0;
    if (placed == 0) {
        m_cells.clear();
        return;
    }
    const double most = double(std::max(kFewestCells, placed * kCellsPerObject));
    const double width = x1 - x0, depth = y1 - y0;
    m_cell = std::max({double(kMinCell), std::sqrt(width * depth / most),
                       width / kMostCellsAcross, depth / kMostCellsAcross});
    while ((std::floor(width / m_cell) + 1.0) * (std::floor(depth / m_cell) + 1.0) > most)
        m_cell *= 1.25;
    m_x0 = x0, m_y0 = y0;
    m_nx = int(std::floor(width / m_cell)) + 1;
    m_ny = int(std::floor(depth / m_cell)) + 1;
    m_cells.resize(size_t(m_nx) * size_t(m_ny));
    for (std::vector<uint32_t>& cell : m_cells)
        cell.clear();
}

bool CPEnemyGrid::Place(const CPGameObject& object, SPRange& range) const
{
    double x0, y0, x1, y1;
    if (m_nx == 0 || !FlatBounds(object, x0, y0, x1, y1))
        return false;
    range = Cells(x0, y0, x1, y1);
    return range.Count() <= kMaxCellsPerObject;
}

void CPEnemyGrid::File(uint32_t index)
{
    SPEntry& entry = m_entries[index];
    entry.everywhere = !Place(*entry.found.object, entry.range);
    CopyBounds(entry.found);
    if (entry.everywhere) {
        m_everywhere.push_back(index);
        return;
    }
    for (int c = entry.range.c0; c <= entry.range.c1; ++c) {
        for (int r = entry.range.r0; r <= entry.range.r1; ++r)
            m_cells[size_t(c) * size_t(m_ny) + size_t(r)].push_back(index);
    }
}

int CPEnemyGrid::Column(double x) const { return Cell(x, m_x0, m_cell, m_nx); }
int CPEnemyGrid::Row(double y) const { return Cell(y, m_y0, m_cell, m_ny); }

CPEnemyGrid::SPRange CPEnemyGrid::Cells(double x0, double y0, double x1, double y1) const
{
    if (m_nx == 0)
        return SPRange{0, -1, 0, -1};
    return SPRange{Column(x0), Column(x1), Row(y0), Row(y1)};
}

// Visiting more cells than the list has objects costs more than walking the list.
bool CPEnemyGrid::TooWide(int cells) const
{
    return size_t(cells) > 2 * m_live + kFewestCells;
}

void CPEnemyGrid::BeginAnswer()
{
    m_taken.clear();
    if (++m_stamp == 0) {                        // wrapped: no entry may look taken already
        for (SPEntry& entry : m_entries)
            entry.stamp = 0;
        m_stamp = 1;
    }
    for (uint32_t index : m_everywhere)
        Take(index);
}

void CPEnemyGrid::Take(uint32_t index)
{
    SPEntry& entry = m_entries[index];
    if (!entry.live || entry.stamp == m_stamp)
        return;
    entry.stamp = m_stamp;
    m_taken.push_back(entry.order);
}

void CPEnemyGrid::TakeCells(const SPRange& range)
{
    for (int c = range.c0; c <= range.c1; ++c) {
        for (int r = range.r0; r <= range.r1; ++r) {
            for (uint32_t index : m_cells[size_t(c) * size_t(m_ny) + size_t(r)])
                Take(index);
        }
    }
}

// The taken places in the list's order: a large answer is read off a bitmap of the places, a
// small one sorted.
const std::vector<CPEnemyGrid::SPCandidate>* CPEnemyGrid::FinishAnswer()
{
    m_answer.clear();
    const size_t words = (m_byOrder.size() + 63) / 64;
    if (words <= kBitmapWordsPerObject * m_taken.size()) {
        m_bits.assign(words, 0);
        for (uint32_t order : m_taken)
            m_bits[order / 64] |= uint64_t(1) << (order % 64);
        for (size_t word = 0; word < words; ++word) {
            for (uint64_t bits = m_bits[word]; bits; bits &= bits - 1)
                m_answer.push_back(FoundAt(uint32_t(word * 64 + size_t(__builtin_ctzll(bits)))));
        }
        return &m_answer;
    }
    std::sort(m_taken.begin(), m_taken.end());
    for (uint32_t order : m_taken)
        m_answer.push_back(FoundAt(order));
    return &m_answer;
}
