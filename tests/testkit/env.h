// An environment variable set for one test, put back as it was afterwards.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

class EnvVar {
public:
    EnvVar(const char* name, const std::string& value) : name(name) {
        if (const char* was = std::getenv(name)) saved = was;
        setenv(name, value.c_str(), 1);
    }
    ~EnvVar() {
        if (saved) {
            setenv(name, saved->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }
    EnvVar(const EnvVar&) = delete;
    EnvVar& operator=(const EnvVar&) = delete;

private:
    const char* name;
    std::optional<std::string> saved;
};
