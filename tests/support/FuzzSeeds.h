// FuzzSeeds.h - the seed corpus of a fuzz target (fuzz/corpus/<target>/ in the source tree), for
// tests that read the seeds the way the target reads its inputs.
#pragma once

#include <string>
#include <vector>

struct SPFuzzSeed {
    std::string name;                            // the file's name, without its folder
    std::string bytes;
};

// Every file of the target's corpus, in name order; none when the folder is missing or empty.
std::vector<SPFuzzSeed> FuzzSeedFiles(const std::string& target);
// Their bytes alone.
std::vector<std::string> FuzzSeeds(const std::string& target);
