// The label configuration read from a file through the file manager.
#include "runtime/file.h"
#include "runtime/labelcfg_local.h"

int32_t config_Load(const char* fileName, LabelConfig* config) {
    if (!config || !file_Exists(fileName)) return 0;
    const int32_t size = file_RawLoaderEx(fileName, nullptr);
    if (size <= 0) return 0;
    char* text = config_TakeText(static_cast<uint32_t>(size), fileName, config);
    if (!text) return 0;
    if (file_RawLoaderEx(fileName, text, size) != size) {
        // The block already belongs to config, so a read of any other length releases it through
        // config_Free.
        config_Free(config);
        return 0;
    }
    // For a 10-byte file this is text[10], the first of two extra bytes; splitLines scans up to it
    // to end the last line.
    text[size] = '\n';
    return config_Build(config);
}

int32_t config_LoadGlobal(const char* fileName) { return config_Load(fileName, &config_Global); }
