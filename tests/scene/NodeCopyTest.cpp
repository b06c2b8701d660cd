// Copying node trees: what is cloned, what is shared, what stays behind.
#include "Render/PLight.h"
#include "Render/materials/PMaterial.h"
#include "Render/objects/PRenderObject.h"
#include "core/PKernel.h"
#include "scene/PGameObject.h"
#include "script/PLuaScript.h"
#include "support/CappedPayer.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>

namespace {

// A part animation that copies itself and remembers its owner.
class CPCopyingAnimation : public IPPartAnimation {
public:
    void Execute() override {}
    int GetTaskType() const override { return kTaskTypeLevel; }
    int GetSize() const override { return sizeof(*this); }
    std::string GetClassName() const override { return "CPCopyingAnimation"; }
    // Each call builds a new animation and sets its owner to the node passed in. A test can
    // therefore tell a clone from its source by pointer and by owner. Nothing is carried over from
    // the source instance.
    CPPtr<IPPartAnimation> CloneFor(CPGameObject* node) const override
    {
        CPPtr<CPCopyingAnimation> copy(new CPCopyingAnimation);
        copy->owner = node;
        return copy;
    }
    // Null until CloneFor sets it, so an animation a test builds directly keeps null here.
    CPGameObject* owner = nullptr;
};

// Each test gets a new kernel as the member initialiser runs. TearDown deletes that kernel and
// then flushes released objects, so nodes a test dropped are freed before the next test.
class NodeCopyTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        delete kernel;
        IPMMObject::DeleteReleasedObjects();
    }
    // Returns a new node under the given name, already held by a CPPtr.
    static CPPtr<CPGameObject> Node(const std::string& name) { return CPPtr<CPGameObject>(new CPGameObject(name)); }
    // D3DX matrices keep translation in the fourth row, so _41, _42 and _43 give the world
    // position a matrix places its origin at.
    static Vec3 Translation(const D3DXMATRIX& m) { return Vec3(m._41, m._42, m._43); }

    CPKernel* kernel = new CPKernel;
};

// Builds root with arm (which holds hand) and leg under it, sets positions on three levels, clears
// leg's collision flag and gives root one box, then copies into a node made under another name.
TEST_F(NodeCopyTest, ATreeOfThreeLevelsCopiesNamesOrderAndMatrices)
{
    CPPtr<CPGameObject> root = Node("root"), arm = Node("arm"), hand = Node("hand"), leg = Node("leg");
    root->AddChild(arm);
    arm->AddChild(hand);
    root->AddChild(leg);
    root->SetPosition(Vec3(1, 2, 3));
    arm->SetPosition(Vec3(0, 4, 0));
    hand->SetPosition(Vec3(0, 0, 5));
    leg->SetCollision(false);
    // The second vector's y of 2 is the half size the copy's box is checked against below.
    root->GetCollisionBoxes().emplace_back(D3DXVECTOR4(0, 0, 1, 1), D3DXVECTOR4(1, 2, 3, 0));
    // World matrices are computed before copying, so the source hand's translation is final when
    // compared.
    root->UpdateMatrices();

    CPPtr<CPGameObject> copy = Node("blank");
    // CopyFrom replaces the blank node's name with the source's, so the copy answers to root.
    copy->CopyFrom(root);
    EXPECT_EQ(copy->GetName(), "root");
    ASSERT_EQ(copy->GetChildren().size(), 2u);
    EXPECT_EQ(copy->GetChildren()[0]->GetName(), "arm");
    EXPECT_EQ(copy->GetChildren()[1]->GetName(), "leg");
    // hand sits two levels down, under arm, so FindChild must search below the direct children
    // that GetChild is used for.
    CPPtr<CPGameObject> copiedHand = copy->FindChild("hand");
    ASSERT_TRUE(copiedHand);
    // A different pointer means hand was cloned, not shared.
    EXPECT_NE(copiedHand, hand);
    EXPECT_EQ(copiedHand->GetParent()->GetName(), "arm");
    // Only agreement between the copy and the source is required, not a particular value of the
    // composed translation.
    const Vec3 a = Translation(copiedHand->GetWorldMatrix()), b = Translation(hand->GetWorldMatrix());
    EXPECT_FLOAT_EQ(a.x, b.x);
    EXPECT_FLOAT_EQ(a.y, b.y);
    EXPECT_FLOAT_EQ(a.z, b.z);
    EXPECT_TRUE(copy->GetChild("leg")->HasCollision());            // the collision flag stays behind
    ASSERT_EQ(copy->GetCollisionBoxes().size(), 1u);
    EXPECT_EQ(copy->GetCollisionBoxes()[0].GetHalfSize().y, 2.0f);

    hand->SetPosition(Vec3(9, 9, 9));                              // independent of the source
    hand->UpdateMatrices();
    // Only the source moved, so the copied hand still has the z recorded in b before the move.
    EXPECT_FLOAT_EQ(Translation(copiedHand->GetWorldMatrix()).z, b.z);
}

