// Writes the seed corpora of the fuzz targets: valid files made with the engine's own writers
// and test fixtures, copies of the authored settings and data files, and the inputs that once
// broke a reader (the "regress-" files). Run by hand after a reader changes; its output is
// committed under fuzz/corpus/.
//
//   korsavia_fuzz_seeds <game folder of the sources> <fuzz/corpus>
#include "PLevelSource.h"
#include "PLevelWriter.h"
#include "core/PArchive.h"
#include "core/PArchiveBuilder.h"
#include "core/PFileWriter.h"
#include "core/PScramble.h"
#include "base/PStringUtils.h"
#include "game/PSaveGame.h"
#include "gamedata/PGameData.h"
#include "platform/PFFmpegInput.h"
#include "support/ImageFiles.h"
#include "support/TextBytes.h"
#include "support/VideoFiles.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using image_files::Bytes;

namespace {

fs::path g_corpus;
fs::path g_game;

Bytes FromText(const std::string& text) { return Bytes(text.begin(), text.end()); }

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void Seed(const std::string& target, const std::string& name, const Bytes& bytes)
{
    const fs::path folder = g_corpus / target;
    fs::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                        std::streamsize(bytes.size()));
}

void SeedText(const std::string& target, const std::string& name, const std::string& text)
{
    Seed(target, name, FromText(text));
}

void Put32(std::vector<uint8_t>& b, uint32_t v) { image_files::Put32(b, v); }

// A game archive whose one folder has a 1,000,000-byte name and 10,000 empty files: ten
// thousand keys that each repeat the name.
Bytes LongNameArchive()
{
    Bytes directory;
    Put32(directory, 1000000);
    directory.insert(directory.end(), 1000000, 'n');
    Put32(directory, uint32_t(-1));               // a folder
    Put32(directory, 0);
    Put32(directory, 10000);
    for (int i = 0; i < 10000; ++i) {
        Put32(directory, 0);                      // an empty name
        Put32(directory, 0);                      // a file at offset 0
        Put32(directory, 0);
        Put32(directory, 0);
    }
    ScrambleBuffer(directory.data(), directory.size());
    Bytes archive;
    Put32(archive, CPArchive::kMagic);
    Put32(archive, uint32_t(directory.size()));
    archive.insert(archive.end(), directory.begin(), directory.end());
    return archive;
}

void SeedArchives()
{
    CPArchiveBuilder builder;
    std::string reason;
    builder.AddFile("data\\scripts\\list.dat", FromText(ReadText(g_game / "Data/Scripts/list.dat")), reason);
    builder.AddFile("data\\effects\\error.fx", FromText(ReadText(g_game / "Data/Effects/error.fx")), reason);
    builder.AddFile("data\\textures\\tiny.tga", image_files::Tga24BottomUp(), reason);
    Bytes archive;
    builder.Build(archive, reason);
    Seed("archive", "three-files.dat", archive);
    CPArchiveBuilder single;
    single.AddFile("data\\a.txt", FromText("a"), reason);
    single.Build(archive, reason);
    Seed("archive", "one-file.dat", archive);
    Seed("archive", "regress-long-folder-name.dat", LongNameArchive());
}

void SeedDataFiles()
{
    CPFileWriter writer("unused");
    writer.WriteInt(3);
    writer.WriteString("car");
    const float speed = 12.5f;
    writer.Write(&speed, sizeof(speed));
    writer.WriteString(std::string("with\0zero", 9));
    writer.WriteInt(-7);
    Bytes plain = writer.GetBuffer();
    Seed("data_file", "plain.bin", plain);
    ScrambleBuffer(plain.data(), plain.size());
    Seed("data_file", "scrambled.sav", plain);
}

// Save games and the score table, unscrambled (their targets scramble them on the way in).
void SeedGameFiles()
{
    SPSaveGame save;
    Seed("save_game", "empty_car.sav", SaveGameBytes(save));
    save.title = "\xCC\xC8\xD1\xD1\xC8\xDF 05 - 14:07, 13/12/2026";
    save.money = 1234;
    save.mission = 5;
    save.car.weapon1 = "mgun";
    save.car.weapon2 = "rlauncher";
    save.car.equipment1 = "repair";
    save.car.bumper = "bumper1";
    save.car.engine = "engine1";
    save.car.armor = "armor1";
    save.car.superWeapon = "smart";
    save.car.superWeaponCount = 2;
    save.car.mine = "mine1";
    save.score = 4500;
    save.difficult = 1;
    Seed("save_game", "full.sav", SaveGameBytes(save));
    CPGameData defaults;
    Seed("score_table", "defaults.dat", CPGameData::ScoreBytes(defaults.GetScoreTable()));
    defaults.GetScoreTable()[0] = {"Anon", 9000};
    Seed("score_table", "named.dat", CPGameData::ScoreBytes(defaults.GetScoreTable()));
}

