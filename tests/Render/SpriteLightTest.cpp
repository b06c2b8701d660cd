// Sprites turned towards the current camera, and point lights queued by the render block.
#include "FrameTestSupport.h"
#include "ModelTestSupport.h"

#include "Render/cameras/PCurrentCamera.h"
#include "Render/PLight.h"
#include "Render/objects/PRenderObjectLoader.h"
#include "Render/objects/PSprite.h"
#include "scene/PGameObject.h"

#include <cmath>
#include <memory>

namespace {

// Absolute tolerance of 1e-4 for float positions built from camera vectors.
bool Near(float a, float b) { return std::fabs(a - b) < 1e-4f; }

class SpriteTest : public ::testing::Test {
protected:
    // The current camera is cleared before the owner and sprite are let go, then the sweep deletes
    // what was released.
    void TearDown() override
    {
        SetCurrentCamera(nullptr);
        owner.Reset();
        sprite.Reset();
        IPMMObject::DeleteReleasedObjects();
    }
    // A camera at eye looking along +y, z up.
    static void LookAlongY(const D3DXVECTOR3& eye)
    {
        // The target lies 10 units along +y from the eye; Update runs before the camera becomes
        // current so its matrices are ready for sprites.
        CPPtr<CPPerspectiveCamera> camera(new CPPerspectiveCamera);
        camera->SetEye(eye);
        camera->SetTarget(eye + D3DXVECTOR3(0, 10, 0));
        camera->SetUp(D3DXVECTOR3(0, 0, 1));
        camera->SetFieldOfView(1.0f);
        camera->SetNear(1.0f);
        camera->SetFar(100.0f);
        camera->Update();
        SetCurrentCamera(camera);
    }
    void MakeSprite(float size, const Vec3& at)
    {
        // The owner and sprite point at each other, and UpdateMatrices gives the owner its world
        // position before FillBuffers reads it.
        owner = new CPGameObject("glow");
        sprite = new CPSprite(size);
        sprite->SetOwner(owner);
        owner->SetDrawable(kDrawableSprite, sprite);
        owner->SetPosition(at);
        owner->UpdateMatrices();
    }
    void Fill(uint16_t base = 0)
    {
        sprite->FillBuffers(vertices, indices, base);
    }

