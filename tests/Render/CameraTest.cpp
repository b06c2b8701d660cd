// Cameras: the base camera's matrices, the perspective camera's lazy update and its frustum
// test.
#include "Render/cameras/PPerspectiveCamera.h"
#include "core/PConfig.h"
#include "core/PPtr.h"
#include "platform/math/PD3DXMath.h"

#include <gtest/gtest.h>

namespace {

// The identity matrix both camera matrices are expected to hold before anything computes them.
D3DXMATRIX Identity()
{
    D3DXMATRIX m;
    return *D3DXMatrixIdentity(&m);
}

// eye (0, 0, 0) looking at (0, 0, 10), up (0, 1, 0), fov pi/2, near 1, far 100, 4:3 screen.
class CameraTest : public ::testing::Test {
protected:
    // 640x480 gives the projection a 4:3 aspect ratio. The setters only store values; nothing is
    // computed until Update.
    void SetUp() override
    {
        g_screenWidth = 640;
        g_screenHeight = 480;
        camera = new CPPerspectiveCamera;
        camera->SetEye(D3DXVECTOR3(0, 0, 0));
        camera->SetTarget(D3DXVECTOR3(0, 0, 10));
        camera->SetUp(D3DXVECTOR3(0, 1, 0));
        camera->SetFieldOfView(D3DX_PI / 2);
        camera->SetNear(1.0f);
        camera->SetFar(100.0f);
    }
    // Drops the last reference, then sweeps released objects, so no camera outlives its test.
    void TearDown() override
    {
        camera.Reset();
        IPMMObject::DeleteReleasedObjects();
    }
    CPPtr<CPPerspectiveCamera> camera;
};

TEST(BaseCamera, StartsAsIdentityAndSetMatrixWritesTheView)
{
    CPPtr<CPBaseCamera> camera(new CPBaseCamera);
    EXPECT_EQ(camera->GetViewMatrix(), Identity());
    EXPECT_EQ(camera->GetProjectionMatrix(), Identity());
    D3DXMATRIX move;
    // SetMatrix writes the view matrix only. The projection stays at identity.
    camera->SetMatrix(*D3DXMatrixTranslation(&move, 1, 2, 3));
    EXPECT_EQ(camera->GetViewMatrix(), move);
    EXPECT_EQ(camera->GetProjectionMatrix(), Identity());
    EXPECT_EQ(camera->GetClassName(), "CPBaseCamera");
    camera.Reset();
    IPMMObject::DeleteReleasedObjects();
}

TEST_F(CameraTest, NothingIsComputedBeforeUpdate)
{
    // Setters alone leave both matrices at their initial identity.
    EXPECT_EQ(camera->GetViewMatrix(), Identity());
    EXPECT_EQ(camera->GetProjectionMatrix(), Identity());
    EXPECT_EQ(camera->GetClassName(), "CPPerspectiveCamera");
}

TEST_F(CameraTest, UpdateBuildsTheLeftHandedMatricesAndInwardPlanes)
{
    camera->Update();
    D3DXMATRIX view, projection, viewProjection;
    const D3DXVECTOR3 eye(0, 0, 0), at(0, 0, 10), up(0, 1, 0);
    // The expected matrices come from the D3DX left-handed builders, using the same eye, target,
    // up, field of view, 4:3 aspect and near and far planes.
    EXPECT_EQ(camera->GetViewMatrix(), *D3DXMatrixLookAtLH(&view, &eye, &at, &up));
    EXPECT_EQ(camera->GetProjectionMatrix(), *D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 2, 4.0f / 3.0f, 1, 100));
    EXPECT_EQ(camera->GetViewProjection(), *D3DXMatrixMultiply(&viewProjection, &view, &projection));