void SeedTexts()
{
    const std::string list = ReadText(g_game / "Data/Scripts/list.dat");
    SeedText("text_reader", "list.dat", list);
    SeedText("text_reader", "comments.txt",
             "[section]\r\nkey value\r\n/* a block\r\nstill */\r\nx // dropped\r\n[]\r\nafter\n");
    SeedText("tokenizer", "semicolon-quoted", "\x81" "fire;\"Fire ; now\";LCtrl");
    SeedText("tokenizer", "space-quoted", "\x80" "main t_system \"a b\" c");
    SeedText("tokenizer", "comma-empty", "\x02" "a,,b,");
    SeedText("tokenizer", "double-colon", "\x87" "x::y:z::\"\"\"\"");
    SeedText("config", "config.cfg", ReadText(g_game / "config.cfg"));
    SeedText("config", "signs.cfg", "+statistic\r\n-bboxes\r\nmouse=0.25\r\nunknown = 3\r\n");
    SeedText("actions", "Actions.cfg", ReadText(g_game / "Actions.cfg"));
    SeedText("actions", "quoted.cfg", "semicolon;Key \";\";\";\"\r\nquote;\"Say \"\"hi\"\"\";Q\r\n");
    SeedText("actions", "regress-comment-markers.cfg",
             "\"a/\"/\"b\";\"/\"*\"x\";\" \"\r\n\" \";\"*\"/\"\";[\r\n\"[x\";y;\"z]\"\r\n");
    SeedText("list", "list.dat", list);
    SeedText("list", "probe.dat", "probe t_system main \"two words\"\r\n");
    SeedText("list", "tabs-in-fields.dat", "probe\tt_system main\r\nprobe t_system\tmain\vx\fy\r\n");
    for (const char* effect : {"_default.fx", "error.fx", "shad.fx"})
        SeedText("effect", effect, ReadText(g_game / "Data/Effects" / effect));
    SeedText("effect", "regress-alpharef-1e99.fx",
             "technique t { pass p { AlphaRef = 1e99; AlphaTestEnable = true; } }\n");
    SeedText("weapons_dat", "weapons.dat", ReadText(g_game / "Data/weapons.dat"));
    SeedText("weapons_dat", "quoted-short-duplicate.dat",
             "[s]\r\nm  simple \"my flag.rdf\"; enemy; 1; 2; \"a b\"; \"x,y.wav\",2d\r\n"
             "m simple flag.rdf;player;0;0;m;none\r\nshort simple flag.rdf;none\r\nz zap 1;none\r\n");
    SeedText("effect", "regress-number-with-letters.fx",
             "float f = 12abc;\ntechnique t { pass p { AlphaRef = 12abc; MaterialPower = 3x; } }\n");
    std::string parameters;                      // each one looked up among all before it, once
    for (int i = 0; i < 2000; ++i)
        parameters += "float p" + std::to_string(i) + ";\n";
    SeedText("effect", "regress-2000-parameters.fx", parameters + "technique t { pass p { ZEnable = true; } }\n");
}

// Text files that begin with the UTF-8 byte-order mark, as some editors save them; a mark later
// in a file is text. The bindings seed also gives one key to two actions.
void SeedByteOrderMarks()
{
    const std::string mark = kByteOrderMark;
    SeedText("text_reader", "byte-order-mark.txt", mark + "[s]\r\nkey value\r\n" + mark + "kept\r\n");
    SeedText("config", "byte-order-mark.cfg", mark + "screenWidth = 800\r\nmouse = 0.5\r\n");
    SeedText("actions", "byte-order-mark.cfg",
             mark + "forward;Accelerate;W\r\nfire;Fire;W\r\n\"" + mark + "x\";Mark;Q\r\n");
    SeedText("list", "byte-order-mark.dat", mark + "probe t_system main\r\n");
    SeedText("lua_script", "byte-order-mark.lua", "\x01" + mark + "x = 1\n");
    SeedText("sounds_dat", "byte-order-mark.dat", mark + "boom;boom.wav;3d\r\n");
    SeedText("effect", "byte-order-mark.fx", mark + "technique t { pass p { AlphaBlendEnable = true; } }\n");
}

