// FuzzSeeds.h - the seed corpus of a fuzz target (fuzz/corpus/<target>/ in the source tree), for
// tests that read the seeds the way the target reads its inputs.
#pragma once

#include <string>
#include <vector>

// The bytes of every file of the target's corpus, in name order; none when the folder is
// missing or empty.
std::vector<std::string> FuzzSeeds(const std::string& target);
