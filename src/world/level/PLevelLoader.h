// PLevelLoader.h - reads one level file, "Data\Levels\<name>.lvl" (layout in
// docs/level-files.md): the extent that sizes the parking grid, the sun light and its shadow
// matrix, the car's start, and the records by kind (the car's start, checkpoints, enemy sources,
// level objects). Each level object's model is read once and copied for every record; the
// copies come back as static objects (for the tree) or moving ones (for the grid) by their mass.
//
// What it reads goes into an SPLevelContents, which the level takes over (CPLevel::Load). A
// damaged file gives what it holds up to the damage: what was not read keeps the contents'
// defaults (an unsized grid, no sun, the car's start at (100, 100)).
//
// Also home to the model helpers the level's generated scenery shares: a model through the
// render-object loader, and a copy of a model with what a copy leaves behind.
#pragma once
#include "core/PFile.h"
#include "core/PPtr.h"
#include "platform/d3d/PD3D9Types.h"
#include "platform/steer/Vec3.h"
#include "scene/PGameObject.h"
#include "world/level/PCheckpointRoute.h"
#include "world/level/PParkingGrid.h"

#include <list>
#include <map>
#include <string>
#include <utility>
#include <vector>

// What a level file gives its level.
struct SPLevelContents {
    static constexpr float kCarStartHeight = 2.5f; // the car's z at the start, whatever the file says

    bool                               sized = false;   // the header was read
    CPParkingGrid                      grid;            // sized by the header, nothing parked
    D3DLIGHT9                          sun{};           // left zero without a light record
    D3DXMATRIX                         shadowMatrix{};  // the sun's shadow onto the ground
    Vec3                               carStart{100.0f, 100.0f, kCarStartHeight};
    D3DXQUATERNION                     carStartRotation{0.0f, 0.0f, 0.0f, 1.0f};
    std::vector<std::pair<std::string, Vec3>> sources;  // enemy sources in file order; a later key wins
    std::list<SPLevelCheckpoint>       checkpoints;     // file order
    std::vector<CPPtr<CPGameObject>>   staticObjects;   // level objects without mass
    std::vector<CPPtr<CPGameObject>>   moving;          // level objects with mass, to be parked
};

class CPLevelLoader {
public:
    static constexpr int kModelLayer = 20;         // render layer of the level's models
    // The longest ".lvl" file read: about fifty times the largest level the game ships (5 KB).
    static constexpr uint32_t kMaxFileBytes = 256 * 1024;
    // What the records' objects (level objects and checkpoints) may hold together: some five
    // to six times what the shipped levels' records build (level3's: 177 nodes, 12,696
    // vertices), so that a level at every bound of its file loads under a script's default
    // memory cap (kMaxExtent). A record's object is a whole model, so without it a small file
    // builds gigabytes (5,400 records of the jeep: 2.5 GB); once a record's object would pass
    // either number, it and every later record's object are left out (one line says so) before
    // anything of them is built.
    static constexpr size_t kMaxObjectNodes = 1024;
    static constexpr size_t kMaxObjectVertices = size_t(64) << 10;
    // The model files one level reads: each is read once and its records get copies, but a
    // record of a new name reads a description and its geometry (a missing one the fall-back
    // model) whatever it builds: 4,500 records of missing names (a 247 KB file) took 1.2 s. The
    // shipped levels read at most 5; a record of a model past the bound is left out (one line
    // says so), the records of models already read still come.
    static constexpr size_t kMaxModelFiles = 64;

    // The file of the level of that name; nothing is read yet.
    explicit CPLevelLoader(const std::string& name);
    CPLevelLoader(const CPLevelLoader&) = delete;
    CPLevelLoader& operator=(const CPLevelLoader&) = delete;

    // Loads the file; false (logged) when it cannot be opened.
    bool Open();
    // Reads the opened file into contents (the shadow matrix also into the scene's
    // g_levelShadowMatrix, as it is read); a file that ends early is logged and gives what came
    // before. Records whose model cannot be built are left out. Every record of one model file
    // (level objects and checkpoints alike) gets a copy of the one model read.
    void Read(SPLevelContents& contents);

    // The record name without its trailing decimal digits.
    static std::string BaseName(const std::string& name);
    // The checkpoint's number text: from the fourth character, the run of digits and '-'.
    static std::string CheckpointNumberText(const std::string& baseName);
    // The model through the render-object loader; empty without a loader or a model.
    static CPPtr<CPGameObject> LoadModel(const std::string& name, int layer);
    // A copy of a loaded model with everything a copy leaves behind (own boxes, collision flags,
    // parameter texts), node by node.
    static CPPtr<CPGameObject> CopyModel(const CPPtr<CPGameObject>& model);

private:
    bool ReadSun(SPLevelContents& contents);
    bool ReadRecords(SPLevelContents& contents);
    void AddCheckpoint(const std::string& baseName, const float* values, SPLevelContents& contents);
    void AddLevelObject(const std::string& baseName, const float* values, SPLevelContents& contents);
    // Whether one more object of the model fits what the records may build; counts it when it
    // does. False from the first that does not on (logged once).
    bool TakeRoom(const CPGameObject& model, const std::string& record);
    // The model of that file, read on its first record; empty when it cannot be built or would
    // be a model past kMaxModelFiles (logged once).
    CPPtr<CPGameObject> Model(const std::string& file, const std::string& record);

    std::string m_name;
    std::string m_path;
    CPFile      m_file;
    std::map<std::string, CPPtr<CPGameObject>> m_models; // during Read: each model read once
    size_t      m_objectNodes = 0;               // what the records' objects hold so far
    size_t      m_objectVertices = 0;
    bool        m_full = false;                  // an object did not fit: no more are built
    bool        m_modelsSpent = false;           // a record asked for a model past the bound
};
