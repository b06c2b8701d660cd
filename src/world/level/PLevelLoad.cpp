// PLevelLoad.cpp - the level's load: the ".lvl" file (layout in docs/level-files.md), its
// objects by kind, the generated scenery, the tree, the physics world, the enemies' data and
// the player's car; and the building of one checkpoint.
#include "world/level/PLevel.h"

#include "AI/AI_Task.h"
#include "Render/objects/PRenderObjectLoader.h"
#include "base/PLog.h"
#include "base/PStringUtils.h"
#include "core/PFile.h"
#include "core/PRandom.h"
#include "gamedata/PGameData.h"
#include "physics/PPhysicData.h"
#include "physics/PPhysics.h"
#include "platform/physics/PPhysicsBody.h"
#include "platform/physics/PPhysicsSensor.h"
#include "scene/PAnimationRequest.h"
#include "scene/PLevelShadow.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace {

constexpr D3DCOLOR kAnimatedVertexColour = 0xFF404040;
constexpr float    kCameraDistance = 30.0f;
constexpr float    kSunRange = 10000.0f;
constexpr int      kFirstLightBytes = 52;
constexpr int      kFurtherLightBytes = 28;
constexpr int      kRecordFloats = 10;
constexpr int      kCarLayer = 20;
constexpr int      kLevelModelLayer = 0;
constexpr const char* kCannotOpen = "Невозможно открыть файл - %s.";

CPPtr<CPGameObject> LoadModel(const std::string& name, int layer)
{
    CPPtr<CPGameObject> node;
    if (CPRenderObjectLoader* loader = CPRenderObjectLoader::GetInstance())
        loader->Load(node, name, layer);
    return node;
}

CPPhysicData* DataOf(const CPPtr<CPGameObject>& node)
{
    return node ? CPPhysicData::For(node.Get()) : nullptr;
}

bool IsMoving(const CPPtr<CPGameObject>& node)
{
    const CPPhysicData* data = DataOf(node);
    return data && data->GetDesc().mass > 0.0f;
}

float Unit() { return float(Rand()) / float(kRandMax); }

D3DLIGHT9 SunLight(float r, float g, float b, const Vec3& direction)
{
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = D3DCOLORVALUE{r, g, b, 1.0f};
    light.Specular = light.Diffuse;
    light.Ambient = D3DCOLORVALUE{0.0f, 0.0f, 0.0f, 0.0f};
    light.Range = kSunRange;
    light.Direction = D3DVECTOR{direction.x, direction.y, direction.z};
    return light;
}

// The default start of a level without a "player" record.
Vec3 DefaultStart(const std::string& name)
{
    if (name == "level2" || name == "level4" || name == "level6")
        return Vec3(-100.0f, -100.0f, CPLevel::kCarStartHeight);
    if (name == "level7" || name == "level8" || name == "level9")
        return Vec3(100.0f, -100.0f, CPLevel::kCarStartHeight);
    return Vec3(100.0f, 100.0f, CPLevel::kCarStartHeight);
}

// Bytes left to read.
uint32_t Left(const CPFile& file)
{
    return file.GetLength() > file.GetPosition() ? file.GetLength() - file.GetPosition() : 0;
}

}   // namespace

std::string CPLevel::BaseName(const std::string& name)
{
    size_t end = name.size();
    while (end > 0 && std::isdigit(static_cast<unsigned char>(name[end - 1])))
        --end;
    return name.substr(0, end);
}

std::string CPLevel::CheckpointNumberText(const std::string& baseName)
{
    std::string text;
    for (size_t i = 3; i < baseName.size(); ++i) {
        const char c = baseName[i];
        if (!std::isdigit(static_cast<unsigned char>(c)) && c != '-')
            break;
        text += c;
    }
    return text;
}

