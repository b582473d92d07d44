#pragma once
// The built program started as from a shell: its exit status and what it said on its terminal.
// The test's own events are handled while it runs, so that a program of the test's that it talks
// to can answer.
#include <QProcess>
#include <QProcessEnvironment>
#include <string>
#include <vector>

#include "platform/gui/testing/UserInput.h"

struct BuiltProgramRun {
    int status = -1;  // -1: it had not ended in time and was ended
    std::string said;
};

inline BuiltProgramRun RunBuiltProgram(const QProcessEnvironment& env, const std::vector<std::string>& args,
                                       const std::string& folder = {}, int waitMs = 15000)
{
    QProcess p;
    p.setProcessEnvironment(env);
    if (!folder.empty()) p.setWorkingDirectory(QString::fromStdString(folder));
    p.setProcessChannelMode(QProcess::MergedChannels);
    QStringList list;
    for (const std::string& a : args) list << QString::fromStdString(a);
    p.start(QStringLiteral(VYN_PROGRAM), list);
    BuiltProgramRun out;
    if (!vyn::WaitUntil([&] { return p.state() == QProcess::NotRunning; }, waitMs)) {
        p.kill();
        p.waitForFinished();
        return out;
    }
    out.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    out.said = p.readAll().toStdString();
    return out;
}
