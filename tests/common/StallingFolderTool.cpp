// The test's own file system from the shell, to try the program by hand on a folder that is slow
// or stops answering: mounts a StallingFolder over a folder (its files taken in first) and takes
// commands, one a line, from a named pipe, which any shell may write to at any time:
//   slow MS     every request answered MS milliseconds after it came (0: at once)
//   stall       no request answered; "stall looks" answers look-ups and opens only
//   stall-at S  answers until the first request of step S (write, rename, sync, read, create,
//               open, close, list, remove), then stalls with it held
//   answer      answers again, the requests that waited first
//   dump DIR    writes every file as it stands now into DIR (made as needed)
//   quit        unmounts (files not dumped are gone)
// Usage: stalling_folder FOLDER CONTROL_FIFO
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

#include "StallingFolder.h"

namespace {

using vyn::test::StallingFolder;

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: " << argv[0] << " FOLDER CONTROL_FIFO\n";
        return 2;
    }
    namespace fs = std::filesystem;
    const std::string folder = argv[1], control = argv[2];
    std::map<std::string, std::string> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator(); ++it)
        if (it->is_regular_file()) files[fs::relative(it->path(), folder).string()] = ReadFile(it->path());
    if (::mkfifo(control.c_str(), 0600) != 0 && errno != EEXIST) {
        std::perror(control.c_str());
        return 1;
    }
    StallingFolder mounted(folder);
    if (!mounted.Works()) {
        std::cerr << mounted.Why() << "\n";
        return 1;
    }
    for (const auto& [name, content] : files) mounted.Put(name, content);
    std::cout << "mounted " << folder << " with " << files.size() << " files; commands to " << control << std::endl;
    const std::map<std::string, StallingFolder::Step> steps = {
        {"write", StallingFolder::Step::Write}, {"rename", StallingFolder::Step::Rename},
        {"sync", StallingFolder::Step::Sync},   {"read", StallingFolder::Step::Read},
        {"create", StallingFolder::Step::Create}, {"open", StallingFolder::Step::Open},
        {"close", StallingFolder::Step::Close}, {"list", StallingFolder::Step::List},
        {"remove", StallingFolder::Step::Remove}};
    for (;;) {
        std::ifstream commands(control);  // waits for a writer; reopened after each
        for (std::string line; std::getline(commands, line);) {
            std::istringstream words(line);
            std::string command, argument;
            words >> command >> argument;
            if (command == "slow") {
                mounted.SlowBy(std::chrono::milliseconds(std::stoll(argument.empty() ? "0" : argument)));
            } else if (command == "stall") {
                mounted.Stall(argument == "looks" ? StallingFolder::Answers::LooksAndOpens : StallingFolder::Answers::Nothing);
            } else if (command == "stall-at" && steps.count(argument)) {
                mounted.StallAt(steps.at(argument));
            } else if (command == "answer") {
                mounted.Answer();
            } else if (command == "dump") {
                for (const std::string& name : mounted.Names()) {
                    if (name.back() == '/') continue;
                    fs::create_directories((fs::path(argument) / name).parent_path(), ec);
                    std::ofstream(fs::path(argument) / name, std::ios::binary) << mounted.Content(name);
                }
            } else if (command == "quit") {
                return 0;
            } else if (!command.empty()) {
                std::cerr << "unknown command: " << line << "\n";
                continue;
            }
            std::cout << line << " (held: " << mounted.Held() << ")" << std::endl;
        }
    }
}