// A node made during a script's step counts in that script's memory until it is destroyed, so
// a copied tree costs its builder every node; past the cap the copy fails as operator new does.
TEST_F(NodeCopyTest, EveryNodeOfACopyCostsItsBuilderUntilDestroyed)
{
    CPPtr<CPGameObject> root = Node("root"), arm = Node("arm"), hand = Node("hand");
    root->AddChild(arm);
    arm->AddChild(hand);
    // Room for four nodes. The first copy costs three: the blank, which is made under the builder,
    // plus cloned arm and hand. The second blank is the fourth, and its cloned arm would be the
    // fifth, so that copy throws.
    auto payer = std::make_shared<SPCappedPayer>(4 * CPGameObject::kHeldBytes);
    CPPtr<CPGameObject> copy;
    {
        // Nodes are charged to payer only while builder is alive, so the source tree made above
        // costs nothing.
        CPMemoryBuilder builder(payer);
        EXPECT_EQ(payer->used, 0u) << "made before the step: nobody pays";
        copy = Node("blank");
        copy->CopyFrom(root);
        EXPECT_EQ(payer->used, 3 * CPGameObject::kHeldBytes);
        CPPtr<CPGameObject> second = Node("blank");
        EXPECT_THROW(second->CopyFrom(root), std::bad_alloc) << "its arm passes the cap";
    }
    // second was released at the closing brace, and its cost comes back only once released objects
    // are deleted.
    IPMMObject::DeleteReleasedObjects();
    EXPECT_EQ(payer->used, 3 * CPGameObject::kHeldBytes) << "the refused copy gave back what it made";
    // Dropping the copy and flushing returns all three charges, even though builder has already
    // ended.
    copy.Reset();
    IPMMObject::DeleteReleasedObjects();
    EXPECT_EQ(payer->used, 0u);
}

TEST_F(NodeCopyTest, DrawablesAreClonedMaterialsShared)
{
    CPPtr<CPGameObject> source = Node("hull"), lamp = Node("lamp");
    // The mesh is created with source as its owner, so the clone's owner must be rebound to show
    // it moved.
    CPPtr<CPRenderObject> mesh(new CPRenderObject(source.Get()));
    mesh->SetGeometry(std::vector<SPVertex>(3), {0, 1, 2});
    source->SetDrawable(kDrawableMesh, mesh);
    CPPtr<CPMaterial> burnt(new CPMaterial(20, CPPtr<CPEffect>(), CPPtr<CPTextureBlock>()));
    source->SetFireMaterial(burnt);
    CPPtr<CPLight> light(new CPLight);
    light->GetRecord().Range = 12.0f;
    lamp->SetDrawable(kDrawableLight, light);
    source->AddChild(lamp);

    CPPtr<CPGameObject> copy = Node("blank");
    copy->CopyFrom(source);
    auto* copiedMesh = dynamic_cast<CPRenderObject*>(copy->GetDrawable().Get());
    ASSERT_NE(copiedMesh, nullptr);
    EXPECT_NE(copiedMesh, mesh.Get());
    EXPECT_EQ(copiedMesh->GetOwner(), copy.Get());
    // The same index list {0, 1, 2}, compared by value.
    EXPECT_EQ(copiedMesh->GetIndices(), mesh->GetIndices());
    EXPECT_EQ(copy->GetFireMaterial(), source->GetFireMaterial());   // shared, not copied
    auto* copiedLight = dynamic_cast<CPLight*>(copy->GetChild("lamp")->GetDrawable().Get());
    ASSERT_NE(copiedLight, nullptr);
    EXPECT_NE(copiedLight, light.Get());
    EXPECT_EQ(copiedLight->GetRecord().Range, 12.0f);
    // The light's owner is the copied lamp, not the copied root: each cloned drawable is bound to
    // the node it was copied onto.
    EXPECT_EQ(copiedLight->GetOwner(), copy->GetChild("lamp").Get());
}

TEST_F(NodeCopyTest, AnimationsPhysicsAndActivity)
{
    CPPtr<CPGameObject> source = Node("turret");
    // Added under "idle", and the copy's current animation is then checked to be a clone of it.
    source->AddAnimation("idle", CPPtr<IPPartAnimation>(new CPCopyingAnimation));
    SPPhysicsDesc desc;
    desc.mass = 5.0f;
    desc.shapes.resize(2);
    source->SetPhysicsDesc(desc);
    CPPtr<CPLuaScript> receiver(new CPLuaScript);
    receiver->Start();
    source->SetOwner(receiver);
    source->Activate(30);

    CPPtr<CPGameObject> copy = Node("blank");
    copy->CopyFrom(source);
    auto* idle = dynamic_cast<CPCopyingAnimation*>(copy->GetCurrentAnimation().Get());
    ASSERT_NE(idle, nullptr);
    EXPECT_NE(idle, source->GetCurrentAnimation().Get());
    EXPECT_EQ(idle->owner, copy.Get());
    // Looping is expected though nothing here asks for it.
    EXPECT_TRUE(idle->IsLooping());
    ASSERT_NE(copy->GetPhysicsDesc(), nullptr);                    // a description, no body
    EXPECT_EQ(copy->GetPhysicsDesc()->shapes.size(), 2u);
    // A physics description is copied, but no physic data is made for the copy.
    EXPECT_FALSE(copy->GetPhysicData());
    EXPECT_FALSE(copy->IsActive());                                 // inactive, same receiver
    EXPECT_EQ(copy->GetOwner(), receiver);
    // Only the source was activated, so only it is deactivated before teardown deletes the kernel.
    source->Deactivate();
}

} // namespace
