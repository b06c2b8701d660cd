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
// Its parts with a job of their own: the level file's reader (PLevelLoader.h), the parking grid
// of the moving objects asleep (PParkingGrid.h) and the checkpoint route (PCheckpointRoute.h).
//
// Its life (PLevelLoad.cpp, PLevelUpdate.cpp, PLevelRun.cpp): Load reads a ".lvl" file and
// builds the world and the car; Start puts the level into the kernel (the light updater at 30,
// the AI at 100, the physics at 400, the level update at 500); Update is the running level's
// frame; Stop takes it out of motion; the destructor (after a stop it runs itself when the level
// is still started) lets everything go. A level is started once: a second Start, or one after a
// stop or a failed load, is refused.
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
#include "world/level/PCamera.h"
#include "world/level/PCheckpointRoute.h"
#include "world/level/PEnemyGrid.h"
#include "world/level/PLevelLoader.h"
#include "world/level/PObjectVisitor.h"
#include "world/level/PLevelBranch.h"
#include "world/level/PParkingGrid.h"
#include "world/player/PPlayer.h"

#include <list>
#include <string>
#include <utility>
#include <vector>

class CPPerspectiveCamera;
class CPRenderBlock;

class CPLevel : public IPDeviceResource, public CPSingleton<CPLevel> {
public:
    static constexpr float kActiveRange = 80.0f;   // the car's neighbourhood, in x and in y
    static constexpr float kCellSize = CPParkingGrid::kCellSize;           // parking cell and land tile
    static constexpr float kDefaultExtent = CPParkingGrid::kDefaultExtent; // width and depth before a load
    static constexpr int   kWakePriority = frame_order::kWokenObjects; // objects woken up
    static constexpr int   kModelLayer = CPLevelLoader::kModelLayer;       // render layer of the level's models
    static constexpr float kMaxExtent = CPParkingGrid::kMaxExtent;         // widest and deepest level
    static constexpr float kCarStartHeight = SPLevelContents::kCarStartHeight; // the car's z at the start
    static constexpr float kCheckpointRadius2 = CPCheckpointRoute::kPassRadius2; // passes a checkpoint
    static constexpr float kStartTime = 600.0f;    // seconds on the level timer at the start
    static constexpr float kBorderDepth = 10.0f;   // the fog ring along every edge; its outer half is a wall
    static constexpr int   kLightPriority = frame_order::kLight;
    static constexpr int   kAIPriority = frame_order::kAI;
    static constexpr int   kPhysicsPriority = frame_order::kPhysics;
    static constexpr int   kUpdatePriority = frame_order::kLevelUpdate;
    static constexpr int   kCameraLayer = 16;      // the chase camera's layer (shadow matrix)
    static constexpr int   kIdentityLayer = 17;

    enum class EPState { Empty, Loaded, Failed, Started, Stopped };

    // An empty level (no car, no camera, no tree, width and depth 10), now the current one.
    CPLevel();
    // Releases the car, the camera, the enemy objects, the active objects, the tree, the level
    // model, the updaters (stopped first, since they do not count the level), the shown
    // checkpoint, the checkpoints and the sources; then whatever is still parked. Clears the
    // current level only when it is this one.
    ~CPLevel() override;
    CPLevel(const CPLevel&) = delete;
    CPLevel& operator=(const CPLevel&) = delete;

    // --- IPDeviceResource ---
    void OnLostDevice() override {}
    void OnResetDevice() override { RestoreLight(); }

    std::string GetClassName() const { return "CPLevel"; }

