// Hostile archive entries every reader of outside archives must refuse with
// the archive entry check's text, whatever else the archive holds: paths that
// leave the target, links and devices, colliding names, and sizes declared
// past the caps of every reader (at most 128 MiB per entry and 256 MiB in
// all for the strictest, and the declared sizes far beyond them).
#pragma once
#include "fakeworld/adoptium_world.hpp"

#include <string>
#include <vector>

namespace nolt::fakeworld {

struct HostileCase {
    std::string label;
    std::vector<ArchiveEntry> entries;  // to append to an otherwise valid archive
    std::string message;                // the refusal
};

std::vector<HostileCase> hostile_archive_cases();

// The case with the largest declared sizes: over 4 GiB in all, a few KiB of
// real bytes.
HostileCase largest_hostile_case();

}  // namespace nolt::fakeworld
