#pragma once
// The seed writers of make_fuzz_seeds: each fills the folders of the targets it makes seeds
// for with what the program's own writers write, so that a fuzzer starts from inputs that
// reach past the first check of a header, a tag or a reply.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vyn::seeds {

namespace fs = std::filesystem;

// The target's seed folder under out, emptied.
fs::path TargetFolder(const fs::path& out, const std::string& target);
// Writes a seed. An empty one is a writer that failed: the program ends with the path.
void Put(const fs::path& path, const std::string& bytes);
void Put(const fs::path& path, const std::vector<std::uint8_t>& bytes);
// Ends the program with the message.
[[noreturn]] void Fail(const std::string& what);
std::string ReadBytes(const fs::path& path);

// source: the project's source folder; work: an empty folder of their own for the writers
// that write into the settings folder (it becomes VYN_CONFIG_DIR while they run).
void WriteReportSeeds(const fs::path& out);
void WriteDocumentSeeds(const fs::path& out, const fs::path& source);
void WriteSettingsSeeds(const fs::path& out, const fs::path& source, const fs::path& work);
void WriteReaderSeeds(const fs::path& out, const fs::path& work);

}  // namespace vyn::seeds
