// The program outlives a line to a session bus that goes away under the toolkit, as the input
// method daemon's line does when the daemon ends, restarts or has its line cut because it hangs:
// the toolkit's next call on the lost line (a signal watched on it) makes the bus library find
// a call of the toolkit's own wrong, which must not end the program with its changed plates.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDeadlineTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include "platform/gui/Application.h"

namespace vyn {
namespace {

TEST(BusLineLost, TheToolkitsNextCallOnItEndsNothing)
{
    int argc = 1;
    char name[] = "vyn";
    char* argv[] = {name, nullptr};
    TApplication app(argc, argv);

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QProcess bus;
    bus.start("dbus-daemon", {"--session", "--nofork", "--print-address=1",
                              "--address=unix:path=" + folder.path() + "/bus"});
    ASSERT_TRUE(bus.waitForStarted(10000)) << "dbus-daemon is needed (scripts/install-deps.sh)";
    QDeadlineTimer until(20000);
    while (!bus.canReadLine() && !until.hasExpired()) bus.waitForReadyRead(100);
    const QString address = QString::fromUtf8(bus.readLine()).trimmed();
    ASSERT_FALSE(address.isEmpty()) << "the bus gave no address";
    {
        QDBusConnection line = QDBusConnection::connectToBus(address, "lost");
        ASSERT_TRUE(line.isConnected()) << line.lastError().message().toStdString();
        bus.kill();
        bus.waitForFinished(10000);
        until.setRemainingTime(20000);
        while (line.isConnected() && !until.hasExpired()) {
            QCoreApplication::processEvents();
            QThread::msleep(10);
        }
        ASSERT_FALSE(line.isConnected()) << "the line outlived its bus";
        QObject receiver;
        line.connect("org.example.Gone", "/gone", "org.example.Gone", "Changed", &receiver, SLOT(deleteLater()));
    }
    QDBusConnection::disconnectFromBus("lost");
}

}  // namespace
}  // namespace vyn