    // --- Life (PLevelRun.cpp) ---
    // What the scripts' InitLevel does: a live current level is stopped when started and
    // destroyed first (logged); then a new level, now current, loads the named level. Answers
    // the new level (also when its load failed: it stays current, empty and unstartable). Null
    // when memory ran out in the load (logged): the half-built level is destroyed, none is
    // current, and the model loader, the physics and the enemy types are left as before the
    // call.
    static CPLevel* InitLevel(const std::string& name);
    // What DeleteLevel does: destroys the current level, if any (stopping it first when it is
    // still started).
    static void DeleteLevel();
    // The start: the first time bonus, the tasks into the kernel, the camera onto its layer,
    // the updaters, the car and the level model awake, the first checkpoint, the timer and the
    // scripts told. False (logged) unless the level was loaded and never started, and when
    // memory runs out for the time bonus (the one thing the start builds): the level then stays
    // loaded and unstarted, as before the call.
    bool Start();
    // The stop (the scripts' StopLevel): particles and shots cleared, the level model, the
    // active objects (deactivated, then let go), the car and the tree's objects put to sleep,
    // the enemies gone, the AI and physics tasks and both updaters stopped, the parking grid
    // freed. Nothing for a level that is not started.
    void Stop();
    EPState GetState() const { return m_state; }
    const std::string& GetName() const { return m_name; }
    // The level updater and the light updater while the level runs; empty before the start and
    // after the stop.
    CPPtr<CPObjUpdater> GetLevelUpdater() const { return m_levelUpdater; }
    CPPtr<CPObjUpdater> GetLightUpdater() const { return m_lightUpdater; }

    // --- Loading (PLevelLoad.cpp) ---
    // Builds the level from "Data\Levels\<name>.lvl" (read by CPLevelLoader): objects, fog
    // border, grid, level model, ground, tree, land, the AI's data, the car with its camera,
    // body, controller, weapon and equipment. False (logged) when the file cannot be opened:
    // nothing is built. A damaged file builds what it holds up to the damage (logged). Only an
    // empty level loads.
    bool Load(const std::string& name);
    // Where the car starts: the default of the level's name until a "player" record.
    const Vec3& GetCarStart() const { return m_carStart; }
    const D3DXQUATERNION& GetCarStartRotation() const { return m_carStartRotation; }
    const D3DXMATRIX& GetShadowMatrix() const { return m_shadowMatrix; }

    // --- Running (PLevelUpdate.cpp) ---
    // The running level's frame: the timer, the active area, the car (put back when it fell
    // below the ground), the tree's waking, the camera target, the listener, the checkpoint, the
    // heading and the AI's view of the car, the camera, the drawing. A physics world that ran
    // out of memory (in a frame or a script's step) ends the level first: it is stopped, with a
    // line, and "main" hears "level_failed", once per level as for the timer.
    void Update();
    // Drops the awake moving objects that fell below the ground, parks those that left the
    // car's square of +-80 and wakes the parked ones inside it.
    void UpdateActiveArea();
    // The car aims (and fires while its trigger is set); nothing without a car.
    void SetWeaponPos(const Vec3* aimPoint, CPPtr<CPGameObject> target);
    // The car's forward axis (its local -y) and up axis (its local z) in the world.
    static Vec3 ForwardAxis(const CPGameObject& car);
    static Vec3 UpAxis(const CPGameObject& car);
    // The angle from the x axis toward the y axis of the forward axis flattened onto the ground,
    // in [-pi, pi]; previous when the flattened axis has no length (the car on its nose). flat
    // receives the unit flattened axis (unchanged then).
    static float Heading(const Vec3& forward, float previous, Vec3* flat);
    // Places the 3-D listener at (0, 0, 5), standing still.
    virtual void ResetListener();
    // Copies the sun into the renderer's lights while it holds fewer than 30; nothing without a
    // renderer.
    void RestoreLight();

    // --- Bodies below the ground (PLevelFallen.cpp) ---
    // Whether the object's origin (its centre of mass) lies more than a unit below the ground:
    // it fell out of the level.
    static bool IsBelowGround(const CPGameObject& object);
    // Remembers the car's place while it stands upright on the ground inside the fog ring; a
    // car below the ground is put back there (logged), upright as it stood, at the start's
    // height and standing still. The start is the first safe place. Called by Update.
    void KeepCarInLevel();
    // The car (and its body) at that position and rotation, standing still.
    void PlaceCar(const Vec3& position, const D3DXQUATERNION& rotation);
    const Vec3& GetSafeCarPosition() const { return m_safeCarPosition; }

