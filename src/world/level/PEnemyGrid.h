// PEnemyGrid.h - a grid of cells over the ground plane that finds, for a sphere or a segment, the
// enemy objects whose collision bounds may meet it, without walking the whole enemy list.
//
// The level builds it for the AI's pass (CPLevel::IndexEnemies): every enemy asks the level
// several questions per tick (the ground ray, the obstacle sphere, the rays toward the car), and
// walking the list for each made the pass grow with the square of the enemies. Within the pass
// only the AI moves enemy objects, and it tells the level when it does (Add, Remove, Refile), so
// the grid stays true until the pass ends and the level forgets it.
//
// What it answers is a superset: every object whose bounds may meet the region (padded well
// beyond rounding), each once and in the enemy list's order, with a copy of the bounds it was
// filed by. The caller tries each candidate's copy first (SPCandidate::MayMeetSphere and
// MayMeetSegment, widened as the cells are), so a candidate beside the question costs no visit
// to its object; then it runs the same exact test it runs on the list, so the objects found,
// their order and every nearest-hit tie come out as the plain walk gives them. A segment test
// asks the copy with the length the query has come down to, so the objects beyond the nearest
// hit so far are passed over as cheaply. Objects it cannot place in cells (bounds that are empty, not
// finite or spread over too many cells) are candidates of every question. A question it cannot
// answer cheaply (not built, a value that is not finite, a region of more cells than the list has
// objects) answers null: the caller walks the list.
//
// Ownership: none. The level's enemy list holds the objects; the grid keeps plain pointers to
// them and must hear of every removal while it is built.
#pragma once
#include "platform/steer/Vec3.h"

#include <cstdint>
#include <list>
#include <unordered_map>
#include <vector>

template <class T> class CPPtr;
class CPGameObject;

class CPEnemyGrid {
public:
    static constexpr float kMinCell = 4.0f;      // world units; about two enemies across
    static constexpr int   kMaxCellsPerObject = 16;

    // An object of an answer and its collision bounds as filed, widened beyond rounding: when a
    // question fails on them (in double precision) its exact test fails on the object.
    struct SPCandidate {
        CPGameObject* object = nullptr;
        float         lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
        float         pad = 0.0f;
        bool          always = true;             // bounds not usable as a box: ask the object

        bool MayMeetSphere(const Vec3& centre, float radius) const;
        bool MayMeetSegment(const Vec3& start, const Vec3& direction, float length) const;
    };

    // Files every object of the list by its collision bounds, in list order; replaces what was
    // filed before. Null entries are skipped.
    void Build(const std::list<CPPtr<CPGameObject>>& objects);
    // Forgets everything; questions answer null until the next Build.
    void Clear();
    bool IsBuilt() const { return m_built; }

    // The object was appended to the list: filed after everything else. Nothing when not built.
    void Add(CPGameObject* object);
    // Every entry of the object was erased from the list. Nothing when not built.
    void Remove(const CPGameObject* object);
    // The object's collision bounds changed: its entries are filed anew, keeping their places
    // in the order. Nothing when not built.
    void Refile(const CPGameObject* object);

    // The objects whose collision bounds may lie within radius of centre (a negative radius
    // counts as its size, as the exact test squares it), in list order; null when the caller
    // must walk the list. The answer lives until the next call.
    const std::vector<SPCandidate>* NearSphere(const Vec3& centre, float radius);
    // The objects whose collision bounds may meet the segment from start to
    // start + direction x length, in list order; null when the caller must walk the list.
    const std::vector<SPCandidate>* NearSegment(const Vec3& start, const Vec3& direction, float length);

private:
    static constexpr uint32_t kNone = 0xFFFFFFFFu;

    // A rectangle of cells, columns c0..c1 and rows r0..r1; empty when either runs backward.
    struct SPRange {
        int c0 = 0, c1 = -1, r0 = 0, r1 = -1;
        int Count() const { return c0 > c1 || r0 > r1 ? 0 : (c1 - c0 + 1) * (r1 - r0 + 1); }
        bool operator==(const SPRange& o) const { return c0 == o.c0 && c1 == o.c1 && r0 == o.r0 && r1 == o.r1; }
    };
    // One list entry of an object.
    struct SPEntry {
        SPCandidate   found;                     // the object and its bounds as filed
        uint32_t order = 0;                      // place in the enemy list
        uint32_t stamp = 0;                      // the last question that took it
        uint32_t nextSame = kNone;               // the object's next entry
        bool     live = true;
        bool     everywhere = false;             // a candidate of every question, in no cell
        SPRange  range;                          // its cells unless everywhere
    };
    // A segment's ends on the ground plane, its extent and its pad.
    struct SPBand {
        SPBand(const Vec3& start, const Vec3& direction, float length);
        double x0, y0, x1, y1;
        double xLow, xHigh, yLow, yHigh;
        double pad;
    };

    uint32_t Append(CPGameObject* object, uint32_t order); // a new live entry, not yet filed
    uint32_t Head(const CPGameObject* object) const;       // its newest entry; kNone
    void    Kill(uint32_t index);
    void    Layout();
    bool    Place(const CPGameObject& object, SPRange& range) const; // false: everywhere
    void    File(uint32_t index);
    static void CopyBounds(SPCandidate& found);
    int     Column(double x) const;
    int     Row(double y) const;
    SPRange Cells(double x0, double y0, double x1, double y1) const;
    SPRange BandColumn(const SPBand& band, int column) const;
    bool    TooWide(int cells) const;
    void    BeginAnswer();
    void    Take(uint32_t index);
    void    TakeCells(const SPRange& range);
    const std::vector<SPCandidate>* FinishAnswer();
    const SPCandidate& FoundAt(uint32_t order) const { return m_entries[m_byOrder[order]].found; }

    std::vector<SPEntry>                              m_entries;
    std::unordered_map<const CPGameObject*, uint32_t> m_first;      // each object's newest entry
    std::vector<std::vector<uint32_t>>                m_cells;      // entry indices, column-major
    std::vector<uint32_t>                             m_everywhere; // entry indices
    std::vector<uint32_t>                             m_byOrder;    // place in the list -> live entry
    std::vector<uint32_t>                             m_taken;      // places of the answer being gathered
    std::vector<uint64_t>                             m_bits;       // one bit per place
    std::vector<SPCandidate>                          m_answer;
    double   m_x0 = 0.0, m_y0 = 0.0;             // the grid's lower corner
    double   m_cell = kMinCell;
    int      m_nx = 0, m_ny = 0;                 // columns (x) and rows (y); 0 when nothing is placed
    uint32_t m_nextOrder = 0;
    uint32_t m_stamp = 0;
    size_t   m_live = 0;                         // live entries
    bool     m_built = false;
};
