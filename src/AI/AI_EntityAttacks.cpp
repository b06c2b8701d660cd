// Blows and shots at the animations' report frames; hits, death by damage, reward and gibs.
#include "AI/AI_Entity.h"

#include "AI/AI_Task.h"
#include "Sound/NAudio.h"
#include "base/PLog.h"
#include "core/PRandom.h"
#include "gamedata/PGameData.h"
#include "physics/PPhysicData.h"
#include "platform/math/PD3DXMath.h"
#include "platform/math/PD3DXMatrix.h"
#include "platform/physics/PPhysicsBody.h"
#include "scene/PGeometry.h"
#include "script/PScriptManager.h"
#include "world/level/PLevel.h"
#include "world/shots/PWeaponsSystem.h"

#include <cmath>
#include <cstdio>
#include <set>

namespace {

constexpr float kReachHeight = 1.5f;             // the blow's ray runs at this height
constexpr float kPushScale = 3.0f;               // impulse = 3 x push strength x push direction
constexpr float kAimLift = 0.3f;                 // shots aim this much above the car's centre
constexpr int   kShotgunPellets = 8;

float Random01() { return float(Rand()) / float(kRandMax); }

Vec3 Transform(const Vec3& v, const D3DXMATRIX& m)
{
    const D3DXVECTOR3 in = v;
    D3DXVECTOR3 out;
    D3DXVec3TransformNormal(&out, &in, &m);
    return Vec3(out.x, out.y, out.z);
}

// Launches one shot or effect of the weapons system (value -1, no owner). A name without a
// prototype spawns nothing and is logged once per name for the whole run.
void SpawnShot(const std::string& name, const Vec3& at, const Vec3& direction)
{
    CPWeaponsSystem* weapons = CPWeaponsSystem::GetInstance();
    if (!weapons || name.empty())
        return;
    if (!weapons->FindPool(name)) {
        static std::set<std::string> logged;
        if (logged.insert(name).second)
            GetLog().Printf(EPLogLevel::Warning, EPLogTag::AI, "AI: there is no shot prototype \"%s\"; enemies spawn none\n", name.c_str());
        return;
    }
    weapons->Spawn(name, &at, &direction, -1.0f, CPPtr<CPGameObject>(), nullptr);
}

// A direction within cone radians of aim: (0, 1, 0) tilted by cone x r1 and turned about y by
// 2 pi x r2, then turned onto aim.
Vec3 Spread(const Vec3& aim, float cone)
{
    D3DXMATRIX onto;
    const D3DXVECTOR3 axis(aim.z, 0.0f, -aim.x);
    D3DXMatrixRotationAxis(&onto, &axis, float(SafeAcos(aim.y)));
    const float r1 = Random01();
    const float r2 = Random01();
    D3DXMATRIX tilt;
    D3DXMatrixRotationYawPitchRoll(&tilt, radians::kTwoPi * r2, 0.0f, cone * r1);
    return Transform(Transform(Vec3(0.0f, 1.0f, 0.0f), tilt), onto);
}

} // namespace

void AI_Entity::AttackFrame(bool second)
{
    // A report that comes after death (a second report frame, a late animation step) does
    // nothing: an exploder blows up once, a dead striker strikes no more.
    if (m_deathHandled || m_finished || !m_vehicle)
        return;
    const CPPtr<CPGameObject> player = PlayerObject();
    if (!player)
        return;
    D3DXMATRIX turn;
    D3DXMatrixRotationZ(&turn, HeadingAngle());
    const Vec3 playerAt = player->GetPosition();
    const Vec3 at = m_vehicle->position();
    const Vec3 toPlayer = (playerAt - at).normalize();
    const std::string& name = m_animation.name;
    if (name == "melee1")
        Melee(m_values.melee1, "hit1", true, second, turn, toPlayer, at);
    else if (name == "melee2")
        Melee(m_values.melee2, "hit2", false, second, turn, toPlayer, at);
    else if (name == "fire")
        Fire(second, turn, playerAt, at);
}

void AI_Entity::Melee(const SPAIAttack& attack, const char* strike, bool first, bool second,
                      const D3DXMATRIX& turn, const Vec3& toPlayer, const Vec3& at)
{
    const Vec3& point = second ? attack.secondPoint : attack.firstPoint;
    const bool hits = DistanceToCar(at, toPlayer, point.length()) >= 0.0f;
    const Vec3 where = Transform(point, turn) + at;
    const Vec3 push = Transform(attack.pushDirection, turn);

    if (first && m_values.weapon == "explosion") {
        // Self-destruction: the death is handled before the blast, so the blast finds it
        // handled; the live count falls once, no reward is paid, the death is reported once.
        m_deathHandled = true;
        if (AI_Task* task = AI_Task::GetInstance())
            task->DecrementCount(m_typeName);
        SpawnShot("rocket_exp2", where, toPlayer);
        EnterState(kDeath);
        ReportDeath();
        return;
    }
    if (!hits)
        return;
    if (const std::string* sound = m_sounds.Find(strike)) {
        if (CNAudio* audio = CNAudio::GetInstance()) {
            audio->StopSoundByName(*sound);
            audio->PlaySoundByName(*sound, false);
        }
    }
    const CPPtr<CPGameObject> player = PlayerObject();
    CPPhysicData* data = CPPhysicData::For(player.Get());
    if (CPPhysicsBody* body = data ? data->GetRigidBody() : nullptr)
        body->ApplyImpulse(push * (kPushScale * attack.pushStrength), where);
    player->Damage(&where, &where, attack.damage, 0, false, 0);
}

