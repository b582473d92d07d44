#pragma once
// A line to the test's print server over TCP that the test makes slow or silent: every byte
// arrives a set time after it was sent, in each direction, or the far end takes the connection
// and never answers. The program finds it through CUPS_SERVER ("127.0.0.1:PORT"), which
// PointAt() sets and the destructor gives back.
#include <atomic>
#include <memory>
#include <string>

namespace vyn::test {

class ServerProxy {
public:
    // Forwards to the print server's socket (a Unix socket path).
    explicit ServerProxy(std::string serverSocket);
    ~ServerProxy();
    ServerProxy(const ServerProxy&) = delete;
    ServerProxy& operator=(const ServerProxy&) = delete;

    // Each byte reaches the other side this long after it was sent (each way).
    void SetDelayMs(int ms) { delayMs_ = ms; }
    // Takes connections and never answers (nothing reaches the server); false: forwards again.
    void SetSilent(bool silent) { silent_ = silent; }
    // Holds everything read, in each direction, until let go: a step that needs the server's
    // answer stands for as long as the test needs it to, however slow or busy the machine.
    void SetHeld(bool held) { held_ = held; }
    // Takes what the program sends and passes none of it on, as a line that breaks mid-way: the
    // program's request goes out whole and never reaches the server.
    void SetSwallowing(bool swallowing) { swallowing_ = swallowing; }

    // How often the program has spoken since the line was made: a connection's first request,
    // and each request it sends after the server's answer. Each costs a round trip of twice the
    // delay, however fast or busy the machine is.
    int Exchanges() const { return exchanges_; }
    // How many requests of the program have reached the line whole (their headers and as many
    // bytes as they announced): what went out, whether or not the line passed it on yet.
    int WholeRequests() const { return wholeRequests_; }

    int Port() const { return port_; }
    std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }
    // CUPS_SERVER names this line until the proxy goes.
    void PointAt();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string socket_;
    std::string before_;
    bool pointed_ = false;
    int port_ = 0;
    std::atomic<int> delayMs_{0};
    std::atomic<bool> silent_{false};
    std::atomic<bool> held_{false};
    std::atomic<bool> swallowing_{false};
    std::atomic<int> exchanges_{0};
    std::atomic<int> wholeRequests_{0};
};

}  // namespace vyn::test