bool CPLevel::Load(const std::string& name)
{
    if (m_state != EPState::Empty) {
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Level, "LEVEL: %s is already loaded; a level loads once\n", m_name.c_str());
        return false;
    }
    m_failed = false;
    m_name = name;
    const std::string path = "Data\\Levels\\" + name + ".lvl";
    CPFile file(path);
    if (file.Load() != 0) {
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Level, kCannotOpen, path.c_str());
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Level, "\n");
        m_state = EPState::Failed;
        return false;
    }
    m_sources.Clear();
    // The level's own models take the level's vertex colour. Our loader gives it to every mesh
    // it reads, not only to animated models, so the generated scenery and the car are read with
    // the colour the loader had before: the unlit fog would otherwise turn nearly black.
    CPRenderObjectLoader* loader = CPRenderObjectLoader::GetInstance();
    const D3DCOLOR sceneryColour = loader ? loader->GetVertexColour() : 0xFFFFFFFF;
    if (loader)
        loader->SetVertexColour(kAnimatedVertexColour);
    m_camera.Reset();
    m_camera = new CPCamera();
    m_camera->SetDistance(kCameraDistance);

    // Objects first; every moving one is held here until it is parked.
    std::vector<CPPtr<CPGameObject>> moving;
    if (!ReadLevelFile(file, moving))
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Level, "LEVEL: %s ends early (at byte %u); the level holds what came before\n",
                        path.c_str(), file.GetPosition());
    m_loadedModels.clear();

    if (loader)
        loader->SetVertexColour(sceneryColour);

    // Border, ground and land.
    CPPhysics* physics = CPPhysics::GetInstance();
    if (physics)
        physics->Clear();                       // the last level's world and terrain queue go
    BuildFogBorder();
    m_levelModel = LoadModel(name + ".rdf", kLevelModelLayer);
    BuildGroundQuad();
    m_root = new CPLevelBranch();
    m_camera->Update();
    if (physics)
        physics->Init();
    BuildLandTiles(name);
    BuildTree();
    if (AI_Task* ai = AI_Task::GetInstance())
        ai->Load();

    // A level loaded from a paused game still builds its bodies.
    if (physics)
        physics->SetBuildWhilePaused(true);
    BuildCar();
    if (physics)
        physics->SetBuildWhilePaused(false);
    for (CPPtr<CPGameObject>& object : moving)
        ParkObject(object);
    moving.clear();

    if (m_player) {
        int slot = -1;
        if (const CPGameData* data = CPGameData::GetInstance()) {
            const SPCarSettings& car = data->GetRealCarSettings();
            const std::string* weapons[CPPlayer::kSlots] = {&car.weapon1, &car.weapon2, &car.weapon3};
            for (int i = 0; i < CPPlayer::kSlots && slot < 0; ++i)
                slot = weapons[i]->empty() ? -1 : i;
        }
        m_player->SetCurrentSlot(slot);
        m_player->SelectWeapon();
        m_player->ApplyEquipment();
    }
    m_state = EPState::Loaded;
    return true;
}

bool CPLevel::ReadLevelFile(CPFile& file, std::vector<CPPtr<CPGameObject>>& moving)
{
    file.ReadFloat();                           // two reserved floats
    file.ReadFloat();
    const float width = 2.0f * file.ReadFloat();
    const float depth = 2.0f * file.ReadFloat();
    const int32_t lights = file.ReadInt();
    if (file.HasFailed())
        return false;
    SetExtent(width, depth);

    Vec3 direction = Vec3(0.3f, 0.4f, -1.0f);
    direction = direction.normalize();
    float r = 0.75f, g = 0.75f, b = 0.75f;
    if (lights > 0) {
        if (Left(file) < uint32_t(kFirstLightBytes))
            return false;
        const uint32_t colour = uint32_t(file.ReadInt());
        r = float((colour >> 16) & 0xFF) / 256.0f;
        g = float((colour >> 8) & 0xFF) / 256.0f;
        b = float(colour & 0xFF) / 256.0f;
        float m[12];                            // three columns, each from row 0 to row 3
        for (float& v : m)
            v = file.ReadFloat();
        // p0 = (0, 0, 0, 1) and p1 = (0, 0, -1, 1) through the matrix: (p0.x - p1.x, p1.y -
        // p0.y, p1.z - p0.z) is (m20, -m21, -m22).
        direction = Vec3(m[2], -m[6], -m[10]);
        const uint64_t skip = uint64_t(lights - 1) * kFurtherLightBytes;
        if (skip > Left(file))
            return false;
        char chunk[kFurtherLightBytes];
        for (int32_t i = 1; i < lights; ++i)
            file.Read(chunk, kFurtherLightBytes);
    }
    m_sun = SunLight(r, g, b, direction);
    const D3DXVECTOR4 light(direction.x, direction.y, direction.z, 0.0f);
    const D3DXPLANE ground(0.0f, 0.0f, -1.0f, 0.0f);
    D3DXMatrixShadow(&m_shadowMatrix, &light, &ground);
    g_levelShadowMatrix = m_shadowMatrix;

    const int32_t count = file.ReadInt();
    m_carStart = DefaultStart(m_name);
    m_carStartRotation = D3DXQUATERNION(0.0f, 0.0f, 0.0f, 1.0f);
    if (file.HasFailed())
        return false;
    for (int32_t i = 0; i < count; ++i) {
        // A name's length and the record's floats must lie inside the file.
        if (Left(file) < 4)
            return false;
        const std::string name = file.ReadString();
        float values[kRecordFloats];
        for (float& v : values)
            v = file.ReadFloat();
        if (file.HasFailed())
            return false;
        const std::string base = BaseName(name);
        if (base == "player") {
            m_carStart = Vec3(values[0], values[1], kCarStartHeight);
            m_carStartRotation = D3DXQUATERNION(values[3], values[4], values[5], values[6]);
        } else if (base.compare(0, 3, "chk") == 0) {
            AddCheckpoint(base, values[0], values[1], values[2], values[3], values[4], values[5], values[6]);
        } else if (base.compare(0, 3, "src") == 0) {
            m_sources.Set(base.size() > 4 ? base.substr(4) : std::string(), Vec3(values[0], values[1], values[2]));
        } else {
            AddLevelObject(base, values, moving);
        }
    }
    return true;
}

