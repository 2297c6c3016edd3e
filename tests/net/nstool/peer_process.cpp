/*
 * Starts a helper program as a child on two pipes and turns its output back into lines a test can
 * wait for by first word. send writes to the child's input, while ask, expect and saw read through
 * readLine, which cuts lines from buffer_ and refills it from the output pipe under a deadline.
 * Lines that expect passes over collect in seen, where saw looks first, so a notice that arrives
 * during another wait can still be found.
 */
#include "peer_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <sstream>

namespace {

using Clock = std::chrono::steady_clock;

std::string firstWord(const std::string& line) { return line.substr(0, line.find(' ')); }

}  // namespace

std::vector<std::string> peer_Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

PeerProcess::PeerProcess(const std::string& program, const std::vector<std::string>& args) {
    // A program that ended must not end the test when it is written to.
    signal(SIGPIPE, SIG_IGN);
    int toChild[2], fromChild[2];
    // O_CLOEXEC keeps these ends out of helpers started later; a stray copy of the input end would
    // stop this child from seeing its input close. If a pipe fails, in_ and out_ stay -1 and send
    // and readLine give up at once.
    if (pipe2(toChild, O_CLOEXEC) != 0 || pipe2(fromChild, O_CLOEXEC) != 0) return;
    std::vector<std::string> store{program};
    store.insert(store.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : store) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
        dup2(toChild[0], 0);
        dup2(fromChild[1], 1);
        execv(program.c_str(), argv.data());
        // _exit skips the exit handlers and stdio buffers that fork copied from the test.
        _exit(127);
    }
    close(toChild[0]);
    // While the parent held this end, read would not report the end of the child's output.
    close(fromChild[1]);
    in_ = toChild[1];
    out_ = fromChild[0];
}

PeerProcess::~PeerProcess() {
    if (in_ >= 0) close(in_);
    if (pid_ > 0) {
        int status = 0;
        const Clock::time_point end = Clock::now() + std::chrono::seconds(20);
        while (waitpid(pid_, &status, WNOHANG) == 0) {
            if (Clock::now() > end) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
                break;
            }
            usleep(5000);
        }
    }
    // The output end outlives the wait, so the child's last lines do not hit a closed pipe.
    if (out_ >= 0) close(out_);
}

void PeerProcess::send(const std::string& line) {
    const std::string l = line + "\n";
    for (size_t at = 0; in_ >= 0 && at < l.size();) {
        const ssize_t n = write(in_, l.data() + at, l.size() - at);
        if (n <= 0) return;
        at += static_cast<size_t>(n);
    }
}

bool PeerProcess::readLine(std::string* line, double seconds) {
    const Clock::time_point end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                     std::chrono::duration<double>(seconds));
    for (;;) {
        const size_t at = buffer_.find('\n');
        if (at != std::string::npos) {
            *line = buffer_.substr(0, at);
            buffer_.erase(0, at + 1);
            return true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left < 0 || out_ < 0) return false;
        pollfd p{out_, POLLIN, 0};
        // A timeout and an interrupted poll both go round again; the clock check above ends the
        // loop.
        if (poll(&p, 1, static_cast<int>(left)) != 1) continue;
        char chunk[4096];
        const ssize_t n = read(out_, chunk, sizeof chunk);
        if (n <= 0) return false;
        buffer_.append(chunk, static_cast<size_t>(n));
    }
}

std::string PeerProcess::expect(const std::string& word, double seconds) {
    const Clock::time_point end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                     std::chrono::duration<double>(seconds));
    std::string line;
    for (;;) {
        // One deadline covers all the lines passed over, so a stream of other notices cannot
        // stretch the wait.
        const double left = std::chrono::duration<double>(end - Clock::now()).count();
        if (left < 0 || !readLine(&line, left)) return "";
        if (firstWord(line) == word) return line;
        seen.push_back(line);
    }
}

std::string PeerProcess::ask(const std::string& line, double seconds) {
    send(line);
    return expect(firstWord(line), seconds);
}

bool PeerProcess::saw(const std::string& word, double seconds) {
    for (const std::string& l : seen)
        if (firstWord(l) == word) return true;
    if (seconds <= 0) return false;
    const std::string line = expect(word, seconds);
    if (line.empty()) return false;
    // expect hands back the matching line without keeping it, so it is stored here for a later
    // saw.
    seen.push_back(line);
    return true;
}