float AI_Entity::DistanceToCar(const Vec3& at, const Vec3& direction, float length) const
{
    CPLevel* level = CPLevel::GetInstance();
    if (!level || !(length > 0.0f))
        return -1.0f;
    SPLevelQuery query;
    query.ignored = m_object;
    query.start = Vec3(at.x, at.y, kReachHeight);
    query.direction = Vec3(direction.x, direction.y, 0.0f).normalize();
    query.length = length;
    return level->CrossRay(query, true) && query.hitOwner == PlayerObject() ? query.length : -1.0f;
}

void AI_Entity::Fire(bool second, const D3DXMATRIX& turn, const Vec3& playerAt, const Vec3& at)
{
    const Vec3& point = second ? m_values.fire.secondPoint : m_values.fire.firstPoint;
    const Vec3 muzzle = Transform(point, turn) + at;
    const Vec3 aim = (playerAt + Vec3(0.0f, 0.0f, kAimLift) - muzzle).normalize();
    const std::string& weapon = m_values.weapon;
    if (weapon == "hmgun")
        SpawnShot("trasser22", muzzle, Spread(aim, 0.1f));
    else if (weapon == "hmgun2")
        SpawnShot("trasser222", muzzle, Spread(aim, 0.1f));
    else if (weapon == "rocket")
        SpawnShot("srocket2", muzzle, aim);
    else if (weapon == "rocket2")
        SpawnShot("srocket3", muzzle, aim);
    else if (weapon == "plasma")
        SpawnShot("plazma_shot2", muzzle, aim);
    else if (weapon == "mgun" || weapon == "lgun")
        SpawnShot("trasser21", muzzle, aim);
    else if (weapon == "shotgun")
        for (int i = 0; i < kShotgunPellets; ++i)
            SpawnShot("trasser23", muzzle, Spread(aim, 0.4f));
}

void AI_Entity::ReportDeath()
{
    if (m_deathReported || m_vanishReported)
        return;
    const Vec3 at = m_object ? m_object->GetPosition() : m_position;
    char text[160];
    std::snprintf(text, sizeof(text), ",%f,%f,%f", at.x, at.y, at.z);
    if (CPScriptManager* scripts = GetScriptManager())
        scripts->SendCommandToCategory("level", "enemy_death", m_typeName + text);
    m_deathReported = true;
}

void AI_Entity::BurstIntoGibs()
{
    if (!m_object)
        return;
    m_object->SetVisible(false);
    const int count = Rand() % 5 + 5;
    const Vec3 at = m_object->GetPosition() + Vec3(0.0f, 0.0f, m_values.height);
    Vec3 direction(0.0f, 0.0f, 1.0f);
    for (int i = 0; i < count; ++i) {
        const float roll = radians::kTwoPi * Random01();
        const float pitch = radians::kTwoPi * Random01();
        const float yaw = radians::kTwoPi * Random01();
        D3DXMATRIX turn;
        D3DXMatrixRotationYawPitchRoll(&turn, yaw, pitch, roll);
        direction = Transform(direction, turn);
        SpawnShot(Rand() % 2 == 1 ? "gib1" : "gib2", at, direction);
    }
}

void AI_Entity::OnDamage(const Vec3& hitPoint, const Vec3& direction, float amount, bool noEffect, bool oilOnly,
                         bool weakOnly)
{
    if (m_finished)
        return;
    if (weakOnly) {
        if (m_life > 5.0f)
            return;
        m_life -= amount;
    }
    if (CPPhysicData* data = m_object ? CPPhysicData::For(m_object.Get()) : nullptr)
        data->SetApply(false);
    // A quiet hit (it raised no "damage" event) hurts only an enemy that bleeds oil.
    const bool oil = m_values.bloodEffect == "oil1";
    if (!oilOnly || oil) {
        m_life -= amount;
        if (!noEffect)
            SpawnShot(m_values.bloodEffect, hitPoint, -direction * amount);
    }
    if (m_life > 0.0f)
        return;
    if (!m_deathHandled) {
        if (AI_Task* task = AI_Task::GetInstance())
            task->DecrementCount(m_typeName);
        if (CPGameData* game = CPGameData::GetInstance()) {
            game->SetMoney(game->GetMoney() + float(m_values.reward));
            char text[64];
            std::snprintf(text, sizeof(text), "%f", game->GetMoney());
            if (CPScriptManager* scripts = GetScriptManager())
                scripts->SendCommand("gamemenu", "change_money", text);
            game->SetScoreCounter(game->GetScoreCounter() + m_values.reward);
        }
        if (IsGibOnDeath() && m_values.bloodEffect == "blood1")
            BurstIntoGibs();
        ReportDeath();
    }
    m_deathHandled = true;
    EnterState(kDeath);
}