void CPLevel::AddLevelObject(const std::string& baseName, const float* values,
                             std::vector<CPPtr<CPGameObject>>& moving)
{
    // Each model is read once per load; every record gets a copy of it.
    const std::string file = baseName + ".rdf";
    auto found = m_loadedModels.find(file);
    if (found == m_loadedModels.end())
        found = m_loadedModels.emplace(file, LoadModel(file, kModelLayer)).first;
    if (!found->second)
        return;
    CPPtr<CPGameObject> object = CopyModel(found->second);
    object->SetPosition(Vec3(values[0], values[1], values[2]));
    object->SetRotation(D3DXQUATERNION(-values[3], -values[4], -values[5], values[6]));
    object->UpdateMatrices();
    if (object->GetDrawableKind() == kDrawableAnimated) {
        // Level objects idle out of step with each other.
        SPAnimationRequest request;
        request.name = "idle";
        request.speed = 0.8f + 0.4f * Unit();
        request.cycleLimit = 0;
        request.startOffset = Unit();
        object->SetAnimation(request, true);
    }
    if (IsMoving(object))
        moving.push_back(object);
    else
        m_staticObjects.push_back(object);
}

void CPLevel::BuildCar()
{
    CPPtr<CPGameObject> model = LoadModel("jeep.rdf", kCarLayer);
    m_player = new CPPlayer();
    if (model) {
        m_player->CopyFrom(model);
        // The model's reader lower-cases node names; the car's node is "PLAYER".
        m_player->SetName("PLAYER");
    }
    m_player->SetPosition(m_carStart);
    m_player->SetRotation(m_carStartRotation);
    m_player->UpdateMatrices();
    m_safeCarPosition = m_carStart;
    m_safeCarRotation = m_carStartRotation;

    // The camera looks along the car's heading.
    const Vec3 f = ForwardAxis(*m_player);
    float yaw = std::acos(std::max(-1.0f, std::min(1.0f, f.x)));
    if (f.y < 0.0f)
        yaw = -yaw;
    m_camera->SetYaw(yaw);

    CPPhysics* physics = CPPhysics::GetInstance();
    if (!physics)
        return;
    physics->AddObject(m_player.Get());
    physics->CreateBodyFor(m_player.Get(), true);
    physics->CreateCar(m_player.Get());
    // The forward sensor: ten units along the car's nose, met by the vehicle controller.
    CPPhysicData* data = CPPhysicData::For(m_player.Get());
    if (CPPhysicsBody* rigid = data ? data->GetRigidBody() : nullptr) {
        rigid->AddSensor()->SetLineSensor(Vec3(), Vec3(0.0f, -10.0f, 0.0f));
        rigid->UpdateBoundingInfo();
        data->SetControllerRequest(true);
    } else if (CPPhysicsBody* animated = data ? data->GetAnimatedBody() : nullptr) {
        animated->AddSensor();
    }
}

void CPLevel::AddCheckpoint(const std::string& baseName, float x, float y, float z, float qx, float qy,
                            float qz, float qw)
{
    SPLevelCheckpoint checkpoint;
    checkpoint.numberText = CheckpointNumberText(baseName);
    int32_t number = 0;
    if (ReadInt32(checkpoint.numberText, number).clamped) {
        GetLog().Printf(EPLogLevel::Error, EPLogTag::Level, "LEVEL: checkpoint \"%s\": its number %s lies beyond the int range; refused\n",
                        baseName.c_str(), checkpoint.numberText.c_str());
        return;
    }
    checkpoint.number = number;                  // no number (or a lone "-"): 0
    checkpoint.object = LoadModel("checkpoint.rdf", kModelLayer);
    if (!checkpoint.object)
        return;
    checkpoint.object->SetVisible(false);
    checkpoint.object->SetPosition(Vec3(x, y, z));
    checkpoint.object->SetRotation(D3DXQUATERNION(-qx, -qy, -qz, qw));
    checkpoint.object->UpdateMatrices();
    const bool atEnd = m_checkpointPos == m_checkpoints.end();
    m_checkpoints.push_back(std::move(checkpoint));
    if (atEnd && m_state != EPState::Started)
        m_checkpointPos = m_checkpoints.begin();
}
