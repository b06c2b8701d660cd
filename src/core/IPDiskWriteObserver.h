// IPDiskWriteObserver.h - what watches the engine's writes of whole files (CPDiskFile::Replace,
// the one path of the game's saves, screenshots, scores and settings), and may refuse one. The
// script layer installs one, so that what a script has the engine write counts against the
// scripts' files cap; core knows nothing of scripts.
#pragma once
#include <cstdint>
#include <string>

class IPDiskWriteObserver {
public:
    virtual ~IPDiskWriteObserver() = default;

    // Asked before anything of the file is written: whether the file at path (a resolved path)
    // may be replaced by size bytes. False refuses the write; the observer logs why.
    virtual bool MayReplace(const std::string& path, uint64_t size) = 0;
    // Told once a replacement MayReplace let pass has ended, done or failed.
    virtual void Replaced(const std::string& path) = 0;
};
