// A fresh folder for one test below the test's working folder, named after
// the test and the process, so that tests running side by side never share
// one. The caller removes it.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

inline std::filesystem::path scratch_Folder(const char* kind) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(kind) + "." + info->test_suite_name() + "." + info->name() + "." +
                       std::to_string(getpid());
    std::replace(name.begin(), name.end(), '/', '_');
    const std::filesystem::path folder = std::filesystem::current_path() / "scratch" / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}
