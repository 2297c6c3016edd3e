/*
 * Names a directory after the running test and process, creates it empty, and can hold the process
 * inside it for an object's lifetime.
 */
#include "testkit/scratch.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>

std::filesystem::path scratch_Folder(const char* kind) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(kind) + "." + info->test_suite_name() + "." + info->name() + "." +
                       std::to_string(getpid());
    // Names of parameterized tests contain slashes, which would split the folder into nested ones.
    std::replace(name.begin(), name.end(), '/', '_');
    const std::filesystem::path folder = std::filesystem::current_path() / "scratch" / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

ScratchFolder::ScratchFolder(const char* kind)
    : home(std::filesystem::current_path()), folder(scratch_Folder(kind)) {
    std::filesystem::current_path(folder);
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    // Step out before deleting, and use the error_code overloads so that the destructor doesn't
    // throw.
    std::filesystem::current_path(home, ignored);
    // The shared "scratch" folder stays: removing it races with tests that
    // are making their own folders inside it.
    std::filesystem::remove_all(folder, ignored);
}
