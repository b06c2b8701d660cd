// Which side of the car the level's objects are drawn on, on the OpenGL back-end (Mesa
// off-screen), with the real "level1" as the player first sees it. The world is left-handed
// and z-up, as Direct3D draws it: the car's right is up x forward, so a car facing east (+x)
// has +y (south) on its right. Every object of the level source near the start that the
// camera sees is hidden for one frame; the pixels that change are where it is drawn. Each must
// show on the side of the screen that its place says, where the chase camera's projection
// puts it, and the mouse pointed at it must aim at it (CrossInterfaceRay).
#include "LevelRunFixture.h"

#include "platform/d3d/PGLDevice.h"
#include "support/LuaTableState.h"
#include "support/PngFile.h"
#include "world/level/PLevelScriptFunctions.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

namespace {

class Level1SidesGLTest : public LevelRunFixture {
protected:
    Level1SidesGLTest() { m_gl = true; }

    std::vector<DWORD> Frame()
    {
        std::vector<DWORD> pixels;
        UINT width = 0, height = 0;
        EXPECT_TRUE(static_cast<CPGLDevice*>(render->GetDevice())->ReadPixels(nullptr, pixels, width, height));
        EXPECT_EQ(int(width), m_glWidth);
        EXPECT_EQ(int(height), m_glHeight);
        return pixels;
    }
};

// The records of the real level source.
SPLevelSource Level1Source()
{
    std::ifstream in(std::string(KORSAVIA_SOURCE_DIR) + "/tools/leveltool/levels/level1.level");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    SPLevelSource source;
    std::string error;
    EXPECT_TRUE(CPLevelSource::Parse(text, source, error)) << error;
    return source;
}

// The object of the box tree's leaves standing at (x, y), or null.
CPPtr<CPGameObject> StaticAt(const CPPtr<CPLevelBranch>& branch, float x, float y)
{
    if (!branch)
        return CPPtr<CPGameObject>();
    if (!branch->IsLeaf()) {
        CPPtr<CPGameObject> found = StaticAt(branch->GetLeft(), x, y);
        return found ? found : StaticAt(branch->GetRight(), x, y);
    }
    for (const CPPtr<CPGameObject>& node : branch->GetObjects())
        if (std::hypot(node->GetPosition().x - x, node->GetPosition().y - y) < 0.5f)
            return node;
    return CPPtr<CPGameObject>();
}

// The level's object standing at (x, y): a static one or an awake moving one (which may have
// been nudged a little by the physics).
CPPtr<CPGameObject> NodeAt(CPLevel& level, float x, float y)
{
    if (CPPtr<CPGameObject> node = StaticAt(level.GetRootBranch(), x, y))
        return node;
    for (const CPPtr<CPGameObject>& node : level.GetActiveObjects())
        if (std::hypot(node->GetPosition().x - x, node->GetPosition().y - y) < 1.5f)
            return node;
    return CPPtr<CPGameObject>();
}

// Shows or hides a node and every node below it (the box tree hands its nodes to the renderer
// one by one).
void ShowTree(CPGameObject& node, bool visible)
{
    node.SetVisible(visible);
    for (const CPPtr<CPGameObject>& child : node.GetChildren())
        ShowTree(*child, visible);
}

// Where two frames differ: the count of pixels and their centre, as fractions of the screen.
struct SPChange {
    int   count = 0;
    float x = 0.0f, y = 0.0f;
};

SPChange Difference(const std::vector<DWORD>& a, const std::vector<DWORD>& b, int width)
{
    SPChange change;
    double sx = 0, sy = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        int d = 0;
        for (int shift = 0; shift < 24; shift += 8)
            d += std::abs(int((a[i] >> shift) & 0xFF) - int((b[i] >> shift) & 0xFF));
        if (d > 24) {
            ++change.count;
            sx += double(i % size_t(width));
            sy += double(i / size_t(width));
        }
    }
    if (change.count > 0) {
        change.x = float(sx / change.count / width);
        change.y = float(sy / change.count / (double(a.size()) / width));
    }
    return change;
}

}   // namespace