// The other forms editors save text in: marks repeated or cut short, UTF-16 of either byte
// order, with its mark or without (with Cyrillic of the code page, a repeated mark), and UTF-16
// that holds a character the code page lacks (U+4E2D) or ends in half a character; and files
// that are not text at all.
void SeedTextForms()
{
    const std::string mark = kByteOrderMark, half = "\xEF\xBB";
    const std::string cyrillic("\x10\x04\x4F\x04", 4);   // А я, little-endian
    const std::string foreign("\x2D\x4E", 2);
    SeedText("text_reader", "marks-repeated-and-cut-short.txt", mark + mark + half + "[s]\r\nkey value\r\n");
    SeedText("config", "mark-cut-short.cfg", half + "screenWidth = 800\r\n");
    SeedText("config", "utf-16-le.cfg", Utf16Text("screenWidth = 800\r\n+fullScreen\r\n", false));
    SeedText("config", "utf-16-be.cfg", Utf16Text("screenHeight = 600\r\n", true));
    SeedText("config", "utf-16-foreign.cfg", Utf16Text("screenWidth = 800\r\n", false) + foreign);
    SeedText("actions", "marks-repeated.cfg", mark + mark + "forward;Accelerate;W\r\n");
    SeedText("actions", "mark-cut-short.cfg", half + "forward;Accelerate;W\r\n");
    SeedText("actions", "utf-16-le.cfg",
             Utf16Text("forward;", false) + cyrillic + Utf16Units(";W\r\nfire;Fire;Space\r\n", false));
    SeedText("actions", "utf-16-be.cfg", Utf16Text("forward;Accelerate;W\r\n", true));
    SeedText("actions", "utf-16-half-character.cfg", Utf16Text("forward;Accelerate;W", false) + "\r");
    SeedText("list", "marks-repeated.dat", mark + half + "probe t_system main\r\n");
    SeedText("list", "utf-16-mark-repeated.dat", "\xFF\xFE" + Utf16Text("probe t_system main\r\n", false));
    SeedText("list", "utf-16-foreign.dat", Utf16Text("probe t_system ", false) + foreign);
    SeedText("lua_script", "marks-repeated.lua", "\x01" + mark + half + "x = 1\n");
    SeedText("lua_script", "utf-16.lua", "\x01" + Utf16Text("x = 1\n", true));
    SeedText("sounds_dat", "marks-repeated.dat", half + mark + "boom;boom.wav;3d\r\n");
    SeedText("effect", "marks-repeated.fx", mark + mark + "technique t { pass p { AlphaBlendEnable = true; } }\n");

    const std::string junk = JunkBytes(256, 7);
    const std::string foreignComment = Utf16Units("// ", false) + foreign + Utf16Units("\r\n", false);
    SeedText("config", "utf-16-no-mark.cfg", Utf16Units("screenWidth = 800\r\n", false) + foreignComment +
                                                 Utf16Units("+fullScreen\r\n", false));
    SeedText("config", "utf-16-be-no-mark.cfg", Utf16Units("screenHeight = 600\r\n", true));
    SeedText("config", "junk.cfg", junk);
    SeedText("actions", "utf-16-no-mark.cfg", Utf16Units("forward;", false) + cyrillic +
                                                  Utf16Units(";W\r\n", false) + foreignComment);
    SeedText("actions", "junk.cfg", junk);
    SeedText("list", "utf-16-no-mark.dat", foreignComment + Utf16Units("probe t_system main\r\n", false));
    SeedText("list", "junk.dat", junk);
    SeedText("lua_script", "utf-16-no-mark-listed.lua", "\x01" + Utf16Units("x = 1\n", false) + foreignComment);
    SeedText("lua_script", "utf-16-no-mark-file.lua", "\x02" + Utf16Units("#!/bin/lua\nx = 1\n", true));
    SeedText("lua_script", "junk-listed.lua", "\x01" + junk);
}

