#pragma once
// What the user sees while the program waits on a folder (a read or a write of a file in a
// folder that answers slowly, or not at all): at first nothing, then the wait cursor with the
// windows drawn but taking no input, then a window naming the file with Cancel, which gives the
// wait up. And, once such a folder answers, what became of a write that was under way when the
// wait was given up ("… was written after all").
namespace vyn {

// Installs both for the calling thread (the user's); once, as the application starts.
void InstallFileWaitShow();

}  // namespace vyn
