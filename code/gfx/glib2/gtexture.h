// GTexture, the layer's texture object: one device texture with its size,
// creation flags and cache name, on the list of live textures.
#pragma once

#include <cstdint>

#include "gfx/glib2/gobject.h"
#include "platform/gfx8/gfx8.h"

struct GTexture {
    GObject header;  // kind 1
    gfx8::Texture* texture;
    int32_t width, height;
    uint32_t flags;
    uint32_t byteSize;
    uint32_t lastFrame;
    char name[64];
    int32_t mipLevels;
    GTexture* next;

    // The entry points of the interface table.
    static GTexture* CreateFromFile(const char* name, int32_t ignored, uint32_t flags);
    static GTexture* CreateFromPixels(const char* name, const uint32_t* pixels, int32_t width, int32_t height,
                                      int32_t ignored, uint32_t flags);
    static GTexture* CreateFromMemory(const char* name, const void* data, uint32_t size, int32_t ignored,
                                      uint32_t flags);
    static GTexture* CreateWithFormat(const char* name, const uint8_t* indices, const uint32_t* palette,
                                      int32_t width, int32_t height, int32_t ignored, uint32_t flags);
    static int32_t UpdatePixels(GTexture* texture, const uint32_t* pixels);
    static int32_t Release(GTexture* texture);

    static void DestroyAll();
    static void SetMaxSize(uint32_t maxWidth, uint32_t maxHeight);
    static void ResetFrameStats();
    // The statistics: bytes of all live textures, and of the distinct
    // textures bound in the current frame.
    static uint32_t LiveBytes();
    static uint32_t FrameBytes();
};
