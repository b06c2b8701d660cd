// PLevel.h - the world of one mission: ground and border, the static objects in their box tree,
// the moving objects (awake near the car, parked in a grid of 10-unit cells elsewhere), the
// enemies' objects, checkpoints, enemy sources, the sun, the level timer, the chase camera and
// the player's car.
//
// Exactly one level is current at a time: the constructor makes the new level current
// (GetInstance) and the destructor clears the pointer only when it still points at this level,
// so destroying an older level never loses a newer one. While a level is current, the physics
// reaches the player's car through it (physics/PPlayerCar.h).
//
// The level answers the spatial questions of shots, enemies and scripts (PLevelQueries.cpp):
// what a segment hits first, what lies within a sphere, which enemies lie in a wedge. Static
// objects are found through the tree; moving objects, the car and the enemies one by one and
// only near the car. A level without a car (a failed load, a test) answers from the tree alone.
//
// Its generated scenery (PLevelGround.cpp): a ring of fog tiles, the ground quad that becomes
// the physics terrain, and a carpet of 10 x 10 land tiles, laid out from width and depth alone.
//
// Ownership: the level owns everything its counted pointers and lists hold; objects shared with
// the renderer, the physics world and the AI live until their last holder lets go. The parking
// grid is emptied by the level's stop (FreeParkingGrid), or at the latest by the destructor.
#pragma once
#include "Render/IPDeviceResource.h"
#include "core/PHashMap.h"
#include "core/PObjUpdater.h"
#include "core/PPtr.h"
#include "core/PSingleton.h"
#include "platform/d3d/PD3D9Types.h"
#include "platform/steer/Vec3.h"
#include "scene/PGameObject.h"
#include "scene/PLevelQuery.h"
#include "world/PCamera.h"
#include "world/PLevelBranch.h"
#include "world/PPlayer.h"

#include <list>
#include <string>
#include <vector>

class CPPerspectiveCamera;
class CPRenderBlock;

using CPObjectList = std::list<CPPtr<CPGameObject>>;

// One checkpoint of the level, in file order.
struct SPLevelCheckpoint {
    std::string         numberText;   // the number as written in the record's name
    int                 number = 0;
    CPPtr<CPGameObject> object;
};

class CPLevel : public IPDeviceResource, public CPSingleton<CPLevel> {
public:
    static constexpr float kActiveRange = 80.0f;   // the car's neighbourhood, in x and in y
    static constexpr float kCellSize = 10.0f;      // parking cell and land tile
    static constexpr float kDefaultExtent = 10.0f; // width and depth before a load
    static constexpr int   kWakePriority = 200;    // kernel priority of objects woken up
    static constexpr int   kModelLayer = 20;       // render layer of the level's models
    // Widest and deepest level: the grid and the land carpet are sized from the extent, so a
    // damaged size must not ask for millions of cells (200 x 200 cells at most).
    static constexpr float kMaxExtent = 2000.0f;

    // An empty level (no car, no camera, no tree, width and depth 10), now the current one.
    CPLevel();
    // Releases the car, the camera, the enemy objects, the active objects, the tree, the level
    // model, the updaters (stopped first, since they do not count the level), the current
    // checkpoint, the checkpoints and the sources; then whatever is still parked. Clears the
    // current level only when it is this one.
    ~CPLevel() override;
    CPLevel(const CPLevel&) = delete;
    CPLevel& operator=(const CPLevel&) = delete;

    // --- IPDeviceResource ---
    void OnLostDevice() override {}
    void OnResetDevice() override { RestoreLight(); }

    std::string GetClassName() const { return "CPLevel"; }
    // Places the 3-D listener at (0, 0, 5), standing still.
    virtual void ResetListener();
    // Copies the sun into the renderer's lights while it holds fewer than 30; nothing without a
    // renderer.
    void RestoreLight();

