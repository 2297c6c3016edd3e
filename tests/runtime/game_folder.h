// A private game folder per test: the test runs inside it with fresh
// global heaps and a reset file manager, and the folder goes at the end.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runtime/file.h"
#include "runtime/mem.h"
#include "runtime/pff.h"
#include "runtime_support.h"
#include "testkit/scratch.h"

// Keeps the pieces a file test needs in one fixture. Files are put in the folder with write() or
// the copy helpers, packs are mounted with open(), and load() reads a file back as a string. Packs
// from open() stay on a list, so those a test leaves open are closed in TearDown, before the
// handles, the folder and the heaps go.
class GameFolderTest : public ::testing::Test {
public:
    // The header lies kMemHeaderSize bytes before the block, so the pointer must be the block's
    // start and not one inside it.
    static uint32_t blockSize(const void* block) {
        return reinterpret_cast<const MemBlockHeader*>(static_cast<const uint8_t*>(block) - kMemHeaderSize)
            ->size;
    }
    static const char* blockName(const void* block) {
        return reinterpret_cast<const MemBlockHeader*>(static_cast<const uint8_t*>(block) - kMemHeaderSize)
            ->name;
    }

protected:
    void SetUp() override {
        heaps = std::make_unique<GlobalHeaps>();
        // On failure SetUp returns here and the test body is skipped, but TearDown still runs,
        // with no folder and an empty pack list.
        ASSERT_TRUE(heaps->ok);
        folder = std::make_unique<ScratchFolder>("files");
        file_ResetHandles();
        file_ResetLoadLog();
    }
    void TearDown() override {
        for (PffArchive* p : opened) pff_Close(p);
        file_ResetHandles();
        file_ResetLoadLog();
        folder.reset();
        heaps.reset();
    }

    static void write(const std::string& path, const std::string& bytes) {
        const std::filesystem::path p(path);
        // A bare file name has an empty parent path, so there is no folder to make.
        if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }
    static void write(const std::string& path, const std::vector<uint8_t>& bytes) {
        write(path, std::string(bytes.begin(), bytes.end()));
    }
    static void copyPack(const char* name) {
        std::filesystem::copy_file(std::filesystem::path(KESTREL_TEST_PACKS) / name, name,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    // A file the build wrote with our tools, copied into the game folder.
    static void copyFixture(const char* name) {
        std::filesystem::copy_file(std::filesystem::path(KESTREL_TEST_FIXTURES) / name, name,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    static std::string source(const std::string& relative) {
        return readWholeFile(std::string(KESTREL_TEST_PACKDATA) + "/" + relative);
    }

    PffArchive* open(const char* path) {
        PffArchive* p = pff_Open(path);
        if (p) opened.push_back(p);
        return p;
    }
    void close(PffArchive* p) {
        // Taken off the list first, or TearDown would close the same pack a second time.
        opened.erase(std::remove(opened.begin(), opened.end(), p), opened.end());
        pff_Close(p);
    }
    // The whole file by the search order, or "<none>".
    static std::string load(const char* name) {
        void* block = file_LoadFileEx(name);
        if (!block) return "<none>";
        // The length comes from the block's header, so zero bytes in the file are kept. The copy
        // is made before the block is freed.
        std::string s(static_cast<const char*>(block), blockSize(block));
        mem_FreeMem(block);
        return s;
    }
    std::unique_ptr<GlobalHeaps> heaps;
    std::unique_ptr<ScratchFolder> folder;
    std::vector<PffArchive*> opened;
};
