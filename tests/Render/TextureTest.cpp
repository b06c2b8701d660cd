// Textures, texture blocks and the texture manager: the cache by exact name, the error
// texture, shared blocks, lifetime through the sweep, and the video texture.
#include "RenderTestSupport.h"

#include "Render/textures/PTextureManager.h"
#include "support/ImageFiles.h"

namespace {

// Each test starts the render on the demo data with three small TGA images written first, then
// holds the manager's single instance; a fatal ASSERT in SetUp keeps the test body from running.
class TextureTest : public CPRenderTest {
protected:
    void SetUp() override
    {
        CPRenderTest::SetUp();
        InstallDemoData();
        game.Write("Data/Textures/grass.tga", MakeTga(4, 4, 10));
        game.Write("Data/Textures/a.tga", MakeTga(2, 2));
        game.Write("Data/Textures/b.tga", MakeTga(2, 2));
        ASSERT_TRUE(StartRender());
        textures = CPTextureManager::GetInstance();
    }
    // Blocks are keyed by the ordered list as passed, so order and repeats both make different
    // blocks.
    CPPtr<CPTextureBlock> Block(std::vector<std::string> names) { return textures->CreateTextureBlock(std::move(names)); }

    CPTextureManager* textures = nullptr;
};

// The cache is keyed by the exact name: "Grass.tga" is a separate lookup from "grass.tga". Width
// and height come from the image itself, so wide.tga reads as 256 x 128.
TEST_F(TextureTest, OneTexturePerExactNameWithTheSizeOfItsImage)
{
    game.Write("Data/Textures/wide.tga", MakeTga(256, 128));
    CPPtr<CPTexture> grass = textures->GetTexture("grass.tga");
    EXPECT_EQ(textures->GetTexture("grass.tga"), grass);
    EXPECT_NE(textures->GetTexture("Grass.tga"), grass);
    EXPECT_EQ(grass->GetClassName(), "CPTexture - grass.tga");
    ASSERT_NE(grass->GetD3DTexture(), nullptr);
    D3DSURFACE_DESC desc = {};
    grass->GetD3DTexture()->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
    CPPtr<CPTexture> wide = textures->GetTexture("wide.tga");
    EXPECT_EQ(wide->GetWidth(), 256u);
    EXPECT_EQ(wide->GetHeight(), 128u);
}

// Every name that fails gets its own entry built from error.tga, which is 16 wide. "missing" and
// "other" therefore differ, but asking for "missing" again returns the same cached entry.
TEST_F(TextureTest, MissingOrBrokenImagesGetTheirOwnErrorTexture)
{
    // The first 100 bytes of a 64 x 64 TGA keep the header and cut off the pixels, so the file is
    // found but cannot be decoded.
    game.Write("Data/Textures/cut.tga", MakeTga(64, 64).substr(0, 100));
    CPPtr<CPTexture> missing = textures->GetTexture("missing.tga");
    CPPtr<CPTexture> other = textures->GetTexture("other.tga");
    // The log is cleared only after the two missing names, so the DXError line checked below comes
    // from loading cut.tga.
    log.Clear();
    CPPtr<CPTexture> cut = textures->GetTexture("cut.tga");
    for (CPTexture* t : {missing.Get(), other.Get(), cut.Get()}) {
        EXPECT_EQ(t->GetName(), "error.tga");
        EXPECT_EQ(t->GetWidth(), 16u);
        EXPECT_NE(t->GetD3DTexture(), nullptr);
    }
    EXPECT_NE(missing, other);
    EXPECT_EQ(textures->GetTexture("missing.tga"), missing);
    EXPECT_TRUE(log.Contains("DXError if Render\\PTexture on line 63"));
    EXPECT_TRUE(log.Contains("Texture: [Data\\Textures\\cut.tga] cannot be decoded"));   // the file named
    log.Clear();
    textures->GetTexture("gone.tga");
    EXPECT_TRUE(log.Contains("Texture: [Data\\Textures\\gone.tga] not found"));
    // Blocks over two distinct error entries are distinct blocks as well.
    EXPECT_NE(Block({"missing.tga"}), Block({"other.tga"}));

    // With error.tga gone there is no image to fall back on, so the new entry has no D3D texture.
    std::remove("Data/Textures/error.tga");
    CPPtr<CPTexture> nothing = textures->GetTexture("nothing.tga");
    EXPECT_EQ(nothing->GetD3DTexture(), nullptr);     // drawn without a texture
}

// An image past the decoders' size bound is refused from its header, with one line naming the
// file, and falls back as a broken one does: the 8 KB PNG of 8192 x 8192 that deflate allows
// built some 870 MB and took seconds.
TEST_F(TextureTest, AnImagePastTheSizeBoundFallsBackWithItsFileNamed)
{
    // A 1-bit blank PNG of 8192 x 8192 compresses to under 9000 bytes. It is still refused from
    // its header, because 8192 is past 4096 a side and its 67108864 pixels are past 4194304 in
    // all.
    const image_files::Bytes png = image_files::BlankOneBitPng(8192, 8192);
    ASSERT_LT(png.size(), 9000u);
    game.Write("Data/Textures/huge.png", std::string(png.begin(), png.end()));
    log.Clear();
    CPPtr<CPTexture> huge = textures->GetTexture("huge.png");
    EXPECT_EQ(huge->GetName(), "error.tga");
    EXPECT_EQ(huge->GetWidth(), 16u);
    EXPECT_TRUE(log.Contains("IMAGE: [Data\\Textures\\huge.png] PNG: 8192 x 8192 pixels, where an image has 1 to "
                             "4096 a side and 4194304 in all; not decoded"));
}

// The same names in the same order share one block. A repeated name keeps both slots, so
// {"a.tga","a.tga"} has count 2 and is not the block of {"a.tga"}. The empty list is one shared
// block of count 0.
TEST_F(TextureTest, BlocksAreSharedByTheSameTexturesInTheSameOrder)
{
    CPPtr<CPTextureBlock> ab = Block({"a.tga", "b.tga"});
    EXPECT_EQ(Block({"a.tga", "b.tga"}), ab);
    EXPECT_NE(Block({"b.tga", "a.tga"}), ab);
    CPPtr<CPTextureBlock> aa = Block({"a.tga", "a.tga"});
    EXPECT_EQ(aa->GetCount(), 2);
    EXPECT_NE(aa, Block({"a.tga"}));
    CPPtr<CPTextureBlock> none = Block({});
    EXPECT_EQ(none->GetCount(), 0);
    EXPECT_EQ(Block({}), none);
    EXPECT_EQ(ab->GetTexture(1), textures->GetTexture("b.tga").Get());
    EXPECT_EQ(ab->GetClassName(), "CPTextureBlock");
}

// After Drop, two cache entries go with the block: a.tga and the error entry made for missing.tga.
// Since that error entry is gone, writing missing.tga and asking again loads the real image.
TEST_F(TextureTest, TheLastBlockTakesItsTexturesAlongAndTheNameLoadsAgain)
{
    CPPtr<CPTextureBlock> block = Block({"a.tga", "missing.tga"});
    const size_t cached = textures->GetCachedCount();
    const size_t blocks = textures->GetBlockCount();
    Drop(block);
    EXPECT_EQ(textures->GetCachedCount(), cached - 2);
    EXPECT_EQ(textures->GetBlockCount(), blocks - 1);

    game.Write("Data/Textures/missing.tga", MakeTga(8, 8));
    EXPECT_EQ(textures->GetTexture("missing.tga")->GetName(), "missing.tga");
}

// "video" resolves to the manager's own entry, which has an empty name and no D3D texture until
// SetVideoTexture gives it one.
TEST_F(TextureTest, TheVideoTextureLivesWithTheManager)
{
    CPPtr<CPTexture> video = textures->GetTexture("video");
    EXPECT_EQ(video.Get(), textures->GetVideoTexture());
    EXPECT_EQ(video->GetName(), "");
    EXPECT_EQ(video->GetD3DTexture(), nullptr);

    IDirect3DTexture9* frame = nullptr;
    ASSERT_EQ(render->GetDevice()->CreateTexture(1024, 512, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &frame, nullptr),
              D3D_OK);
    textures->SetVideoTexture(frame);
    frame->Release();                            // the player lets go: the entry keeps its own reference
    EXPECT_EQ(video->GetClassName(), "CPTexture - VIDEO");
    EXPECT_EQ(video->GetD3DTexture(), frame);
    EXPECT_EQ(video->GetWidth(), 1024u);

    // Releasing the last pointer and the last block does not remove the video entry. It still
    // answers "video" and still holds frame.
    CPPtr<CPTextureBlock> block = Block({"video"});
    video.Reset();
    Drop(block);
    EXPECT_EQ(textures->GetTexture("video").Get(), textures->GetVideoTexture());
    EXPECT_EQ(textures->GetVideoTexture()->GetD3DTexture(), frame);

    // Passing null empties the entry again.
    textures->SetVideoTexture(nullptr);
    EXPECT_EQ(textures->GetVideoTexture()->GetD3DTexture(), nullptr);
}

// Looked up as "VIDEO", the file loads as an ordinary cached texture, not the video entry. It
// leaves the cache with its block, and a fresh lookup loads a live texture.
TEST_F(TextureTest, ADataTextureNamedVideoIsAnOrdinaryTexture)
{
    game.Write("Data/Textures/video", MakeTga(2, 2));
    CPPtr<CPTextureBlock> block = Block({"VIDEO"});
    CPTexture* loaded = block->GetTexture(0);
    EXPECT_NE(loaded, textures->GetVideoTexture());
    EXPECT_EQ(loaded->GetName(), "VIDEO");
    const size_t cached = textures->GetCachedCount();
    Drop(block);
    EXPECT_EQ(textures->GetCachedCount(), cached - 1);   // its entry left with it
    CPPtr<CPTexture> again = textures->GetTexture("VIDEO");
    EXPECT_FALSE(again->IsReleased());
    EXPECT_NE(again->GetD3DTexture(), nullptr);
}

// The demo's fallback image is 16 x 16 and its file is at most 1024 bytes.
TEST_F(TextureTest, TheDemoErrorTextureIsASmallChecker)
{
    CPPtr<CPTexture> error = textures->GetTexture("error.tga");
    EXPECT_EQ(error->GetName(), "error.tga");
    EXPECT_EQ(error->GetWidth(), 16u);
    EXPECT_EQ(error->GetHeight(), 16u);
    EXPECT_LE(ReadGameFile("Data/Textures/error.tga").size(), 1024u);
}

} // namespace