    // --- Extent and the parking grid (PParkingGrid.h) ---
    // Width (along x) and depth (along y) of the level, centred at the origin: the grid is made
    // anew for them, empty (CPParkingGrid::SetExtent).
    void SetExtent(float width, float depth) { m_grid.SetExtent(width, depth); }
    float GetWidth() const { return m_grid.GetWidth(); }
    float GetDepth() const { return m_grid.GetDepth(); }
    const CPParkingGrid& GetParkingGrid() const { return m_grid; }
    // Appends a moving object to its position's cell; an object outside the grid is not parked.
    void ParkObject(CPPtr<CPGameObject> object) { m_grid.Park(std::move(object)); }
    // Lets go of every parked object (the level's stop).
    void FreeParkingGrid() { m_grid.Clear(); }

    // --- Objects ---
    // The moving objects that are awake, in order.
    const CPObjectList& GetActiveObjects() const { return m_active; }
    void AddActiveObject(CPPtr<CPGameObject> object) { m_active.push_back(object); }
    // The objects of the live enemies; the AI appends and removes them.
    void AddEnemyObject(CPPtr<CPGameObject> object);
    // Erases every entry that holds this object.
    void RemoveEnemyObject(CPPtr<CPGameObject> object);
    const CPObjectList& GetEnemyObjects() const { return m_enemies; }
    // The AI's pass: from IndexEnemies to ForgetEnemies the queries find the enemy objects
    // through a grid of their collision bounds as they stand (PEnemyGrid.h), not by walking the
    // list; the answers are the walk's, object for object and in its order. Meanwhile nothing
    // but the enemies' own ticks may move an enemy object, and a tick that changes one's bounds
    // says so (RefileEnemyObject). Adding and removing enemy objects keeps the grid true.
    void IndexEnemies() { m_enemyGrid.Build(m_enemies); }
    void ForgetEnemies() { m_enemyGrid.Clear(); }
    bool AreEnemiesIndexed() const { return m_enemyGrid.IsBuilt(); }
    void RefileEnemyObject(const CPPtr<CPGameObject>& object) { m_enemyGrid.Refile(object.Get()); }
    // The static objects gathered for the tree (scenery and massless objects), in order; empty
    // again once the tree is built.
    const std::vector<CPPtr<CPGameObject>>& GetStaticObjects() const { return m_staticObjects; }
    void AddStaticObject(CPPtr<CPGameObject> object) { m_staticObjects.push_back(object); }
    // Builds the tree over the gathered static objects (Build, then Split from depth 0) and lets
    // go of the gathering list; the root replaces any earlier tree.
    void BuildTree();
    CPPtr<CPLevelBranch> GetRootBranch() const { return m_root; }
    CPPtr<CPGameObject> GetLevelModel() const { return m_levelModel; }

    // --- The car, the camera, the sun ---
    void SetPlayer(CPPtr<CPPlayer> player) { m_player = player; }
    CPPtr<CPPlayer> GetPlayer() const { return m_player; }
    // Makes the chase camera when the level has none yet (the loader does it once).
    void CreateCamera();
    // The chase camera (counted); empty before CreateCamera.
    CPPtr<CPCamera> GetCamera() const { return m_camera; }
    const D3DLIGHT9& GetSunLight() const { return m_sun; }

    // --- State the update and the scripts share ---
    bool  IsFailed() const { return m_failed; }
    float GetTimeLeft() const { return m_timeLeft; }
    void  SetTimeLeft(float seconds) { m_timeLeft = seconds; }
    float GetCarSpeed() const { return m_carSpeed; }
    float GetHeading() const { return m_heading; }          // radians, in [-pi, pi]
    bool  GetFireRequest() const { return m_fireRequest; }
    void  SetFireRequest(bool request) { m_fireRequest = request; }
    // The enemy sources by name, from the level file.
    const CPHashMap<Vec3>& GetSources() const { return m_sources; }

