#include "game/PGameInterface.h"

#include "Render/cameras/PPerspectiveCamera.h"
#include "Render/PScreenSpace.h"
#include "core/PConfig.h"
#include "core/PGlobalTimer.h"
#include "gamedata/PGameData.h"
#include "interface/PInterface.h"
#include "world/level/PCamera.h"
#include "world/level/PLevel.h"
#include "world/player/PPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// The message that sends the player to the checkpoint, in the fonts' code page (CP1251):
// "СЛЕДУЙ К ЧЕКПОИНТУ!".
const char kCheckpointMessage[] = "\xD1\xCB\xC5\xC4\xD3\xC9 \xCA \xD7\xC5\xCA\xCF\xCE\xC8\xCD\xD2\xD3!";

// Icons every update hides before it shows the current ones.
const char* const kHiddenEachUpdate[] = {"hmgun", "ssrlauncher", "firethrower", "contact", "no_mina", "slot2",
                                         "super1"};

float s_messageTimer = 0.0f;
float s_arrowTimer = 0.0f;
bool s_arrowLit = false;                         // the arrow showed after the last update
float s_arrowAngle = 0.0f;                       // and pointed this way

// A float cut toward zero, held to the int range (NaN reads 0).
int CutToInt(float value)
{
    if (!(value == value))
        return 0;
    return static_cast<int>(std::clamp(value, -2.0e9f, 2.0e9f));
}

std::string Format(const char* format, int value)
{
    char text[32];
    std::snprintf(text, sizeof(text), format, value);
    return text;
}

// The middle of the window in the display's units (PScreenSpace.h).
D3DXVECTOR2 ScreenCentre()
{
    const CPScreenSpace space = CPScreenSpace::Current();
    return D3DXVECTOR2((space.GetLeft() + space.GetRight()) * 0.5f, (space.GetTop() + space.GetBottom()) * 0.5f);
}

// The checkpoint part of the update (with the object C of the current checkpoint, or without).
// The unit screen direction (y down) in which the checkpoint lies from the car. The chase
// camera turns with the car, so the ground bearing is taken through the camera: a step from
// the car toward the checkpoint, both ends projected. Where that cannot be seen (an eye with no
// projection yet, or the step behind the eye), world x and y stand for screen x and y.
D3DXVECTOR2 ArrowDirection(const CPPerspectiveCamera* view, const Vec3& from, const Vec3& to)
{
    D3DXVECTOR2 d(to.x - from.x, to.y - from.y);
    float length = std::sqrt(d.x * d.x + d.y * d.y);
    if (length > 0.0f) {
        d /= length;
        D3DXVECTOR2 a, b;
        const D3DXVECTOR3 step(from.x + d.x, from.y + d.y, from.z);
        if (view && view->ToScreenFraction(D3DXVECTOR3(from.x, from.y, from.z), a) && view->ToScreenFraction(step, b)) {
            const D3DXVECTOR2 onScreen((b.x - a.x) * float(g_screenWidth), (b.y - a.y) * float(g_screenHeight));
            length = std::sqrt(onScreen.x * onScreen.x + onScreen.y * onScreen.y);
            if (length > 1e-4f)
                return onScreen / length;
        }
    }
    return d;
}

bool IsPanel(const std::string& name)
{
    for (const char* end : {"panel", "frame"})
        if (name.size() >= std::strlen(end) && name.compare(name.size() - std::strlen(end), std::string::npos, end) == 0)
            return true;
    return false;
}

// The arrow standing at (x, y) clear of the display's panels (its windows named "...panel" or
// "...frame"): one that would lie on a panel of the top or bottom row moves toward the middle
// until it is below or above that panel. The arrow covers at most its size round the point (it
// is drawn centred on it when turned, from it when not).
D3DXVECTOR3 ClearOfPanels(const CPInterface& display, const CPWindow& arrow, D3DXVECTOR3 at)
{
    const float half = std::max(arrow.GetWidth(), arrow.GetHeight()) * 0.5f, gap = 2.0f;
    const float middle = ScreenCentre().y;
    for (int pass = 0; pass < 4; ++pass) {
        bool moved = false;
        for (const CPPtr<CPWindow>& panel : display.GetElements()) {
            if (panel.Get() == &arrow || !panel->IsVisible() || !IsPanel(panel->GetName()))
                continue;
            const float left = panel->GetX(), top = panel->GetY();
            const float right = left + panel->GetWidth(), bottom = top + panel->GetHeight();
            if (at.x + arrow.GetWidth() <= left || at.x - half >= right || at.y + arrow.GetHeight() <= top ||
                at.y - half >= bottom)
                continue;
            at.y = (top + bottom) * 0.5f < middle ? bottom + half + gap : top - arrow.GetHeight() - gap;
            moved = true;
        }
        if (!moved)
            break;
    }
    return at;
}