    CPPtr<CPGameObject> owner;
    CPPtr<CPSprite>     sprite;
    SPVertex            vertices[4] = {};
    uint16_t            indices[6] = {};
};

TEST_F(SpriteTest, TheSquareFacesTheCameraAroundItsNode)
{
    // The camera at (10, -10, 2) looks along +y at the sprite at (10, 0, 2), so a half size of 0.5
    // puts the corners at x 10 +/- 0.5 and z 2 +/- 0.5, all at y 0.
    LookAlongY(D3DXVECTOR3(10, -10, 2));
    MakeSprite(0.5f, Vec3(10, 0, 2));
    Fill(7);
    // Looking along +y with z up, the camera's right is -x (left-handed view).
    const struct { float x, z, u, v; } corners[] = {
        {10.5f, 1.5f, 0, 0}, {9.5f, 1.5f, 1, 0}, {9.5f, 2.5f, 1, 1}, {10.5f, 2.5f, 0, 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(Near(vertices[i].x, corners[i].x) && Near(vertices[i].y, 0) && Near(vertices[i].z, corners[i].z))
            << "corner " << i << ": " << vertices[i].x << ", " << vertices[i].y << ", " << vertices[i].z;
        EXPECT_FLOAT_EQ(vertices[i].u, corners[i].u);
        EXPECT_FLOAT_EQ(vertices[i].v, corners[i].v);
        EXPECT_EQ(vertices[i].diffuse, 0xFFFFFFFFu);
    }
    // Two triangles over the four corners, (0, 2, 1) and (0, 3, 2), each shifted by the base 7.
    const uint16_t expected[6] = {7, 9, 8, 7, 10, 9};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(indices[i], expected[i]);

    const SPVertex rightTop = vertices[1];
    // A quarter turn moves each corner one place round the square.
    sprite->SetAngle(3.14159265f / 2);
    Fill();
    EXPECT_TRUE(Near(vertices[0].x, rightTop.x) && Near(vertices[0].z, rightTop.z))
        << "turned a quarter, the left-top corner takes the right-top place";

    sprite->SetAngle(0.0f);
    // With half size 1 the first corner lies at x 10 + 1 and z 2 - 1.
    sprite->SetHalfSize(1.0f);                    // game code grows it
    Fill();
    EXPECT_TRUE(Near(vertices[0].x, 11.0f) && Near(vertices[0].z, 1.0f));
}

TEST_F(SpriteTest, WithoutCameraOrOwnerTheCountsStillHold)
{
    MakeSprite(2.0f, Vec3(1, 2, 3));
    Fill(4);                                      // no camera: a point at the owner
    for (const SPVertex& v : vertices)
        EXPECT_TRUE(Near(v.x, 1) && Near(v.y, 2) && Near(v.z, 3));
    // With base 4 the last index is 4 + 2.
    EXPECT_EQ(indices[5], 6);
    LookAlongY(D3DXVECTOR3(0, -10, 0));
    CPSprite lonely(1.0f);
    lonely.FillBuffers(vertices, indices, 0);     // no owner: a point at the origin
    for (const SPVertex& v : vertices)
        EXPECT_TRUE(Near(v.x, 0) && Near(v.y, 0) && Near(v.z, 0));
    EXPECT_EQ(lonely.GetVertexCount(), 4);
    EXPECT_EQ(lonely.GetIndexCount(), 6);
    // A sprite ignores a request to draw statically and stays batched.
    lonely.SetDrawMode(CPDrawable::kDrawStatic);
    EXPECT_EQ(lonely.GetDrawMode(), CPDrawable::kDrawBatched);
}

// The render block queues the lights of a loaded lamp, at most 30 a frame.
class LightQueueTest : public CPStartedRenderTest {};

TEST_F(LightQueueTest, VisibleLightNodesJoinTheFramesLights)
{
    CPRenderObjectLoader loader;
    SaveModel(DemoModel("lamp"));
    CPPtr<CPGameObject> lamp;
    // The lamp's light sits 3.5 above the lamp's origin, so moving the lamp to z 10 puts the
    // queued light at z 13.5.
    loader.Load(lamp, "lamp.rdf", 20);
    ASSERT_TRUE(lamp);
    D3DXMATRIX moved;
    lamp->SetBaseMatrix(*D3DXMatrixTranslation(&moved, 0, 0, 10));
    lamp->UpdateMatrices();
    block->AddObjectTree(lamp.Get());
    ASSERT_EQ(render->GetLightCount(), 1);
    const D3DLIGHT9& light = render->GetLight(0);
    EXPECT_EQ(light.Type, D3DLIGHT_POINT);
    EXPECT_FLOAT_EQ(light.Position.z, 13.5f);
    EXPECT_FLOAT_EQ(light.Range, 14.0f);

    lamp->FindChild("lamp_light")->SetVisible(false);
    block->AddObjectTree(lamp.Get());
    EXPECT_EQ(render->GetLightCount(), 1) << "a hidden light is not queued";
    lamp->FindChild("lamp_light")->SetVisible(true);
    // Forty more passes over the same lamp would queue forty more lights; the count stops at
    // kMaxLights.
    for (int i = 0; i < 40; ++i)
        block->AddObjectTree(lamp.Get());
    EXPECT_EQ(render->GetLightCount(), CPRender::kMaxLights);
    // A frame empties the light list for the next one.
    render->Execute();
    EXPECT_EQ(render->GetLightCount(), 0);
    lamp.Reset();
}

} // namespace