    // --- Checkpoints (PCheckpointRoute.h) ---
    const CPCheckpointRoute& GetCheckpointRoute() const { return m_route; }
    // The shown checkpoint's object; empty when none is shown.
    CPPtr<CPGameObject> GetCurrentCheckpoint() const { return m_route.GetShown(); }
    // The scripts' ShowCheckPoint (CPCheckpointRoute::ShowNext).
    void ShowNextCheckpoint() { m_route.ShowNext(); }
    // The scripts' ChangeCheckpointPosition (CPCheckpointRoute::MoveShown).
    void MoveCurrentCheckpoint(float x, float y) { m_route.MoveShown(x, y); }
    // The entry of the checkpoint to reach next; null when every checkpoint is passed.
    const SPLevelCheckpoint* GetTargetCheckpoint() const { return m_route.GetTarget(); }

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
    // Hands the same objects, in the same order, to the visitor (nothing is gathered).
    void VisitObjectsInRadius(const Vec3& centre, float radius, IPObjectVisitor& visitor);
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
    // The enemy objects the segment picks, in list order; any hit sets hit.
    void PickEnemies(SPLevelQuery& query, bool& hit);
    // The enemy objects whose collision bounds meet the sphere, in list order.
    void VisitEnemies(const Vec3& centre, float radius, IPObjectVisitor& visitor);
    // Load's steps.
    void TakeContents(SPLevelContents& contents);
    void BuildCar();
    // Update's steps.
    // "level_failed" to "main", once per level.
    void Fail();
    // When the physics world ran out of memory: the level stopped with a line, and failed; true.
    bool EndIfPhysicsRanOut();
    void DrawCheckpoint();
    void DrawFrame();
    // Wakes the parked objects near the car: into the active list and the physics, activated.
    void WakeNear(const Vec3& car);
    // Puts one awake object to sleep into its cell (or drops it outside the grid).
    void ParkActive(CPPtr<CPGameObject> object);
    // Takes one awake object out of play: deactivated, out of the physics, its body freed.
    static void TakeOutOfPlay(CPGameObject& object);
    // Inside the fog ring, on the ground and upright.
    bool IsSafeCarPlace(const CPGameObject& car) const;


    bool                             m_failed = false;
    CPHashMap<Vec3>                  m_sources{100};      // enemy source positions by name
    CPCheckpointRoute                m_route;             // the checkpoints and the one shown
    CPPtr<CPObjUpdater>              m_levelUpdater;
    CPPtr<CPObjUpdater>              m_lightUpdater;
    CPPtr<CPGameObject>              m_levelModel;        // "<level name>.rdf"
    CPPtr<CPLevelBranch>             m_root;
    CPObjectList                     m_active;            // moving objects awake
    CPParkingGrid                    m_grid;              // moving objects asleep; the extent
    CPObjectList                     m_enemies;           // the live enemies' objects
    CPEnemyGrid                      m_enemyGrid;         // built during the AI's pass only
    CPPtr<CPCamera>                  m_camera;
    D3DLIGHT9                        m_sun{};
    float                            m_timeLeft = 0.0f;   // seconds
    float                            m_carSpeed = 0.0f;
    CPPtr<CPPlayer>                  m_player;            // the player's car; may be empty
    bool                             m_fireRequest = false;
    float                            m_heading = 0.0f;
    std::vector<CPPtr<CPGameObject>> m_staticObjects;     // gathered for the tree
    static inline CPLevel*           s_madeLevel = nullptr; // InitLevel's, which DeleteLevel destroys
    EPState                          m_state = EPState::Empty;
    std::string                      m_name;
    Vec3                             m_carStart{100.0f, 100.0f, kCarStartHeight};
    D3DXQUATERNION                   m_carStartRotation{0.0f, 0.0f, 0.0f, 1.0f};
    Vec3                             m_safeCarPosition{100.0f, 100.0f, kCarStartHeight}; // the car's last safe place
    D3DXQUATERNION                   m_safeCarRotation{0.0f, 0.0f, 0.0f, 1.0f};
    D3DXMATRIX                       m_shadowMatrix{};
};