    // --- Extent and the parking grid ---
    // Width (along x) and depth (along y) of the level, centred at the origin; the grid gets
    // truncate(width / 10) columns and truncate(depth / 10) rows, all empty (anything parked
    // before is let go). Negative or non-finite sizes count as 0, sizes beyond kMaxExtent as
    // kMaxExtent (logged).
    void SetExtent(float width, float depth);
    float GetWidth() const { return m_width; }
    float GetDepth() const { return m_depth; }
    int GetColumns() const { return m_nx; }
    int GetRows() const { return m_ny; }
    // The cell index (column x rows + row) of a position; -1 outside the grid.
    int GetCell(float x, float y) const;
    // Appends a moving object to its position's cell; an object outside the grid is not parked.
    void ParkObject(CPPtr<CPGameObject> object);
    // The objects parked in a cell (empty for an index outside the grid).
    const CPObjectList& GetParkedObjects(int cell) const;
    // Lets go of every parked object (the level's stop).
    void FreeParkingGrid();

    // --- Objects ---
    // The moving objects that are awake, in order.
    CPObjectList& GetActiveObjects() { return m_active; }
    const CPObjectList& GetActiveObjects() const { return m_active; }
    void AddActiveObject(CPPtr<CPGameObject> object) { m_active.push_back(object); }
    // The objects of the live enemies; the AI appends and removes them.
    void AddEnemyObject(CPPtr<CPGameObject> object);
    // Erases every entry that holds this object.
    void RemoveEnemyObject(CPPtr<CPGameObject> object);
    const CPObjectList& GetEnemyObjects() const { return m_enemies; }
    // The static objects gathered for the tree (scenery and massless objects), in order.
    std::vector<CPPtr<CPGameObject>>& GetStaticObjects() { return m_staticObjects; }
    void AddStaticObject(CPPtr<CPGameObject> object) { m_staticObjects.push_back(object); }
    // Builds the tree over the gathered static objects (Build, then Split from depth 0) and lets
    // go of the gathering list; the root replaces any earlier tree.
    void BuildTree();
    CPPtr<CPLevelBranch> GetRootBranch() const { return m_root; }
    void SetRootBranch(CPPtr<CPLevelBranch> root) { m_root = root; }
    void SetLevelModel(CPPtr<CPGameObject> model) { m_levelModel = model; }
    CPPtr<CPGameObject> GetLevelModel() const { return m_levelModel; }

    // --- The car, the camera, the sun ---
    void SetPlayer(CPPtr<CPPlayer> player) { m_player = player; }
    CPPtr<CPPlayer> GetPlayer() const { return m_player; }
    // Makes the chase camera when the level has none yet (the loader does it once).
    void CreateCamera();
    void SetCamera(CPPtr<CPCamera> camera) { m_camera = camera; }
    // The chase camera (counted); empty before CreateCamera.
    CPPtr<CPCamera> GetCamera() const { return m_camera; }
    void SetSunLight(const D3DLIGHT9& light) { m_sun = light; }
    const D3DLIGHT9& GetSunLight() const { return m_sun; }

    // --- State the update and the scripts share ---
    bool  IsFailed() const { return m_failed; }
    void  SetFailed(bool failed) { m_failed = failed; }
    float GetTimeLeft() const { return m_timeLeft; }
    void  SetTimeLeft(float seconds) { m_timeLeft = seconds; }
    float GetCarSpeed() const { return m_carSpeed; }
    void  SetCarSpeed(float speed) { m_carSpeed = speed; }
    float GetHeading() const { return m_heading; }          // radians, in [-pi, pi]
    void  SetHeading(float heading) { m_heading = heading; }
    bool  GetFireRequest() const { return m_fireRequest; }
    void  SetFireRequest(bool request) { m_fireRequest = request; }
    CPHashMap<Vec3>& GetSources() { return m_sources; }
    std::list<SPLevelCheckpoint>& GetCheckpoints() { return m_checkpoints; }
    CPPtr<CPGameObject> GetCurrentCheckpoint() const { return m_currentCheckpoint; }
    void SetCurrentCheckpoint(CPPtr<CPGameObject> checkpoint) { m_currentCheckpoint = checkpoint; }
    CPPtr<CPObjUpdater>& GetLevelUpdater() { return m_levelUpdater; }
    CPPtr<CPObjUpdater>& GetLightUpdater() { return m_lightUpdater; }

