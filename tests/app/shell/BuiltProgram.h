#pragma once
// The built program started as from a shell: its exit status and what it said on its terminal.
// The test's own events are handled while it runs, so that a program of the test's that it talks
// to can answer.
#include <QProcess>
#include <QProcessEnvironment>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/gui/testing/UserInput.h"

struct BuiltProgramRun {
    int status = -1;  // -1: it had not ended in time and was ended
    std::string said;
    // How long its main thread was held, as last seen while it ran: neither on a processor nor
    // waiting for one (sleeping, or waiting on a file or another program). A program that is only
    // slow to start on a busy machine is not held; one that waits is. -1: never seen.
    long long heldMs = -1;
};

namespace built_program {
// The main thread's time on a processor and queued for one, from the kernel's scheduler
// statistics; false once the process has ended (its figures no longer grow with the clock).
inline bool RanOrQueuedNs(qint64 pid, long long& ns)
{
    char state = 0;
    if (std::FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r")) {
        if (std::fscanf(f, "%*d (%*[^)]) %c", &state) != 1) state = 0;
        std::fclose(f);
    }
    if (state == 0 || state == 'Z' || state == 'X') return false;
    long long onCpu = 0, queued = 0;
    std::FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/schedstat").c_str(), "r");
    if (!f) return false;
    const bool read = std::fscanf(f, "%lld %lld", &onCpu, &queued) == 2;
    std::fclose(f);
    ns = onCpu + queued;
    return read;
}
}  // namespace built_program

inline BuiltProgramRun RunBuiltProgram(const QProcessEnvironment& env, const std::vector<std::string>& args,
                                       const std::string& folder = {}, int waitMs = 15000)
{
    QProcess p;
    p.setProcessEnvironment(env);
    if (!folder.empty()) p.setWorkingDirectory(QString::fromStdString(folder));
    p.setProcessChannelMode(QProcess::MergedChannels);
    QStringList list;
    for (const std::string& a : args) list << QString::fromStdString(a);
    BuiltProgramRun out;
    const auto started = std::chrono::steady_clock::now();
    p.start(QStringLiteral(VYN_PROGRAM), list);
    const auto look = [&] {
        long long ranOrQueuedNs = 0;
        if (p.state() == QProcess::NotRunning || !built_program::RanOrQueuedNs(p.processId(), ranOrQueuedNs)) return;
        const long long wallNs =
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - started).count();
        out.heldMs = std::max(out.heldMs, std::max(0LL, wallNs - ranOrQueuedNs) / 1000000);
    };
    if (!vyn::WaitUntil(
            [&] {
                look();
                return p.state() == QProcess::NotRunning;
            },
            waitMs)) {
        p.kill();
        p.waitForFinished();
        return out;
    }
    out.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    out.said = p.readAll().toStdString();
    return out;
}
