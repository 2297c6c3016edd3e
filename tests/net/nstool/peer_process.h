// A helper program of the tests (nstool, udp_shim) run beside the test:
// lines written to its standard input, lines read from its standard
// output as they come, waited for by their first word with a time limit.
// The program ends when the object goes (its input closed, then a kill if
// it lingers).
#pragma once

#include <sys/types.h>

#include <deque>
#include <string>
#include <vector>

class PeerProcess {
public:
    PeerProcess(const std::string& program, const std::vector<std::string>& args);
    ~PeerProcess();
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    void send(const std::string& line);
    // The next line whose first word is word (the lines before it are kept
    // in seen), or "" when none came within the seconds.
    std::string expect(const std::string& word, double seconds = 30);
    // The command's answer: its line, sent and then expected.
    std::string ask(const std::string& line, double seconds = 30);
    // The lines that came so far that expect passed over.
    std::vector<std::string> seen;
    // Whether a line with that first word came, among those seen or within
    // the seconds.
    bool saw(const std::string& word, double seconds = 0);

private:
    bool readLine(std::string* line, double seconds);
    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    std::string buffer_;
};

// The words of a line.
std::vector<std::string> peer_Words(const std::string& line);
