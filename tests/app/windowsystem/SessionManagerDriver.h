#pragma once
// The session manager of the tests (SessionManager.cpp), started and driven from a journey.
#include "WindowSystemFixture.h"

#ifdef VYN_SESSION_MANAGER

namespace keyboard_comes_back {

// The session manager of the tests, driven on its standard input, read on its standard output.
class SessionManager {
public:
    ~SessionManager() { Kill(); }

    bool Start()
    {
        int in[2], out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0) return false;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            ::close(in[0]), ::close(in[1]), ::close(out[0]), ::close(out[1]);
            const int null = ::open("/dev/null", O_WRONLY);
            if (null >= 0) ::dup2(null, 2);
            ::execl(VYN_SESSION_MANAGER, VYN_SESSION_MANAGER, static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        to_ = in[1];
        from_ = out[0];
        const std::string line = Await("listening ", 20000);
        address_ = line.empty() ? "" : line.substr(10);
        return !address_.empty();
    }

    const std::string& Address() const { return address_; }
    pid_t Pid() const { return pid_; }
    void Send(const std::string& command) const
    {
        const std::string line = command + "\n";
        [[maybe_unused]] const ssize_t n = ::write(to_, line.data(), line.size());
    }

    // The next line that starts with the text, within the time; empty if none came. Lines
    // read on the way are kept for Said.
    std::string Await(const std::string& start, int ms)
    {
        const auto end = Clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            for (std::size_t nl; (nl = buffer_.find('\n')) != std::string::npos;) {
                const std::string line = buffer_.substr(0, nl);
                buffer_.erase(0, nl + 1);
                said_ += line + "\n";
                if (line.rfind(start, 0) == 0) return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
            if (left <= 0 || from_ < 0) return {};
            pollfd p{from_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(std::min<long long>(left, 200))) <= 0) continue;
            char buf[1024];
            const ssize_t n = ::read(from_, buf, sizeof buf);
            if (n <= 0) return {};
            buffer_.append(buf, static_cast<size_t>(n));
        }
    }
    // Whether the client has dealt with all the manager sent before: its ICE answers a ping in
    // order.
    bool Settled() { return Send("ping"), !Await("pong ", 20000).empty(); }
    // What the client last set for the property, each value after a blank.
    std::string Property(const std::string& name)
    {
        Send("props");
        std::string value;
        for (std::string line; !(line = Await("prop", 20000)).empty() && line != "props-end";) {
            std::istringstream words(line);
            std::string word, id, prop;
            words >> word >> id >> prop;
            if (prop == name) value = line.substr(line.find(name) + name.size());
        }
        return value;
    }
    const std::string& Said() const { return said_; }

    // Killed, as a session manager ends when it fails or its X server goes.
    void Kill()
    {
        if (to_ >= 0) ::close(to_), to_ = -1;
        if (from_ >= 0) ::close(from_), from_ = -1;
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }

private:
    pid_t pid_ = -1;
    int to_ = -1, from_ = -1;
    std::string address_, buffer_, said_;
};

}  // namespace keyboard_comes_back

#endif