    // A point inside the frustum is on the inner side of every plane.
    const D3DXVECTOR3 inside(0, 0, 50);
    // A positive signed distance for every plane means all plane normals point into the frustum.
    for (int p = 0; p < CPPerspectiveCamera::kPlaneCount; ++p)
        EXPECT_GT(D3DXPlaneDotCoord(&camera->GetPlane(CPPerspectiveCamera::EPPlane(p)), &inside), 0.0f) << "plane " << p;
    // The near plane lies at z = 1 and faces +z, the far plane at z = 100 and faces -z.
    const D3DXPLANE& nearPlane = camera->GetPlane(CPPerspectiveCamera::kNear);
    // Both planes are perpendicular to the z axis, so a = b = 0 and c*z + d = 0 gives z = -d/c.
    EXPECT_NEAR(-nearPlane.d / nearPlane.c, 1.0f, 1e-4f);
    EXPECT_GT(nearPlane.c, 0.0f);
    const D3DXPLANE& farPlane = camera->GetPlane(CPPerspectiveCamera::kFar);
    EXPECT_NEAR(-farPlane.d / farPlane.c, 100.0f, 1e-2f);
    EXPECT_LT(farPlane.c, 0.0f);
}

TEST_F(CameraTest, AChangedFieldOfViewLeavesTheViewAlone)
{
    // Values captured after the first Update, to compare against after changing only the field of
    // view.
    camera->Update();
    const D3DXMATRIX view = camera->GetViewMatrix();
    const D3DXMATRIX inverseView = camera->GetInverseView();
    const D3DXMATRIX projection = camera->GetProjectionMatrix();
    const D3DXMATRIX inverseViewProjection = camera->GetInverseViewProjection();
    const D3DXPLANE left = camera->GetPlane(CPPerspectiveCamera::kLeft);

    camera->SetFieldOfView(D3DX_PI / 4);
    camera->Update();

    EXPECT_EQ(camera->GetViewMatrix(), view);
    EXPECT_EQ(camera->GetInverseView(), inverseView);
    // Projection, the inverse view-projection and the side planes depend on the field of view, so
    // they must all change.
    EXPECT_NE(camera->GetProjectionMatrix(), projection);
    EXPECT_NE(camera->GetInverseViewProjection(), inverseViewProjection);
    EXPECT_NE(camera->GetPlane(CPPerspectiveCamera::kLeft), left);
    // The view-projection follows the new projection.
    D3DXMATRIX viewProjection;
    EXPECT_EQ(camera->GetViewProjection(), *D3DXMatrixMultiply(&viewProjection, &view, &camera->GetProjectionMatrix()));
}

TEST_F(CameraTest, UpdateWithoutChangesKeepsEverything)
{
    camera->Update();
    const D3DXPLANE top = camera->GetPlane(CPPerspectiveCamera::kTop);
    // The screen size changes but no setter is called. Update must then keep everything, including
    // the aspect-dependent planes.
    g_screenWidth = 1000;                        // read only when the projection changed
    camera->Update();
    EXPECT_EQ(camera->GetPlane(CPPerspectiveCamera::kTop), top);
}

TEST_F(CameraTest, BoxesOutsideOnePlaneAreNotVisible)
{
    camera->Update();
    // At z = 50 with a vertical field of view of pi/2, the frustum's half-height is 50*tan(pi/4) =
    // 50 and its half-width is 50*4/3, about 66.7. So x = 200 and y = 100 are outside. A box
    // spanning z 0 to 1 only touches the near plane and counts as outside.
    const struct { D3DXVECTOR3 centre; float half; bool visible; const char* where; } boxes[] = {
        {{0, 0, 50}, 0.5f, true, "in front"},
        {{0, 0, 200}, 0.5f, false, "beyond the far plane"},
        {{0, 0, -50}, 0.5f, false, "behind the eye"},
        {{0, 0, 0.5f}, 0.5f, false, "touching the near plane from outside"},
        {{0, 0, 1.0f}, 0.5f, true, "crossing the near plane"},
        {{200, 0, 50}, 0.5f, false, "far to the right"},
        {{-200, 0, 50}, 0.5f, false, "far to the left"},
        {{0, 100, 50}, 0.5f, false, "above"},
        {{0, -100, 50}, 0.5f, false, "below"},
        {{0, 0, 50}, 500.0f, true, "around the whole frustum"},
    };
    for (const auto& b : boxes) {
        const D3DXVECTOR3 h(b.half, b.half, b.half);
        EXPECT_EQ(camera->IsVisible(b.centre - h, b.centre + h), b.visible) << b.where;
        // The corners are also passed in swapped order. IsVisible must give the same answer either
        // way.
        EXPECT_EQ(camera->IsVisible(b.centre + h, b.centre - h), b.visible) << b.where << " (corners swapped)";
    }
}

} // namespace