// What a crash or an old editor leaves in a text file: a zero byte in a line, zero bytes after
// the last line, a control character, and DOS end marks (0x1A) at the end.
void SeedStrayBytes()
{
    using namespace std::string_literals;
    const std::string zeros(64, '\0');
    SeedText("text_reader", "zero-byte-in-a-line.txt", "[s]\r\nkey\0 value\r\nother value\r\n"s);
    SeedText("config", "zeros-after-settings.cfg", "screenWidth = 800\r\nfullScreen = 1\r\n" + zeros);
    SeedText("config", "end-marks.cfg", "screenWidth = 800\r\n\x1A\x1A");
    SeedText("actions", "end-marks.cfg", "forward;Accelerate;W\r\nfire;Fire;LCtrl\r\n\x1A\x1A");
    SeedText("actions", "control-character-in-a-line.cfg", "forward;Accelerate;W\x1B\r\nfire;Fire;LCtrl\r\n");
    SeedText("list", "zero-byte-in-a-comment.dat", "// the game's scripts\0\r\nprobe t_system main\r\n"s);
    SeedText("list", "end-marks.dat", "probe t_system main\r\n\x1A\x1A");
    SeedText("lua_script", "zero-byte-listed.lua", "\x01x = 1\n-- a comment\0\nx = 2\n"s);
}

void SeedImages()
{
    Seed("image_tga", "24-bit.tga", image_files::Tga24BottomUp());
    Seed("image_tga", "32-bit.tga", image_files::Tga32TopDown());
    Seed("image_tga", "rle.tga", image_files::Tga32Rle());
    Seed("image_tga", "grey.tga", image_files::TgaGrey());
    Seed("image_bmp", "8-bit.bmp", image_files::Bmp(8, false));
    Seed("image_bmp", "24-bit.bmp", image_files::Bmp(24, false));
    Seed("image_bmp", "32-bit-top-down.bmp", image_files::Bmp(32, true));
    Seed("image_dds", "argb.dds", image_files::DdsArgb());
    Seed("image_dds", "dxt1.dds", image_files::Dxt(D3DFMT_DXT1, true));
    Seed("image_dds", "dxt3.dds", image_files::Dxt(D3DFMT_DXT3, false));
    Seed("image_dds", "dxt5.dds", image_files::Dxt(D3DFMT_DXT5, false));
    Seed("image_png", "alpha.png", image_files::Png(true));
    Seed("image_png", "opaque.png", image_files::Png(false));
    Seed("image_png", "regress-8192x8192.png", image_files::PngClaiming(8192, 8192));
    const uint16_t g = 68 * 257;
    Seed("image_png", "16-bit-grey-alpha.png", image_files::Png16(4, {g, 65535, 0, 0, 0, 0, g, 65535}));
    Seed("image_jpeg", "colour.jpg", image_files::Jpeg(200, 100, 50));
    Seed("image_jpeg", "regress-8192x8192.jpg", image_files::JpegClaiming(8192, 8192));
    // Past the size bound of every decoder: a side, or the texels in all.
    Seed("image_png", "blank-8192x8192.png", image_files::BlankOneBitPng(8192, 8192));
    Seed("image_png", "blank-2049x2048.png", image_files::BlankOneBitPng(2049, 2048));
    Seed("image_jpeg", "claiming-2049x2048.jpg", image_files::JpegClaiming(2049, 2048));
    Seed("image_tga", "header-4097x1.tga", image_files::TgaHeader(2, 32, 0x28, 4097, 1));
    Seed("image_bmp", "header-2049x2048.bmp", image_files::BmpClaiming(2049, 2048));
    Seed("image_dds", "header-4097x1.dds", image_files::DdsHeader(4097, 1, 0x41, 0, 32, {0xFF0000, 0xFF00, 0xFF, 0}));
    // Work past what the picture takes: scans repeated, image data and text that inflate far.
    Seed("image_jpeg", "progressive-32-scans.jpg", image_files::ProgressiveJpeg(64, 64, 32));
    Seed("image_jpeg", "regress-scan-repeated-3000-times.jpg", image_files::JpegRepeatingItsLastScan(2048, 2048, 3000));
    Seed("image_png", "interlaced-16-bit.png", image_files::PngWritten(13, 7, 16, 6, true));
    Seed("image_png", "regress-4MB-past-the-rows.png",
         image_files::WithImageData(image_files::PngWritten(64, 64, 8, 2, false), 4u << 20, 0));
    Seed("image_png", "text-of-4MB.png", image_files::WithCompressedText(image_files::Png(true), 1, 4u << 20));
}