    // --- Queries (PLevelQueries.cpp) ---
    // The nearest hit of the segment among the tree and, near the car, the active and enemy
    // objects; never the car. Fills the query's end point; a miss keeps length and hit fields.
    bool CrossSegment(SPLevelQuery& query);
    // The same with the car (tested first among the moving objects) and, when withEnemies, the
    // enemy objects.
    bool CrossRay(SPLevelQuery& query, bool withEnemies);
    // Appends (counted, at the end, each once) what meets the sphere: the tree's objects, the
    // car, the active objects when the car is near, the parked objects of the car's window and
    // the enemy objects, in that order. Without a car only the tree's objects.
    void GetObjectsInRadius(const Vec3* centre, float radius, CPObjectList* out);
    // Appends the enemy objects at (x, y) with line1 . (x, y, 1) > 0 and line2 . (x, y, 1) < 0.
    void GetObjectsBetweenPlanes(const float* line1, const float* line2, CPObjectList* out);
    // Appends copies of the collision boxes of the tree's objects with the collision flag,
    // static meshes first.
    void CollectBoxes(std::vector<CPObb>* out);
    // Whether the segment's middle comes within 80 units of the car, in x and y.
    bool IsNearCar(const SPLevelQuery& query) const;

    // --- Drawing ---
    // Hands the tree's visible leaves to the render block (the renderer's when block is null;
    // nothing without either) as seen by camera (the chase camera's when null).
    void DrawTree(CPPerspectiveCamera* camera = nullptr, CPRenderBlock* block = nullptr);

    // --- Generated scenery (PLevelGround.cpp) ---
    // The four fog corners, then the fog edge tiles along x and along y, appended to the
    // static objects. Tiles whose model cannot be loaded are left out.
    void BuildFogBorder();
    // The ground quad (-w/2..w/2 x -d/2..d/2 at z = 0) handed to the physics world as its
    // terrain mesh; answers the quad's node (not kept by the level).
    CPPtr<CPGameObject> BuildGroundQuad();
    // One land tile per parking cell, row by row, sharing the material of "land.fx" with the
    // level's colour and detail textures, appended to the static objects. levelName names the
    // texture folder ("<levelName>\color.dds", ...).
    void BuildLandTiles(const std::string& levelName);

private:
    // The parked objects of the cells of the car's window that meet the sphere.
    void CollectParked(const Vec3& car, const Vec3& centre, float radius, CPObjectList* out) const;


    bool                             m_failed = false;
    CPHashMap<Vec3>                  m_sources{100};      // enemy source positions by name
    std::list<SPLevelCheckpoint>     m_checkpoints;       // file order
    CPPtr<CPGameObject>              m_currentCheckpoint; // to reach now; empty when none
    CPPtr<CPObjUpdater>              m_levelUpdater;
    CPPtr<CPObjUpdater>              m_lightUpdater;
    CPPtr<CPGameObject>              m_levelModel;        // "<level name>.rdf"
    CPPtr<CPLevelBranch>             m_root;
    CPObjectList                     m_active;            // moving objects awake
    std::vector<CPObjectList>        m_grid;              // parked objects, nx x ny cells
    CPObjectList                     m_enemies;           // the live enemies' objects
    CPPtr<CPCamera>                  m_camera;
    D3DLIGHT9                        m_sun{};
    float                            m_width = kDefaultExtent;
    float                            m_depth = kDefaultExtent;
    float                            m_timeLeft = 0.0f;   // seconds
    float                            m_carSpeed = 0.0f;
    int                              m_nx = 0;            // grid columns (x)
    int                              m_ny = 0;            // grid rows (y)
    CPPtr<CPPlayer>                  m_player;            // the player's car; may be empty
    bool                             m_fireRequest = false;
    float                            m_heading = 0.0f;
    std::vector<CPPtr<CPGameObject>> m_staticObjects;     // gathered for the tree
};