void UpdateCheckpoint(CPInterface& display, CPLevel* level, const CPGameObject* checkpoint)
{
    if (!checkpoint) {
        s_messageTimer = 0.0f;
        display.SetWindowVisible("checkpoint", false);
        display.SetWindowVisible("arrow", false);
        s_arrowTimer = 0.0f;
        s_arrowLit = false;
        return;
    }
    s_messageTimer += g_frameDelta;
    const bool message = s_messageTimer < CPGameInterface::kMessageTime;
    display.SetWindowVisible("checkpoint", message);
    display.SetItemText("checkpoint", message ? kCheckpointMessage : "");

    const Vec3 c = checkpoint->GetPosition();
    CPPtr<CPCamera> camera = level->GetCamera();
    CPPtr<CPPerspectiveCamera> view = camera ? camera->GetRenderCamera() : CPPtr<CPPerspectiveCamera>();
    const bool visible = view && view->IsVisible(D3DXVECTOR3(c.x - 1.0f, c.y - 1.0f, c.z - 1.0f),
                                                 D3DXVECTOR3(c.x + 1.0f, c.y + 1.0f, c.z + 1.0f));
    CPPtr<CPPlayer> car = level->GetPlayer();
    if (visible || !car) {
        s_arrowTimer = 0.0f;
        display.SetWindowVisible("arrow", false);
        s_arrowLit = false;
        return;
    }
    const D3DXVECTOR2 d = ArrowDirection(view.Get(), car->GetPosition(), c);
    float angle = std::acos(std::clamp(-d.y, -1.0f, 1.0f));
    if (d.x < 0.0f)
        angle = -angle;
    // The direction is taken from the screen centre, where the car is shown.
    const D3DXVECTOR3 edge = CPGameInterface::ScreenEdgePoint(ScreenCentre() + d * CPGameInterface::kEdgeReach, true);
    if (CPWindow* arrow = display.FindWindow("arrow")) {
        const D3DXVECTOR3 at = ClearOfPanels(display, *arrow, edge);
        display.SetWindowPosition("arrow", at.x, at.y);
        arrow->SetAngle(angle);
        s_arrowTimer += g_frameDelta;
        if (s_arrowTimer >= CPGameInterface::kArrowBlink) {
            s_arrowTimer = 0.0f;
            arrow->SetVisible(!arrow->IsVisible());
        }
        s_arrowLit = arrow->IsVisible();
        s_arrowAngle = angle;
    }
}

// Places the window named after a part where the marker window stands, and shows it.
void ShowIconAt(CPInterface& display, const std::string& icon, const char* marker)
{
    float x = 0.0f, y = 0.0f;
    display.GetWindowPosition(marker, x, y);
    display.SetWindowPosition(icon, x, y);
    display.SetWindowVisible(icon, true);
}

void UpdateCar(CPInterface& display, const CPPlayer& car, const SPCarSettings& settings)
{
    display.SetItemText("life", CPGameInterface::LifeText(car.GetHealth(), car.GetMaxHealth()));

    const std::string* const weapons[CPPlayer::kSlots] = {&settings.weapon1, &settings.weapon2, &settings.weapon3};
    for (int k = 0; k < CPPlayer::kSlots; ++k)
        if (!weapons[k]->empty() && car.GetCurrentSlot() == k)
            ShowIconAt(display, *weapons[k], "slot2");

    if (car.IsMineFitted()) {
        display.SetWindowVisible("mines", true);
        display.SetItemText("mines", Format("%02d", CutToInt(car.GetMine().capacity * car.GetMineCharge())));
        ShowIconAt(display, car.GetMineKey(), "no_mina");
        display.SetWindowVisible("mines", true);
    } else {
        display.SetWindowVisible("no_mina", true);
        display.SetItemText("mines", "00");
    }

    if (!display.GetCursorItemName().empty())
        if (const char* cursor = CPGameInterface::CursorForWeaponType(car.GetWeaponType()))
            display.SetCursorItem(cursor);
}

} // namespace