std::string Repeat(const std::string& text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

// Past the counts a file may ask to be built: a description's animations, element values and
// list entries, a screen's cursor records, the enemy type lines.
void SeedBuildBounds()
{
    SeedText("rdf_description", "anims-65.rdf", "mesh = anim" + Repeat(";a,a.anm", 65) + "\n");
    SeedText("rdf_description", "sprites-257.rdf", "mesh = a.p3d\n" + Repeat("sprite = s,0,0,0,1\n", 257));
    SeedText("rdf_description", "value-257.rdf", "mesh = a.p3d\n[x]\nparam = " + std::string(257, 'p') + "\n");
    std::string partAnimations = "mesh = a.p3d\n";
    for (int i = 0; i < 65; ++i)
        partAnimations += "[s" + std::to_string(i) + "]\nanimation = idle,a.pan\n";
    SeedText("rdf_description", "part-animations-65.rdf", partAnimations);
    SeedText("interface_int", "cursors-65.int", "menu\nmenu.tga,64,64\nlight,off\n" + Repeat("cursor\nc c.rdf\n", 65));
    SeedText("ai_data", "types-257", Repeat("t 1 1 1 1 1 1 0 1 none 1 1 0 -1 0 atk.dat blood1 none 1\n", 257) +
                                          "===\nrun step\n");
}

// Videos the stream must refuse or cut short (the valid clips come from korsavia_videogen
// --corpus): pictures claiming more pixels than a decoder may make, in the pictures alone and in
// the container too; more one-byte pictures than the stream probe reads; a stream too many.
void SeedVideos()
{
    const std::string clip = video_files::GreyClip(32, 16, 3);
    Seed("video_reader", "bound-pictures-claiming-4096x3072.avi",
         FromText(video_files::Claiming(video_files::GreyClip(512, 512, 3), 4096, 3072, false)));
    Seed("video_reader", "bound-claiming-8191x8191.avi", FromText(video_files::Claiming(clip, 8191, 8191)));
    Seed("video_reader", "bound-one-byte-pictures.avi", FromText(video_files::WithTinyPictures(clip, kMaxProbePackets + 1000)));
    Seed("video_reader", "bound-streams.avi", FromText(video_files::WithExtraStreams(clip, kMaxStreams)));
}

} // namespace

void SeedLevels()
{
    // The demo level as the level tool writes it, and small levels of every light layout.
    SPLevelSource level;
    const std::string source = ReadText(g_game / "../tools/leveltool/levels/level1.level");
    std::string error;
    if (CPLevelSource::Parse(source, level, error))
        Seed("level_file", "level1.lvl", CPLevelWriter::Bytes(level));
    for (int lights : {0, 1, 3}) {
        SPLevelSource small;
        small.width = 100.0f;
        small.depth = 60.0f;
        small.hasSun = lights > 0;
        small.lightCount = lights;
        small.Add("player", 10.0f, -5.0f, 0.0f, 90.0f);
        small.Add("chk1_a", 30.0f, 0.0f, 0.0f, 90.0f);
        small.Add("src_north1", 0.0f, 20.0f, 0.0f);
        small.Add("crate12", -20.0f, 10.0f, 0.8f, 30.0f);
        small.Add("tree", 40.0f, 25.0f, 0.0f);
        Seed("level_file", "lights" + std::to_string(lights) + ".lvl", CPLevelWriter::Bytes(small));
    }
    // Past the model files a level reads: 65 names.
    SPLevelSource models;
    models.width = models.depth = 100.0f;
    for (int i = 0; i < 65; ++i)
        models.Add(std::string("model_") + char('a' + i % 26) + char('a' + i / 26), float(i), 0.0f, 0.0f);
    Seed("level_file", "models-65.lvl", CPLevelWriter::Bytes(models));
}

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <game folder of the sources> <corpus folder>\n", argv[0]);
        return 2;
    }
    g_game = argv[1];
    g_corpus = argv[2];
    SeedArchives();
    SeedDataFiles();
    SeedGameFiles();
    SeedTexts();
    SeedByteOrderMarks();
    SeedTextForms();
    SeedStrayBytes();
    SeedImages();
    SeedBuildBounds();
    SeedLevels();
    SeedVideos();
    return 0;
}
