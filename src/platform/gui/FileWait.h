#pragma once
// What the user sees while the program waits on a folder (a read or a write of a file in a
// folder that answers slowly, or not at all): at first nothing, then the wait cursor with the
// windows drawn but taking no input, then a window naming the file with Cancel, which gives the
// wait up. And, once such a folder answers, what became of a write that was under way when the
// wait was given up ("… was written after all").
#include <functional>
#include <string>

namespace vyn {

// Installs both for the calling thread (the user's); once, as the application starts.
void InstallFileWaitShow();

// Asked on the user's thread, as the user is told that a write given up on landed after all, with
// what the file now holds: whoever keeps a document in that file may take it as saved when the
// file holds the document as it stands. Answers a sentence to add to what the user is told
// (empty: none). nullptr: nobody asks.
void SetLandedLateWatch(std::function<std::string(const std::string& path, const std::string& content)> watch);

}  // namespace vyn
