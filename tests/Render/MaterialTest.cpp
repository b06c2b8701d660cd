// Materials and the material manager: sharing by layer, effect and textures, filing in the
// render queue once per stay, the item lists, and lifetime through the sweep.
#include "RenderTestSupport.h"

#include "Render/materials/PMaterialManager.h"

namespace {

// Items are the render block's batches; the material only keeps their addresses.
CPIVBlock* Item(int n)
{
    // The pointers are never used as blocks here, only compared, so they need only be distinct and
    // stable between calls; n must stay below 8, the size of the array.
    static int slots[8];
    return reinterpret_cast<CPIVBlock*>(&slots[n]);
}

class MaterialTest : public CPRenderTest {
protected:
    void SetUp() override
    {
        CPRenderTest::SetUp();
        // The three textures are written into the game folder before the renderer starts, so the
        // materials requested later can find them.
        InstallDemoData();
        for (const char* name : {"Data/Textures/a.tga", "Data/Textures/b.tga", "Data/Textures/sky.tga"})
            game.Write(name, MakeTga(2, 2));
        ASSERT_TRUE(StartRender());
    }
    // The texture names are taken by value and moved on, so each case row can pass its own list.
    CPPtr<CPMaterial> Get(int layer, const std::string& effect, std::vector<std::string> textures)
    {
        return materials->GetMaterial(layer, effect, std::move(textures));
    }
};

TEST_F(MaterialTest, RequestsShareAMaterialExactlyWhenLayerEffectAndTexturesAgree)
{
    CPPtr<CPMaterial> sky = Get(20, "sky.fx", {"sky.tga"});
    // Each row changes one part of the first request's key; only the exact repeat gets the same
    // pointer, and the effect name is compared with its case, so "Sky.fx" makes a new material.
    const struct { int layer; const char* effect; std::vector<std::string> textures; bool same; } cases[] = {
        {20, "sky.fx", {"sky.tga"}, true},
        {21, "sky.fx", {"sky.tga"}, false},
        {20, "Sky.fx", {"sky.tga"}, false},
        {20, "sky.fx", {"sky.tga", "sky.tga"}, false},
        {20, "sky.fx", {}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Get(c.layer, c.effect, c.textures) == sky, c.same) << c.layer << " " << c.effect << " "
                                                                      << c.textures.size();
    // The order of the texture names and repeats of a name both count in the key.
    EXPECT_NE(Get(20, "sky.fx", {"a.tga", "b.tga"}), Get(20, "sky.fx", {"b.tga", "a.tga"}));
    EXPECT_NE(Get(20, "sky.fx", {"a.tga", "a.tga"}), Get(20, "sky.fx", {"a.tga"}));
    // An empty texture list is still a key, and two equal requests share it.
    EXPECT_EQ(Get(5, "sky.fx", {}), Get(5, "sky.fx", {}));
    EXPECT_EQ(sky->GetClassName(), "CPMaterial - sky.fx");
    EXPECT_EQ(sky->GetLayer(), 20);
    // One texture name gives a texture block of one entry.
    EXPECT_EQ(sky->GetTextureBlock()->GetCount(), 1);
}

TEST_F(MaterialTest, AMaterialWithoutHoldersLeavesTheListAtTheSweep)
{
    CPPtr<CPMaterial> sky = Get(20, "sky.fx", {"sky.tga"});
    // The count is taken while sky still holds the material, so the drop can be measured against
    // it.
    const size_t listed = materials->GetMaterialCount();
    Drop(sky);
    EXPECT_EQ(materials->GetMaterialCount(), listed - 1);
    // The same key then makes a new material, not the released one, which brings the count back to
    // where it was.
    CPPtr<CPMaterial> again = Get(20, "sky.fx", {"sky.tga"});
    EXPECT_EQ(materials->GetMaterialCount(), listed);
    EXPECT_FALSE(again->IsReleased());
}

TEST_F(MaterialTest, TheFirstItemFilesTheMaterialOnceForItsWholeStay)
{
    CPPtr<CPMaterial> sky = Get(20, "sky.fx", {"sky.tga"});
    EXPECT_FALSE(sky->IsQueued());
    for (int i = 0; i < 3; ++i)
        sky->Add(Item(i));
    EXPECT_TRUE(sky->IsQueued());
    // Items stay in the order they were added.
    EXPECT_EQ(sky->GetItems(), (std::vector<CPIVBlock*>{Item(0), Item(1), Item(2)}));
    EXPECT_EQ(render->GetQueue().FindLayer(20)->GetCount(), 1);

    // Clearing leaves the material queued, so the next Add does not file it a second time.
    sky->ClearItems();
    EXPECT_TRUE(sky->IsQueued());
    sky->Add(Item(3));
    EXPECT_EQ(render->GetQueue().FindLayer(20)->GetCount(), 1);   // not filed again
}

TEST_F(MaterialTest, ClearItemListsEmptiesEveryMaterial)
{
    CPPtr<CPMaterial> a = Get(20, "sky.fx", {"a.tga"});
    CPPtr<CPMaterial> b = Get(30, "sky.fx", {"b.tga"});
    a->Add(Item(0));
    b->Add(Item(1));
    // The call reaches materials on different layers (20 and 30) but leaves each one queued.
    materials->ClearItemLists();
    EXPECT_TRUE(a->GetItems().empty());
    EXPECT_TRUE(b->GetItems().empty());
    EXPECT_TRUE(a->IsQueued());
}

TEST_F(MaterialTest, MaterialsThatCannotBeFiledKeepNoItems)
{
    // Made outside the manager: without effect and textures, or in the place of another.
    CPPtr<CPMaterial> bare(new CPMaterial(20, CPPtr<CPEffect>(), CPPtr<CPTextureBlock>()));
    // With neither an effect nor a texture block, Add keeps nothing, files nothing and writes a
    // log line.
    bare->Add(Item(0));
    EXPECT_FALSE(bare->IsQueued());
    EXPECT_TRUE(bare->GetItems().empty());
    EXPECT_TRUE(log.Contains("without effect or textures"));

    CPPtr<CPMaterial> sky = Get(20, "sky.fx", {"sky.tga"});
    sky->Add(Item(0));
    // The twin shares sky's effect and texture block and layer but was not made by the manager, so
    // it is refused and layer 20 still holds one entry.
    CPPtr<CPMaterial> twin(new CPMaterial(20, sky->GetEffect(), sky->GetTextureBlock()));
    twin->Add(Item(1));
    EXPECT_FALSE(twin->IsQueued());
    EXPECT_TRUE(twin->GetItems().empty());
    EXPECT_EQ(render->GetQueue().FindLayer(20)->GetCount(), 1);
    EXPECT_EQ(bare->GetClassName(), "CPMaterial - ");

    // Once the renderer is gone, even a material from the manager keeps no items.
    Drop(render);                                // no renderer: nothing to file in
    CPPtr<CPMaterial> late = Get(40, "sky.fx", {});
    late->Add(Item(2));
    EXPECT_TRUE(late->GetItems().empty());
}

} // namespace