void CPGameInterface::Update(CPInterface* display)
{
    if (!display)
        return;
    CPLevel* level = CPLevel::GetInstance();
    const CPGameObject* checkpoint = nullptr;
    if (level && level->GetCurrentCheckpoint())
        if (const SPLevelCheckpoint* target = level->GetTargetCheckpoint())
            checkpoint = target->object.Get();

    static const SPCarSettings kNoSettings;
    const CPGameData* data = CPGameData::GetInstance();
    const SPCarSettings& settings = data ? data->GetRealCarSettings() : kNoSettings;

    for (const char* name : kHiddenEachUpdate)
        display->SetWindowVisible(name, false);
    // Any fitted weapon's icon may be showing from an earlier selection.
    for (const std::string* weapon : {&settings.weapon1, &settings.weapon2, &settings.weapon3})
        if (!weapon->empty())
            display->SetWindowVisible(*weapon, false);

    UpdateCheckpoint(*display, level, checkpoint);

    display->SetWindowVisible(Format("super%d", 1), true);
    display->SetItemText("bombs", Format("%02d", settings.superWeaponCount));

    if (level)
        if (CPPtr<CPPlayer> car = level->GetPlayer())
            UpdateCar(*display, *car, settings);

    display->UpdateBuffers();
}

float CPGameInterface::GetMessageTimer() { return s_messageTimer; }
float CPGameInterface::GetArrowTimer() { return s_arrowTimer; }

bool CPGameInterface::GetLitArrow(float& angle)
{
    angle = s_arrowLit ? s_arrowAngle : 0.0f;
    return s_arrowLit;
}

void CPGameInterface::ResetTimers()
{
    s_messageTimer = 0.0f;
    s_arrowTimer = 0.0f;
    s_arrowLit = false;
}

std::string CPGameInterface::LifeText(float health, float maxHealth)
{
    const int percent = maxHealth != 0.0f ? CutToInt(health / maxHealth * 100.0f) : 0;
    return Format("%03d", percent);
}

std::string CPGameInterface::TimeText(float secondsLeft)
{
    const float t = secondsLeft > 0.0f ? secondsLeft : 0.0f;   // NaN too
    const int minutes = CutToInt(t * 0.016666668f);
    const int seconds = CutToInt(t - float(minutes) * 60.0f);
    char text[32];
    std::snprintf(text, sizeof(text), "%02d:%02d", minutes, seconds);
    return text;
}

const char* CPGameInterface::CursorForWeaponType(int type)
{
    switch (type) {
    case 0: case 1: case 2: case 6: return "bullet";
    case 3: case 4: return "rocket";
    case 5: case 7: return "plazma";
    case 8: return "shotgun";
    default: return nullptr;
    }
}

D3DXVECTOR3 CPGameInterface::ScreenEdgePoint(const D3DXVECTOR2& target, bool toward)
{
    const D3DXVECTOR2 c = ScreenCentre();
    const CPScreenSpace space = CPScreenSpace::Current();
    const D3DXVECTOR2 half((space.GetRight() - space.GetLeft()) * 0.5f, (space.GetBottom() - space.GetTop()) * 0.5f);
    D3DXVECTOR2 d = target - c;
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    if (!(length > 0.0f))
        return D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    d /= length;
    if (!toward)
        d = -d;
    const D3DXVECTOR2 corners[5] = {{-half.x, -half.y}, {half.x, -half.y}, {half.x, half.y}, {-half.x, half.y},
                                    {-half.x, -half.y}};
    const D3DXVECTOR2 origin(0.0f, 0.0f);
    for (int edge = 0; edge < 4; ++edge) {
        D3DXVECTOR2 q;
        if (IntersectSegments(origin, d * kEdgeReach, corners[edge], corners[edge + 1], q)) {
            const D3DXVECTOR2 at = c + q - d * kEdgeInset;
            return D3DXVECTOR3(at.x, at.y, 0.0f);
        }
    }
    return D3DXVECTOR3(0.0f, 0.0f, 0.0f);
}

bool CPGameInterface::IntersectSegments(const D3DXVECTOR2& p0, const D3DXVECTOR2& p1, const D3DXVECTOR2& q0,
                                        const D3DXVECTOR2& q1, D3DXVECTOR2& result)
{
    const float denominator = (q1.y - q0.y) * (p1.x - p0.x) - (q1.x - q0.x) * (p1.y - p0.y);
    if (denominator == 0.0f)
        return false;
    const float ua = ((p0.y - q0.y) * (q1.x - q0.x) - (p0.x - q0.x) * (q1.y - q0.y)) / denominator;
    const float ub = ((p0.y - q0.y) * (p1.x - p0.x) - (p0.x - q0.x) * (p1.y - p0.y)) / denominator;
    if (!(ua >= 0.0f && ua <= 1.0f && ub >= 0.0f && ub <= 1.0f))
        return false;
    result = p0 + (p1 - p0) * ua;
    return true;
}
