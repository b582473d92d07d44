#pragma once
// A file system of the test's own over a folder that never answers, as a network home that hangs:
// the kernel's requests wait for a daemon that answers none, not even the first. Unmounted and its
// connection closed at the end, which fails every request still waiting (the program's helpers
// end then). Only where the test may mount one (root and /dev/fuse); Why() says what stood in the
// way.
#include <string>

#include "StallingFolder.h"

namespace vyn::test {

class StalledFolder : public StallingFolder {
public:
    explicit StalledFolder(const std::string& folder) : StallingFolder(folder, Answers::Nothing) {}
    bool Stalls() const { return Works(); }
};

}  // namespace vyn::test