TEST_F(Level1SidesGLTest, ObjectsShowOnTheSideTheirPlaceSaysAndTheMouseAimsAtThem)
{
    CPLevel* level = StartShippedLevel("level1");
    ASSERT_TRUE(level);
    CPLuaTableState lua({g_levelScriptFunctions});

    const CPPtr<CPPlayer> car = level->GetPlayer();
    const Vec3 at = car->GetPosition();
    const Vec3 right = RightOf(*car);
    EXPECT_GT(right.y, 0.95f) << "the car faces east: south (+y) is on its right";
    CPPtr<CPPerspectiveCamera> camera = level->GetCamera()->GetRenderCamera();

    Pass(0.0f);                                  // a frame with nothing moved
    const std::vector<DWORD> whole = Frame();
    EXPECT_TRUE(WritePng(TestPicturePath("level1-sides"), std::vector<uint32_t>(whole.begin(), whole.end()),
                         m_glWidth, m_glHeight));
    int seen[2] = {0, 0};                        // left, right
    for (const SPLevelRecord& record : Level1Source().records) {
        D3DXVECTOR2 screen;
        const Vec3 offset = Vec3(record.x, record.y, 0.0f) - Vec3(at.x, at.y, 0.0f);
        if (offset.length() > 30.0f || !camera->ToScreenFraction(D3DXVECTOR3(record.x, record.y, 0.0f), screen) ||
            screen.x < 0.05f || screen.x > 0.95f || screen.y < 0.05f || screen.y > 0.95f)
            continue;
        CPPtr<CPGameObject> node = NodeAt(*level, record.x, record.y);
        if (!node)                               // the car, a checkpoint, an enemy source
            continue;
        const bool onRight = offset.dot(right) > 0.0f;
        ShowTree(*node, false);
        Pass(0.0f);
        const SPChange drawn = Difference(whole, Frame(), m_glWidth);
        ShowTree(*node, true);
        SCOPED_TRACE(record.name + (onRight ? " (right of the car)" : " (left of the car)"));
        ASSERT_GT(drawn.count, 20) << "it is drawn";
        ++seen[onRight];
        EXPECT_EQ(drawn.x > 0.5f, onRight) << "drawn at " << drawn.x << " of the width";
        EXPECT_NEAR(drawn.x, screen.x, 0.1f) << "where the camera's projection puts it";

        // The mouse on it aims at it: the pick ray under the cursor passes the object's place
        // (seen from above, the line from the eye to the ground point passes within 2.5 units
        // of it), and a crate or barrel, whose body is its collision box, is the pick's object.
        lua.SetObject("node", node.Get());
        ASSERT_EQ(lua.Run("hit, object, gx, gy = CrossInterfaceRay(" + std::to_string(drawn.x) + ", " +
                          std::to_string(drawn.y) + ") same = object == node"), "");
        const D3DXVECTOR3& eye = camera->GetEye();
        const float ex = eye.x, ey = eye.y;
        const float dx = float(lua.Number("gx")) - ex, dy = float(lua.Number("gy")) - ey;
        const float miss = std::fabs(dx * (record.y - ey) - dy * (record.x - ex)) / std::hypot(dx, dy);
        EXPECT_LT(miss, 2.5f) << "the aim passes " << miss << " units from it";
        const bool moving = std::find(level->GetActiveObjects().begin(), level->GetActiveObjects().end(), node) !=
                            level->GetActiveObjects().end();
        if (moving) {
            EXPECT_TRUE(lua.Flag("same")) << "the pick under the cursor is the object";
        }
    }
    EXPECT_GE(seen[0], 2) << "objects left of the car were checked (the crates by the start)";
    EXPECT_GE(seen[1], 1) << "objects right of the car were checked (the trees by the start)";
}
