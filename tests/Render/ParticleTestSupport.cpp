/*
 * Helpers and the fixture for the particle tests. Desc builds a particle description; Fill draws
 * an object into buffers sized from its own counts. LookFrom installs a camera looking along +y
 * with +z up. The fixture seeds the random numbers and zeroes the frame delta before each test. It
 * writes the four tables and starts the manager through StartWith, then clears the camera and
 * frees the manager's objects afterwards.
 */
#include "ParticleTestSupport.h"

#include "Render/cameras/PCurrentCamera.h"
#include "core/PGlobalTimer.h"
#include "core/PRandom.h"

SPParticleDesc Desc(const std::string& type, float life, const Vec3& position, float size)
{
    SPParticleDesc desc;
    desc.type = type;
    desc.life = life;
    desc.position = position;
    desc.startSize = size;
    return desc;
}

std::vector<SPVertex> Fill(CPParticleRenderObject& object, uint16_t base, std::vector<uint16_t>* indices)
{
    // Sizing both buffers from the object's counts lets FillBuffers write exactly that many
    // vertices and indices.
    std::vector<SPVertex> vertices(size_t(object.GetVertexCount()));
    std::vector<uint16_t> written(size_t(object.GetIndexCount()));
    object.FillBuffers(vertices.data(), written.data(), base);
    if (indices)
        *indices = written;
    return vertices;
}

void LookFrom(const Vec3& eye)
{
    CPPtr<CPPerspectiveCamera> camera(new CPPerspectiveCamera);
    camera->SetEye(eye);
    // The target is 10 units along +y, so the view looks along +y.
    camera->SetTarget(D3DXVECTOR3(eye.x, eye.y + 10, eye.z));
    camera->SetUp(D3DXVECTOR3(0, 0, 1));
    camera->SetFieldOfView(1.0f);
    camera->SetNear(1.0f);
    camera->SetFar(500.0f);
    camera->Update();
    SetCurrentCamera(camera);
}

void ParticleTest::SetUp()
{
    // A fixed seed makes any random choices repeat between runs.
    SeedRand(1);
    g_frameDelta = 0.0f;
    manager = new CPParticlesManager;
}

void ParticleTest::TearDown()
{
    SetCurrentCamera(nullptr);
    // The manager is released before released objects are deleted, so its objects are freed within
    // the test.
    manager.Reset();
    IPMMObject::DeleteReleasedObjects();
    g_frameDelta = 0.0f;
}

bool ParticleTest::StartWith(const std::string& particles, const std::string& spots, const std::string& emitters,
                             const std::string& flames)
{
    game.Write("Data/particles.dat", particles);
    game.Write("Data/spots.dat", spots);
    game.Write("Data/particlesystems.dat", emitters);
    game.Write("Data/flames.dat", flames);
    return manager->Start();
}
