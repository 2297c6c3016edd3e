// A WorldFolderTest whose models are mk3di descriptions read by the model
// reader from the scratch folder, freed at the test's end.
#pragma once

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "gfx/model_file.h"
#include "mk3di/model_write.h"
#include "world_fake_fixture.h"

class World3diTest : public WorldFolderTest {
protected:
    void TearDown() override {
        for (auto& r : records) gpm_FreeModelData(r.get());
        records.clear();
        WorldFolderTest::TearDown();
    }
    ModelRecord* Model(const std::string& description) {
        std::vector<uint8_t> bytes;
        EXPECT_EQ(modelwrite_Build(description, &bytes), "");
        std::ofstream("W.3DI", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        records.push_back(std::make_unique<ModelRecord>());
        ModelRecord* r = records.back().get();
        std::strcpy(r->name, "W.3DI");
        EXPECT_EQ(gpm_ReadModelFile(r, "W.3DI"), 0);
        return r;
    }
    std::vector<std::unique_ptr<ModelRecord>> records;
};
