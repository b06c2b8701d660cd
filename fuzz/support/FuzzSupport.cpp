/*
 * Keeps one temporary game folder and a silent log for the whole fuzz run, and gives the targets
 * helpers built on them. Each helper first calls PrepareFuzzRun, which sets up the folder and log
 * sink once through a static initializer. Files are written and read by paths relative to that
 * folder. FuzzCheck aborts, so the fuzzer records the input as a crash.
 */
#include "FuzzSupport.h"

#include "Render/materials/PMaterialManager.h"
#include "Render/particles/PParticlesManager.h"
#include "base/PLog.h"
#include "core/IPMMObject.h"
#include "platform/d3d/PImage.h"
#include "support/TempDir.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <stdlib.h>
#include <unistd.h>

namespace {

// In memory when the machine offers a memory file system: the targets write files at every
// run, which a disk makes a hundred times slower. TMPDIR set by the caller wins.
CPTempDir& Folder()
{
    // The zero overwrite flag keeps a TMPDIR the caller set; this only matters before the static
    // folder below is first built.
    if (access("/dev/shm", W_OK) == 0)
        setenv("TMPDIR", "/dev/shm", 0);
    static CPTempDir folder;                     // removed at exit
    return folder;
}

} // namespace

void PrepareFuzzRun()
{
    static const bool prepared = [] {
        Folder();
        GetLog().SetSink([](EPLogLevel, EPLogTag, const std::string&) {});
        return true;
    }();
    (void)prepared;
}

std::string WriteFuzzFile(const std::string& relativePath, const uint8_t* data, size_t size)
{
    PrepareFuzzRun();
    const std::filesystem::path full = std::filesystem::path(Folder().Path()) / relativePath;
    // Makes missing parent folders such as "Data/Scripts" first, or the stream could not open.
    std::filesystem::create_directories(full.parent_path());
    // trunc drops what an earlier input wrote to the same path.
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return full.string();
}

std::string ReadFuzzFile(const std::string& relativePath)
{
    PrepareFuzzRun();
    return Folder().Read(relativePath);
}

void FuzzImageDecoder(bool (*decode)(const uint8_t*, size_t, SPImage&), const uint8_t* data, size_t size)
{
    PrepareFuzzRun();
    SPImage image;
    // A failed decode is skipped; a 4 by 3 image must hold 12 texels.
    if (decode(data, size, image))
        FuzzCheck(image.pixels.size() == size_t(image.width) * image.height, "as many texels as the size says");
}

void FuzzCheck(bool condition, const char* what)
{
    if (condition)
        return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

void FuzzRegisterParticleTypes(const uint8_t* data, size_t size, bool spots)
{
    // The manager's reader takes an int size.
    if (size > INT_MAX)
        return;
    CPMaterialManager materials;
    CPPtr<CPParticlesManager> manager(new CPParticlesManager);
    manager->ReadParticleTypes(reinterpret_cast<const char*>(data), int(size), spots);
    manager.Reset();
    IPMMObject::DeleteReleasedObjects();
}
