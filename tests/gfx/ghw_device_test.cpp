// Device creation: the format search with its 16-bit fall-back, the
// antialiasing check, the vertex-processing fall-back, the device defaults,
// the driver quirks of every vendor row, the capability summary, the
// display-mode test and the device log.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ghw_fixture.h"
#include "platform/gfx8/x/gfx8x.h"
#include "testkit/golden.h"

using namespace gfx8::rec;
using ghwtest::GhwTest;
using ghwtest::profile_Card;

namespace {

// Drives the device layer against a simulated card: a test installs a card profile, creates a
// device, then checks the recorded calls, the fields of ghw_Object and ghw_Module, and the text
// log. The profile has to be in place before Init or Create, since the answers come from it. The
// parameterized fixtures further down derive from this one and share its two helpers, so
// antialias, quirk and display-mode rows all start from the same state. Calls and log text pile up
// within a test, so a check that something was not logged must come before a later step that could
// log it.
class GhwDevice : public GhwTest {
protected:
    // The CreateDevice the recorder saw: {adapter, type, flags, width,
    // height, format, windowed, multisample, depth format}.
    std::vector<uint32_t> Created() const {
        // Returns the first recorded CreateDevice, not the latest. A test that makes a second
        // device has to clear the recorder's log in between, or it reads the earlier arguments.
        for (const Entry& e : Calls())
            if (e.method == gfx8::Method::CreateDevice) return e.args;
        // Callers index the result directly, so they first assert that Create succeeded; an empty
        // vector would be read out of bounds.
        return {};
    }
    int32_t Create(uint32_t width, uint32_t height, int32_t windowed, int32_t bpp, int32_t aa) {
        // Init runs only when there is no root object yet, so a test can call Create again after a
        // refused attempt. A failed Init is answered with -2.
        if (ghw_Object.m_pD3D == nullptr && Ghw::Init() != kGhwOk) return -2;
        return Ghw::CreateDevice(nullptr, window, 0, width, height, 1, windowed, bpp, aa);
    }
};

// A windowed device takes the depth of the desktop, not the one asked for: 32 is requested here,
// yet the log says 16bpp and the first 16-bit row is the one found.
TEST_F(GhwDevice, ASixteenBitDesktopCreatesThroughTheSixteenBitTable) {
    gfx8::Profile p = gfx8::gfx8_DefaultProfile();
    p.desktopBpp = 16;
    gfx8::gfx8_SetProfileRecord(p);
    ASSERT_EQ(Create(640, 480, 1, 32, 0), kGhwOk);
    EXPECT_EQ(Created()[5], gfx8::FMT_R5G6B5);
    EXPECT_EQ(Created()[8], gfx8::FMT_D16);
    // D16 spends all its bits on depth, so no stencil bits are left.
    EXPECT_EQ(ghw_Object.m_StencilBits, 0u);
    EXPECT_TRUE(
        HasLogged("CreateDevice:  device:0   640x480  Z  Windowed  16bpp  aa0\n"
                  "Testing display format:   D3DFMT_R5G6B5  D3DFMT_R5G6B5  D3DFMT_D16\n"
                  "Found valid display combination\n"));
}

// The reverse of the test before: 16 is requested, but the window follows the 24-bit desktop. The
// log keeps the figure 24, while the search uses the 32-bit table, whose first row pairs X8R8G8B8
// with D24S8 and so gives 8 stencil bits.
TEST_F(GhwDevice, ATwentyFourBitDesktopCountsAsThirtyTwo) {
    gfx8::Profile p = gfx8::gfx8_DefaultProfile();
    p.desktopBpp = 24;
    gfx8::gfx8_SetProfileRecord(p);
    ASSERT_EQ(Create(640, 480, 1, 16, 0), kGhwOk);
    EXPECT_EQ(Created()[5], gfx8::FMT_X8R8G8B8);
    EXPECT_EQ(ghw_Object.m_StencilBits, 8u);
    EXPECT_TRUE(
        HasLogged("Windowed  24bpp  aa0\nTesting display format:   D3DFMT_X8R8G8B8  D3DFMT_X8R8G8B8  "
                  "D3DFMT_D24S8\nFound"));
}

// Full screen, the requested depth picks the table. The 32-bit table is gone through to its end,
// and only then does the search go on to the 16-bit one.
TEST_F(GhwDevice, AThirtyTwoBitRequestOnASixteenBitCardFallsBack) {
    ASSERT_TRUE(gfx8::gfx8_SetProfile("16-bit only"));
    ASSERT_EQ(Create(640, 480, 0, 32, 0), kGhwOk);
    EXPECT_EQ(Created()[5], gfx8::FMT_R5G6B5);
    // Argument 6 is the windowed flag, so 0 confirms that this was a full-screen device.
    EXPECT_EQ(Created()[6], 0u);
    EXPECT_EQ(ghw_Object.m_DisplayFormat, gfx8::FMT_R5G6B5);
    const std::string log = LogText();
    // All twelve rows of the 32-bit table first.
    size_t rows = 0;
    const std::string row32 = "Testing display format:   D3DFMT_X8R8G8B8";
    // Each search starts one character past the last hit, so every row is counted once. Rows of
    // the 16-bit table name D3DFMT_R5G6B5 as display format and do not match.
    for (size_t at = log.find(row32); at != std::string::npos; at = log.find(row32, at + 1)) ++rows;
    EXPECT_EQ(rows, 12u);
    // The three lines must follow each other directly: the last 32-bit row, the first 16-bit row,
    // then success. This proves that the fall-back starts only after the last 32-bit row.
    EXPECT_TRUE(
        HasLogged("Testing display format:   D3DFMT_X8R8G8B8  D3DFMT_X8R8G8B8  D3DFMT_D15S1\n"
                  "Testing display format:   D3DFMT_R5G6B5  D3DFMT_R5G6B5  D3DFMT_D16\n"
                  "Found valid display combination\n"));
}

TEST_F(GhwDevice, NoWorkingCombinationFails) {
    gfx8::Profile p = gfx8::gfx8_DefaultProfile();
    // Without a depth format no display and depth pair can pass, so both tables run out.
    p.depthFormats.count = 0;
    gfx8::gfx8_SetProfileRecord(p);
    EXPECT_EQ(Create(640, 480, 1, 32, 0), kGhwFailed);
    EXPECT_EQ(Ghw::GetDevice(), nullptr);
    EXPECT_TRUE(HasLogged("Unable to find any valid display combinations\n"));
}

// One antialiasing request: the profile, the samples asked for, the multisample type CreateDevice
// must receive, and the mode mask the summary must report. In the mask bit n stands for n samples:
// 0x16 is binary 10110, so bits 1, 2 and 4, for a card with two and four samples.
struct AACase {
    const char* name;
    const char* profile;
    int32_t samples;
    uint32_t multisample, aaModes;
};

class GhwAntialias : public GhwDevice, public ::testing::WithParamInterface<AACase> {};

// A sample count the card lacks turns antialiasing off; it is not rounded to a neighbour. Three
// samples on a card with two and four gives 0, and creation still succeeds.
TEST_P(GhwAntialias, SamplesTheCardHasOrNone) {
    const AACase& c = GetParam();
    ASSERT_TRUE(gfx8::gfx8_SetProfile(c.profile));
    ASSERT_EQ(Create(640, 480, 1, 32, c.samples), kGhwOk);
    EXPECT_EQ(Created()[7], c.multisample);
    // Direct3D 8 allows multisampling only with the discard swap effect, so the effect has to
    // change together with the sample count.
    EXPECT_EQ(ghw_Object.m_PresentParams.SwapEffect,
              c.multisample ? gfx8::SWAPEFFECT_DISCARD : gfx8::SWAPEFFECT_COPY);
    CapsSummary caps{};
    ASSERT_EQ(Ghw::GetCaps(&caps), kGhwOk);
    EXPECT_EQ(caps.aaModes, c.aaModes);
}

INSTANTIATE_TEST_SUITE_P(Samples, GhwAntialias,
                         ::testing::Values(AACase{"OneIsNone", "multisample", 1, 0, 0x16},
                                           AACase{"FourOnACardWithout", "default", 4, 0, 0},
                                           AACase{"FourOnACardWithFour", "multisample", 4, 4, 0x16},
                                           AACase{"ThreeOnACardWithTwoAndFour", "multisample", 3, 0, 0x16}),
                         [](const ::testing::TestParamInfo<AACase>& info) {
                             return std::string(info.param.name);
                         });

// Without hardware transform a full-screen width of 1280 is refused after the request is logged
// but before the format search begins.
TEST_F(GhwDevice, AWideFullScreenWithoutHardwareTransformFailsBeforeAnyFormat) {
    ASSERT_TRUE(gfx8::gfx8_SetProfile("no hardware T&L"));
    EXPECT_EQ(Create(1280, 1024, 0, 32, 0), kGhwFailed);
    EXPECT_TRUE(HasLogged("CreateDevice:  device:0   1280x1024  Z  Fullscreen  32bpp  aa0\n"));
    // Has to stand before the second Create, which does run the format search and logs such lines.
    EXPECT_FALSE(Logged("Testing display format"));
    // 1024 wide is still allowed, and the device processes vertices itself.
    ASSERT_EQ(Create(1024, 768, 0, 32, 0), kGhwOk);
    EXPECT_EQ(Created()[2], gfx8::CREATE_SOFTWARE_VERTEXPROCESSING);
}

// On the default card, mixed vertex processing is the mode of the first recorded creation; the
// profile without hardware transform gets software processing instead.
TEST_F(GhwDevice, MixedVertexProcessingFirst) {
    ASSERT_EQ(Create(640, 480, 1, 32, 0), kGhwOk);
    EXPECT_EQ(Created()[2], gfx8::CREATE_MIXED_VERTEXPROCESSING);
}

// The format search does not look at the size, so the failure comes from the device creation
// itself. 8876086C is D3DERR_INVALIDCALL, and no device pointer may be left behind.
TEST_F(GhwDevice, ADeviceTheCardRefusesTwiceIsReported) {
    // A full-screen size the card does not show.
    ASSERT_EQ(Create(1000, 700, 0, 32, 0), kGhwFailed);
    EXPECT_TRUE(HasLogged("Failed to initialize...  (8876086C)\n"));
    EXPECT_EQ(Ghw::GetDevice(), nullptr);
}

// Fixes the order of the checks: window, root object, adapter, then existing device. Each call
// mends just what the one before was refused for, so a changed order would show up as a different
// code. It calls CreateDevice directly because the Create helper would run Init and hide the
// missing root.
TEST_F(GhwDevice, RefusalsBeforeAnyDevice) {
    EXPECT_EQ(Ghw::CreateDevice(nullptr, nullptr, 0, 640, 480, 1, 1, 32, 0), kGhwNotAWindow);
    EXPECT_EQ(Ghw::CreateDevice(nullptr, window, 0, 640, 480, 1, 1, 32, 0), kGhwNoRoot);
    ASSERT_EQ(Ghw::Init(), kGhwOk);
    // Adapters are numbered from 0, so index 1 is already past the default profile's only one.
    EXPECT_EQ(Ghw::CreateDevice(nullptr, window, 1, 640, 480, 1, 1, 32, 0), kGhwBadAdapter);
    ASSERT_EQ(Ghw::CreateDevice(nullptr, window, 0, 640, 480, 1, 1, 32, 0), kGhwOk);
    EXPECT_EQ(Ghw::CreateDevice(nullptr, window, 0, 640, 480, 1, 1, 32, 0), kGhwAlreadyInit);
}

// Init installs the file resolver and ghw_ResetProcess takes it away again, so it is null on both
// sides of that span.
TEST_F(GhwDevice, ImageFilesAreFoundAsTheGamesLooseFilesAre) {
    std::filesystem::create_directory("Art");
    std::ofstream("Art/Logo.TGA") << "tga";
    char path[64] = "";
    EXPECT_EQ(gfx8::gfx8x_GetFileResolver(), nullptr);
    ASSERT_EQ(Ghw::Init(), kGhwOk);
    const gfx8::FileResolver resolve = gfx8::gfx8x_GetFileResolver();
    ASSERT_NE(resolve, nullptr);
    // The name asked for differs from the file in case and in its separator. The resolver hands
    // back the spelling on disk, which a case-sensitive file system needs to open it.
    ASSERT_TRUE(resolve("art\\logo.tga", path, sizeof path));
    EXPECT_STREQ(path, "Art/Logo.TGA");
    // A path that climbs out of the working directory is not resolved.
    EXPECT_FALSE(resolve("../Art/Logo.TGA", path, sizeof path));
    ghw_ResetProcess();
    EXPECT_EQ(gfx8::gfx8x_GetFileResolver(), nullptr);
}

// Goes through the whole life of a device with neither a window host nor an executor set. Creating
// it must not choose an executor as a side effect, and window change, present and release still
// report success.
TEST_F(GhwDevice, WithoutAHostADeviceIsMadeOnTheNullExecutorAndNothingIsOpened) {
    gfx8::gfx8_SetWindowHost(nullptr);
    gfx8::gfx8_SetExecutor(nullptr);
    ASSERT_EQ(Create(640, 480, 1, 32, 0), kGhwOk);
    EXPECT_FALSE(gfx8::gfx8_ExecutorChosen());
    EXPECT_EQ(Ghw::SetWindow(window), kGhwOk);
    EXPECT_EQ(Ghw::Present(), kGhwOk);
    Ghw::Shutdown();
    EXPECT_EQ(Ghw::ReleaseD3D(), kGhwOk);
}

TEST_F(GhwDevice, TheDeviceStartsFromTheLayersDefaults) {
    // The filter is set before creation so that the recorder keeps only these two kinds of calls.
    // Created() therefore has nothing to find in this test.
    rec.SetFilter({gfx8::Method::SetRenderState, gfx8::Method::SetTextureStageState});
    ASSERT_EQ(Create(640, 480, 1, 32, 0), kGhwOk);
    // The order counts as much as the values: ten render states first, then seven stage states for
    // each of two stages, 24 calls in all.
    std::vector<Pattern> expected = {
        RS(gfx8::RS_DITHERENABLE, 1),
        RS(gfx8::RS_SPECULARENABLE, 0),
        RS(gfx8::RS_AMBIENT, 0x88888888),
        RS(gfx8::RS_COLORVERTEX, 1),
        RS(gfx8::RS_CLIPPING, 1),
        RS(gfx8::RS_LIGHTING, 0),
        RS(gfx8::RS_ZFUNC, gfx8::CMP_LESSEQUAL),
        RS(gfx8::RS_CULLMODE, gfx8::CULL_NONE),
        RS(gfx8::RS_ALPHAFUNC, gfx8::CMP_GREATER),
        RS(gfx8::RS_SOFTWAREVERTEXPROCESSING, 0),
    };
    // TEXCOORDINDEX is the stage's own number, so stage 0 reads coordinate set 0 and stage 1 reads
    // set 1.
    for (uint32_t stage = 0; stage < 2; ++stage) {
        for (const Pattern& p :
             {TSS(stage, gfx8::TSS_MINFILTER, gfx8::TEXF_LINEAR),
              TSS(stage, gfx8::TSS_MAGFILTER, gfx8::TEXF_LINEAR), TSS(stage, gfx8::TSS_MAXMIPLEVEL, 0),
              TSS(stage, gfx8::TSS_TEXCOORDINDEX, stage), TSS(stage, gfx8::TSS_MIPFILTER, gfx8::TEXF_POINT),
              TSS(stage, gfx8::TSS_MAXANISOTROPY, 2), TSS(stage, gfx8::TSS_MIPMAPLODBIAS, 0)})
            expected.push_back(p);
    }
    // Before them the default materials' builds send their blend and stage
    // setups, and nothing else.
    const std::vector<Entry>& log = Calls();
    // The first dither call marks where the defaults begin. If it never came, first would end at
    // the log's size, the defaults would be empty and the match below would fail, without reading
    // past the end.
    size_t first = 0;
    while (first < log.size() && !Matches(log[first], expected[0])) ++first;
    const std::vector<Entry> materials(log.begin(), log.begin() + static_cast<ptrdiff_t>(first));
    EXPECT_FALSE(materials.empty());
    const std::vector<uint32_t> setupStates = {gfx8::TSS_ALPHAOP,   gfx8::TSS_ALPHAARG1, gfx8::TSS_ALPHAARG2,
                                               gfx8::TSS_COLOROP,   gfx8::TSS_COLORARG1, gfx8::TSS_COLORARG2,
                                               gfx8::TSS_RESULTARG, gfx8::TSS_ALPHAARG0, gfx8::TSS_COLORARG0};
    // Each earlier call must be a blend state or one of the stage operation and argument states. A
    // render state has its name in args[0], a stage state in args[1] after the stage number, so
    // the method is tested before the argument is read.
    for (const Entry& e : materials) {
        const bool blend = e.method == gfx8::Method::SetRenderState &&
                           (e.args[0] == gfx8::RS_ALPHABLENDENABLE || e.args[0] == gfx8::RS_SRCBLEND ||
                            e.args[0] == gfx8::RS_DESTBLEND);
        const bool stage = e.method == gfx8::Method::SetTextureStageState &&
                           std::find(setupStates.begin(), setupStates.end(), e.args[1]) != setupStates.end();
        EXPECT_TRUE(blend || stage) << FormatEntry(e);
    }
    // Takes everything up to the end of the log, so an extra state sent after the defaults fails
    // the test too.
    const std::vector<Entry> defaults(log.begin() + static_cast<ptrdiff_t>(first), log.end());
    EXPECT_TRUE(gfx8test_Result(MatchExactly(defaults, expected)));
    // The cache sends everything at its first flush, the cull mode wanted off.
    EXPECT_EQ(ghw_Object.m_bForceStates, 1u);
    EXPECT_EQ(ghw_Object.m_Wanted.cullMode, gfx8::CULL_NONE);
    EXPECT_EQ(ghw_Object.m_ZFunc, gfx8::CMP_LESSEQUAL);
    EXPECT_EQ(ghw_Object.m_bModulate2X, 1u);
    EXPECT_EQ(ghw_Module.stateFlags, 0xFFFFFFFFu);
    // The 2D drawing's buffers exist.
    EXPECT_NE(ghw_Module.vb.buffer, nullptr);
    EXPECT_EQ(ghw_Module.vb.capacity, 1600u);
    EXPECT_EQ(ghw_Module.vb.stride, 40u);
    EXPECT_EQ(ghw_Module.ib.capacity, 8192u);
}

// Checks the summary word by word against a flat list, which ties the test to the order and size
// of the fields. A field added or moved among the first 32 words shifts the words after it, and
// the list has to change with it.
TEST_F(GhwDevice, TheDefaultCardsSummary) {
    ASSERT_EQ(Create(640, 480, 1, 32, 0), kGhwOk);
    CapsSummary s{};
    ASSERT_EQ(Ghw::GetCaps(&s), kGhwOk);
    const uint32_t* w = reinterpret_cast<const uint32_t*>(&s);
    // Words 0 to 31 as the table gives them for the default profile.
    const uint32_t expected[32] = {1, 1, 2048, 2048, 2048, 4, 1, 0, 256u << 20, 1, 0, 1, 0, 1, 1, 1,
                                   1, 1, 1,    1,    1,    0, 1, 0, 1,          1, 0, 0, 0, 0, 1, 1};
    // The index in the message tells which word is off. Word 8, for example, is 256 shifted left
    // by 20, or 268435456 bytes, the 256.0Mb that the log reports as texture memory.
    for (int i = 0; i < 32; ++i) EXPECT_EQ(w[i], expected[i]) << "word " << i;
}

TEST_F(GhwDevice, TheSummaryOfAnAdapterPastTheCountIsZeroed) {
    ASSERT_EQ(Ghw::Init(), kGhwOk);
    CapsSummary s;
    // The pattern makes the zeros below meaningful: they can only come from the call, which clears
    // the summary even though it refuses the adapter.
    std::memset(&s, 0x5A, sizeof s);
    // The count itself is the first index out of range, since adapters are numbered from 0.
    EXPECT_EQ(Ghw::GetCapsFor(&s, Ghw::GetAdapterCount()), kGhwBadAdapter);
    EXPECT_EQ(s.one0, 0u);
    EXPECT_EQ(s.maxTextureWidth, 0u);
    EXPECT_EQ(s.wFog, 0u);
}

// The two adapters are the same but for the WHQL level, and the device is made on adapter 0. Its
// mask 1u << 2 comes out as 0x6, bits 1 and 2. Adapter 1 reports no modes at all, though the mask
// is set for the profile as a whole.
TEST_F(GhwDevice, AnotherAdaptersSummaryReadsItsOwnWhqlLevelAndNoAntialias) {
    gfx8::Profile p = gfx8::gfx8_DefaultProfile();
    p.adapterCount = 2;
    p.adapters[1] = p.adapters[0];
    p.adapters[1].identifier.WHQLLevel = 0;
    p.multiSampleMask = 1u << 2;
    gfx8::gfx8_SetProfileRecord(p);
    ASSERT_EQ(Create(640, 480, 1, 32, 0), kGhwOk);
    CapsSummary own{}, other{};
    Ghw::GetCapsFor(&own, 0);
    Ghw::GetCapsFor(&other, 1);
    EXPECT_EQ(own.whql, 1u);
    EXPECT_EQ(own.aaModes, 0x6u);
    EXPECT_EQ(other.whql, 0u);
    EXPECT_EQ(other.aaModes, 0u);
}

// One row of the quirk rules: the card, and what it must set.
struct QuirkCase {
    const char* name;
    // What the card reports about itself; these go to profile_Card. The remaining fields are what
    // device creation must derive from them.
    uint32_t vendor, device, build, subSys;
    gfx8::Guid guid;
    const char* logLine;  // written after "Approx Tex Mem", or none
    // A maxTextureSize of 0 means that the quirks set no limit; the summary then gives the card's
    // own 2048.
    uint32_t noTexOpCaps, threeStageOnly, noCurrentOnStage1, maxTextureSize;
    const char* forcedKeys;  // the keys of the forced table, or "" for none
    uint32_t nv0100, nv0110, oldNv, sixteenBit, nv0250, nv0300, ati514x, alwaysSendBlend;
};

// Lets GoogleTest print a row by its name. Without it the failure text would be a byte dump of the
// struct, pointers included, which can differ from run to run.
void PrintTo(const QuirkCase& c, std::ostream* os) { *os << c.name; }

// The neutral identifier. Rows with it show what vendor, device and build give alone, and a twin
// row with a special GUID shows the difference: Nv0020 has no texture limit, Nv0020G5 is held to
// 256.
constexpr gfx8::Guid kPlain{0x67667838u, 1, 1, {0x8A, 0x4C, 0x47, 0x4C, 0, 0, 0, 1}};
// Overrides the vendor: with this GUID a card that reports 0x8086 is treated as 0x121A device 2.
constexpr gfx8::Guid kG0{0xD7B70EE0, 0x4340, 0x11CF, {0x7D, 0x63, 0x01, 0x20, 0xA5, 0xC2, 0xC9, 0x35}};
// kG1 to kG4 share their first three fields and differ only in the trailing bytes. Each turns the
// forced table of 0x121A device 2 from kT1 into kT2b.
constexpr gfx8::Guid kG1{0xD7B71CFA, 0x4342, 0x11CF, {0x7D, 0x63, 0x01, 0x20, 0xA7, 0xC2, 0xC9, 0x35}};
constexpr gfx8::Guid kG2{0xD7B71CFA, 0x4342, 0x11CF, {0xCF, 0x67, 0x01, 0x20, 0xA6, 0xC2, 0xC9, 0x35}};
constexpr gfx8::Guid kG3{0xD7B71CFA, 0x4342, 0x11CF, {0x7D, 0x63, 0x01, 0x20, 0xA5, 0xC2, 0xC9, 0x35}};
constexpr gfx8::Guid kG4{0xD7B71CFA, 0x4342, 0x11CF, {0xEE, 0x62, 0x01, 0x20, 0xA6, 0xC2, 0xC9, 0x35}};
// kG5 and kG6 limit textures to 256 on 0x10DE devices 0x0020 and 0x0100.
constexpr gfx8::Guid kG5{0xD7B71E3E, 0x4360, 0x11CF, {0xDD, 0x73, 0x51, 0x25, 0xA6, 0xC2, 0xC9, 0x35}};
constexpr gfx8::Guid kG6{0xD7B71E3E, 0x4240, 0x11CF, {0x1F, 0x77, 0x20, 0x70, 0xBF, 0xC2, 0xCD, 0x35}};

// The forced tables written as ForcedKeys renders them: upper-case hexadecimal, separated by
// single spaces, in table order. A reordered table therefore counts as a difference.
constexpr const char* kT1 = "631";
constexpr const char* kT2b = "631 600 650";
constexpr const char* kT3 = "80600 80650 600 650 601 651";
constexpr const char* kT4 = "251 231";

// Rows are filled by position, so a new field in QuirkCase needs a value in each row. Many rows
// sit at the edge of a rule: build 649 counts as an old driver and 650 does not; 0x0102 stays
// clear between 0x0101 and 0x0103; device 0x7800 loses its stage 1 quirk with the subsystem
// 0x01001092. Keep such pairs together when a rule changes.
const QuirkCase kQuirks[] = {
    // name, vendor, device, build, subsys, guid, line, noTexOp, three, noCurrent, maxTex, forced,
    // nv0100, nv0110, oldNv, 16-bit, nv0250, nv0300, ati514x, alwaysBlend
    {"NoVendor", 0, 0, 1, 0, kPlain, nullptr, 0, 0, 0, 0, "", 0, 0, 0, 0, 0, 0, 0, 0},
    {"NvOldBuild", 0x10DE, 0x0028, 649, 0, kPlain, "VENDOR_NVIDIA\n", 0, 0, 0, 0, "", 0, 0, 1, 0, 0, 0, 0, 0},
    {"NvBuild650", 0x10DE, 0x0028, 650, 0, kPlain, "VENDOR_NVIDIA\n", 0, 0, 0, 0, "", 0, 0, 0, 0, 0, 0, 0, 0},
    {"Nv0020G5", 0x10DE, 0x0020, 700, 0, kG5, "VENDOR_NVIDIA\n", 0, 0, 0, 256, "", 0, 0, 0, 0, 0, 0, 0, 0},
    {"Nv0020", 0x10DE, 0x0020, 700, 0, kPlain, "VENDOR_NVIDIA\n", 0, 0, 0, 0, "", 0, 0, 0, 0, 0, 0, 0, 0},
    {"Nv0100G6", 0x10DE, 0x0100, 700, 0, kG6, "VENDOR_NVIDIA\n", 0, 0, 0, 256, "", 1, 0, 0, 0, 0, 0, 0, 0},
    {"Nv0101", 0x10DE, 0x0101, 700, 0, kPlain, "VENDOR_NVIDIA\n", 0, 0, 0, 0, "", 1, 0, 0, 0, 0, 0, 0, 0},
    {"Nv0103", 0x10DE, 0x0103, 700, 0, kPlain, "VENDOR_NVIDIA\n", 0, 0, 0, 0, "", 1, 0, 0, 0, 0, 0, 0, 0},
    {"Nv0102", 0x10DE, 0x0102, 700, 0, kPlain, "VENDOR_NVIDIA\n", 0, 0, 0, 0, "", 0, 0, 0, 0, 0, 0, 0, 0},
    {"Nv0110", 0x10DE, 0x0110, 700, 0, kPlain, "VENDOR_NVIDIA\n", 0, 0, 0, 0, "", 0, 1, 0, 0, 0, 0, 0, 0},
    {"Nv0111", 0x10DE, 0x0111, 700, 0, kPlain, "VENDOR_NVIDIA\n", 0, 0, 0, 0, "", 0, 1, 0, 0, 0, 0, 0, 0},
    {"Nv0113", 0x10DE, 0x0113, 700, 0, kPlain, "VENDOR_NVIDIA\n", 0, 0, 0, 0, "", 0, 1, 0, 0, 0, 0, 0, 0},
    {"Nv0250", 0x10DE, 0x0250, 700, 0, kPlain, "VENDOR_NVIDIA\n", 0, 0, 0, 0, "", 0, 0, 0, 0, 1, 0, 0, 0},
    {"Nv025F", 0x10DE, 0x025F, 700, 0, kPlain, "VENDOR_NVIDIA\n", 0, 0, 0, 0, "", 0, 0, 0, 0, 1, 0, 0, 0},
    {"Nv0300", 0x10DE, 0x0300, 700, 0, kPlain, "VENDOR_NVIDIA\n", 0, 0, 0, 0, "", 0, 0, 0, 0, 0, 1, 0, 0},
    {"Nv0421", 0x10DE, 0x0421, 700, 0, kPlain, "VENDOR_NVIDIA\n", 0, 0, 0, 0, "", 0, 0, 0, 0, 0, 1, 0, 0},
    {"TdfxDevice1", 0x121A, 1, 1, 0, kPlain, "VENDOR_3DFX\n", 1, 1, 0, 256, "", 0, 0, 0, 1, 0, 0, 0, 1},
    {"TdfxDevice3", 0x121A, 3, 1, 0, kPlain, "VENDOR_3DFX\n", 1, 1, 0, 256, "", 0, 0, 0, 1, 0, 0, 0, 1},
    {"TdfxDevice2", 0x121A, 2, 1, 0, kPlain, "VENDOR_3DFX\n", 1, 1, 0, 256, kT1, 0, 0, 0, 1, 0, 0, 0, 1},
    {"TdfxDevice2G1", 0x121A, 2, 1, 0, kG1, "VENDOR_3DFX\n", 1, 1, 0, 256, kT2b, 0, 0, 0, 1, 0, 0, 0, 1},
    {"TdfxDevice2G2", 0x121A, 2, 1, 0, kG2, "VENDOR_3DFX\n", 1, 1, 0, 256, kT2b, 0, 0, 0, 1, 0, 0, 0, 1},
    {"TdfxDevice2G3", 0x121A, 2, 1, 0, kG3, "VENDOR_3DFX\n", 1, 1, 0, 256, kT2b, 0, 0, 0, 1, 0, 0, 0, 1},
    {"TdfxDevice2G4", 0x121A, 2, 1, 0, kG4, "VENDOR_3DFX\n", 1, 1, 0, 256, kT2b, 0, 0, 0, 1, 0, 0, 0, 1},
    {"GuidG0IsTdfxDevice2",
     0x8086,
     0x7121,
     1,
     0,
     kG0,
     "VENDOR_3DFX\n",
     1,
     1,
     0,
     256,
     kT1,
     0,
     0,
     0,
     1,
     0,
     0,
     0,
     1},
    {"TdfxDevice5",
     0x121A,
     5,
     1,
     0,
     kPlain,
     "VENDOR_3DFX\nVOODOO3\n",
     1,
     1,
     1,
     256,
     kT1,
     0,
     0,
     0,
     1,
     0,
     0,
     0,
     1},
    {"TdfxDevice4", 0x121A, 4, 1, 0, kPlain, "VENDOR_3DFX\n", 0, 0, 0, 256, "", 0, 0, 0, 1, 0, 0, 0, 1},
    {"Vendor1142", 0x1142, 1, 1, 0, kPlain, nullptr, 1, 0, 0, 0, "", 0, 0, 0, 0, 0, 0, 0, 0},
    {"Vendor10D9", 0x10D9, 1, 1, 0, kPlain, nullptr, 1, 0, 0, 0, "", 0, 0, 0, 0, 0, 0, 0, 0},
    {"Vendor12D2", 0x12D2, 1, 1, 0, kPlain, nullptr, 0, 0, 0, 0, "", 0, 0, 0, 0, 0, 0, 0, 0},
    {"Vendor3D3D", 0x3D3D, 1, 1, 0, kPlain, nullptr, 0, 0, 0, 0, "", 0, 0, 0, 0, 0, 0, 0, 0},
    {"Diamond104C", 0x104C, 1, 1, 0, kPlain, "VENDOR_DIAMOND\n", 0, 0, 0, 0, "", 0, 0, 0, 0, 0, 0, 0, 0},
    {"Diamond1163", 0x1163, 1, 1, 0, kPlain, "VENDOR_DIAMOND\n", 0, 0, 0, 0, "", 0, 0, 0, 0, 0, 0, 0, 0},
    {"Intel7121", 0x8086, 0x7121, 1, 0, kPlain, "VENDOR_INTEL\n", 0, 0, 1, 0, "", 0, 0, 0, 0, 0, 0, 0, 0},
    {"Intel7125", 0x8086, 0x7125, 1, 0, kPlain, "VENDOR_INTEL\n", 0, 0, 1, 0, "", 0, 0, 0, 0, 0, 0, 0, 0},
    {"Intel7800", 0x8086, 0x7800, 1, 0x12345678, kPlain, "VENDOR_INTEL\n", 0, 0, 1, 0, "", 0, 0,
     0,           0,      0,      0, 0,          0},
    {"Intel7800Board",
     0x8086,
     0x7800,
     1,
     0x01001092,
     kPlain,
     "VENDOR_INTEL\n",
     0,
     0,
     0,
     0,
     "",
     0,
     0,
     0,
     0,
     0,
     0,
     0,
     0},
    {"Intel2562", 0x8086, 0x2562, 1, 0, kPlain, "VENDOR_INTEL\n", 0, 0, 0, 0, "", 0, 0, 0, 0, 0, 0, 0, 0},
    {"Matrox", 0x102B, 1, 1, 0, kPlain, "VENDOR_MATROX\n", 0, 0, 0, 0, "", 0, 0, 0, 0, 0, 0, 0, 0},
    {"Ati4742", 0x1002, 0x4742, 1, 0, kPlain, "VENDOR_ATI\n", 1, 0, 0, 0, kT3, 0, 0, 0, 0, 0, 0, 0, 0},
    {"Ati4C42", 0x1002, 0x4C42, 1, 0, kPlain, "VENDOR_ATI\n", 0, 0, 0, 0, kT4, 0, 0, 0, 0, 0, 0, 0, 0},
    {"Ati4C49", 0x1002, 0x4C49, 1, 0, kPlain, "VENDOR_ATI\n", 0, 0, 0, 0, kT4, 0, 0, 0, 0, 0, 0, 0, 0},
    {"Ati4C4D", 0x1002, 0x4C4D, 1, 0, kPlain, "VENDOR_ATI\n", 0, 0, 0, 0, kT4, 0, 0, 0, 0, 0, 0, 0, 0},
    {"Ati4C50", 0x1002, 0x4C50, 1, 0, kPlain, "VENDOR_ATI\n", 0, 0, 0, 0, kT4, 0, 0, 0, 0, 0, 0, 0, 0},
    {"Ati4C52", 0x1002, 0x4C52, 1, 0, kPlain, "VENDOR_ATI\n", 0, 0, 0, 0, kT4, 0, 0, 0, 0, 0, 0, 0, 0},
    {"Ati514C", 0x1002, 0x514C, 1, 0, kPlain, "VENDOR_ATI\n", 0, 0, 0, 0, "", 0, 0, 0, 0, 0, 0, 1, 0},
    {"Ati514E", 0x1002, 0x514E, 1, 0, kPlain, "VENDOR_ATI\n", 0, 0, 0, 0, "", 0, 0, 0, 0, 0, 0, 1, 0},
    {"Ati514F", 0x1002, 0x514F, 1, 0, kPlain, "VENDOR_ATI\n", 0, 0, 0, 0, "", 0, 0, 0, 0, 0, 0, 1, 0},
    {"Ati5159", 0x1002, 0x5159, 1, 0, kPlain, "VENDOR_ATI\n", 0, 0, 0, 0, "", 0, 0, 0, 0, 0, 0, 0, 0},
    {"Real3D", 0x003D, 1, 1, 0, kPlain, "VENDOR_REAL3D\n", 0, 0, 0, 0, "", 0, 0, 0, 0, 0, 0, 0, 0},
    {"Leadtek", 0x110B, 1, 1, 0, kPlain, "VENDOR_LEADTEK\n", 0, 0, 0, 0, "", 0, 0, 0, 0, 0, 0, 0, 0},
    {"NumberNine", 0x105D, 1, 1, 0, kPlain, "VENDOR_NUMBER9\n", 0, 0, 0, 0, "", 0, 0, 0, 0, 0, 0, 0, 0},
};

// Turns a forced table into text so that a mismatch prints both key lists. A null table gives the
// empty string, the same as one without entries.
std::string ForcedKeys(const GhwForcedPermutation* table) {
    std::string keys;
    // The table carries no length; the key 0xFFFFFFFF ends it and is not itself listed.
    for (const GhwForcedPermutation* r = table; r != nullptr && r->key != 0xFFFFFFFF; ++r) {
        char key[16];
        // The longest piece is a space, eight hexadecimal digits and the terminator, 10 bytes, so
        // the 16 are enough.
        std::snprintf(key, sizeof key, "%s%X", keys.empty() ? "" : " ", r->key);
        keys += key;
    }
    return keys;
}

class GhwQuirks : public GhwDevice, public ::testing::WithParamInterface<QuirkCase> {};

// Creates a device on the card of the row and compares every quirk field, so a rule that sets too
// much fails just as one that sets too little.
TEST_P(GhwQuirks, EveryVendorRow) {
    const QuirkCase& c = GetParam();
    gfx8::gfx8_SetProfileRecord(profile_Card(c.vendor, c.device, c.build, c.subSys, c.guid));
    ASSERT_EQ(Create(640, 480, 1, 32, 0), kGhwOk);
    const GhwRecord& g = ghw_Object;
    EXPECT_EQ(g.m_bNoTexOpCaps, c.noTexOpCaps);
    EXPECT_EQ(g.m_bThreeStageOnly, c.threeStageOnly);
    EXPECT_EQ(g.m_bNoCurrentOnStage1, c.noCurrentOnStage1);
    EXPECT_EQ(g.m_MaxTextureSize, c.maxTextureSize);
    EXPECT_EQ(ForcedKeys(g.m_pForcedPermutations), c.forcedKeys);
    EXPECT_EQ(g.m_bNv0100, c.nv0100);
    EXPECT_EQ(g.m_bNv0110, c.nv0110);
    EXPECT_EQ(g.m_bOldNvDriver, c.oldNv);
    EXPECT_EQ(g.m_b16BitTextures, c.sixteenBit);
    EXPECT_EQ(g.m_bNv0250, c.nv0250);
    EXPECT_EQ(g.m_bNv0300, c.nv0300);
    EXPECT_EQ(g.m_bAti514x, c.ati514x);
    EXPECT_EQ(g.m_bAlwaysSendBlend, c.alwaysSendBlend);
    EXPECT_EQ(g.m_bWhql, 1u);
    EXPECT_EQ(g.m_bDxt3, 1u);
    // Built as one unbroken stretch of log. For a row without a vendor line, the memory line must
    // be followed directly by the driver line, which proves that no vendor was named.
    const std::string line = std::string("Approx Tex Mem: 256.0Mb\n") + (c.logLine ? c.logLine : "") +
                             "Driver:   WHQL certified\n";
    EXPECT_TRUE(HasLogged(line));
    // The summary carries them on.
    CapsSummary s{};
    Ghw::GetCaps(&s);
    // The summary states this the other way round: basic operations are present when the quirk is
    // clear. The same holds for notNv0100 and notNv0110 below, hence the 1 minus the expected
    // flag.
    EXPECT_EQ(s.texOpBasic, c.noTexOpCaps ? 0u : 1u);
    // A quirk limit replaces the card's own figure: 256 where one is set, otherwise 2048.
    EXPECT_EQ(s.maxTextureWidth, c.maxTextureSize ? c.maxTextureSize : 2048u);
    EXPECT_EQ(s.notNv0100, 1 - c.nv0100);
    EXPECT_EQ(s.notNv0110, 1 - c.nv0110);
    EXPECT_EQ(s.oldNvDriver, c.oldNv);
    EXPECT_EQ(s.nv0250, c.nv0250);
    EXPECT_EQ(s.nv0300, c.nv0300);
    EXPECT_EQ(s.ati514x, c.ati514x);
}

INSTANTIATE_TEST_SUITE_P(Cards, GhwQuirks, ::testing::ValuesIn(kQuirks),
                         [](const ::testing::TestParamInfo<QuirkCase>& info) {
                             return std::string(info.param.name);
                         });

// Runs two of the named profiles one after the other, so it has to take the first device fully
// down before the second is made.
TEST_F(GhwDevice, TheDeviceLayersOwnVendorProfiles) {
    ASSERT_TRUE(gfx8::gfx8_SetProfile("nv 0x0110"));
    ASSERT_EQ(Create(640, 480, 1, 32, 0), kGhwOk);
    EXPECT_EQ(ghw_Object.m_bNv0110, 1u);
    EXPECT_EQ(ghw_Object.m_bOldNvDriver, 0u);  // build 4109
    Ghw::Shutdown();
    Ghw::ReleaseD3D();
    // Created() gives the first creation in the log, so without clearing it the checks below would
    // read the first card's device.
    rec.ClearLog();
    // A 16-bit card without hardware transform: a 16-bit window, vertices
    // processed by the device itself, and every 3dfx quirk of device 5.
    ASSERT_TRUE(gfx8::gfx8_SetProfile("3dfx dev 5"));
    ASSERT_EQ(Create(640, 480, 1, 32, 0), kGhwOk);
    EXPECT_EQ(Created()[2], gfx8::CREATE_SOFTWARE_VERTEXPROCESSING);
    EXPECT_EQ(Created()[5], gfx8::FMT_R5G6B5);
    EXPECT_EQ(ghw_Object.m_bNoCurrentOnStage1, 1u);
    EXPECT_EQ(ghw_Object.m_b16BitTextures, 1u);
    EXPECT_EQ(ForcedKeys(ghw_Object.m_pForcedPermutations), kT1);
    EXPECT_EQ(ghw_Module.deviceCaps.maxStages, 2u);
    EXPECT_EQ(ghw_Module.deviceCaps.hwTnL, 0u);
    EXPECT_EQ(ghw_Module.deviceCaps.texOpBasic, 0u);
    EXPECT_TRUE(HasLogged("VENDOR_3DFX\nVOODOO3\n"));
}

// A question that cannot be answered gives an empty mode mask and a log line, not an error code.
// Before Init the root object is missing; after it, adapter 3 does not exist.
TEST_F(GhwDevice, AntialiasChecksThatCannotBeAnswered) {
    EXPECT_EQ(Ghw::CheckAAModes(0, gfx8::FMT_X8R8G8B8, 1), 0u);
    EXPECT_TRUE(HasLogged("m_pD3D not yet created in CheckAAModes\n"));
    ASSERT_EQ(Ghw::Init(), kGhwOk);
    EXPECT_EQ(Ghw::CheckAAModes(3, gfx8::FMT_X8R8G8B8, 1), 0u);  // no such adapter
    // The message is expected twice in a row from the single call above.
    EXPECT_TRUE(HasLogged("Error checking AA modes.\nError checking AA modes.\n"));
}

// The same vendor and device as the TdfxDevice5 row, which would set a limit of 256 and a forced
// table. With the identifier unreadable none of that may appear, the driver counts as uncertified,
// and creation still succeeds.
TEST_F(GhwDevice, AnIdentifierThatCannotBeReadLeavesEveryQuirkClear) {
    gfx8::Profile p = profile_Card(0x121A, 5);
    p.adapters[0].identifierFailure = gfx8::IDENTIFIER_FAILS_WITH_WHQL;
    gfx8::gfx8_SetProfileRecord(p);
    ASSERT_EQ(Create(640, 480, 1, 32, 0), kGhwOk);
    EXPECT_EQ(ghw_Object.m_MaxTextureSize, 0u);
    EXPECT_EQ(ghw_Object.m_pForcedPermutations, nullptr);
    EXPECT_EQ(ghw_Object.m_bWhql, 0u);
    EXPECT_FALSE(Logged("VENDOR_3DFX"));
    EXPECT_TRUE(HasLogged("Driver:   non-WHQL certified\n"));
}

// One question to TestDisplayMode. formatsTested tells apart a mode that the card's rules refuse
// outright, before any format is tried, from one that gets as far as the format search.
struct ModeCase {
    const char* name;
    uint32_t vendor, device;
    uint32_t width, height, bpp;
    int32_t result;
    bool formatsTested;
};

void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

class GhwDisplayMode : public GhwDevice, public ::testing::WithParamInterface<ModeCase> {};

// Covers three outcomes: refused by the card's rules without a format search, formats fine and
// size listed, formats fine but size not listed. Only Init is needed; the test asks about modes
// without making a device.
TEST_P(GhwDisplayMode, AnswersByTheCardTableAndTheFormats) {
    const ModeCase& c = GetParam();
    gfx8::gfx8_SetProfileRecord(profile_Card(c.vendor, c.device));
    ASSERT_EQ(Ghw::Init(), kGhwOk);
    EXPECT_EQ(Ghw::TestDisplayMode(0, c.width, c.height, c.bpp), c.result);
    // Both directions matter: 1280x1024 on device 0x0100 must leave no format line, while on
    // 0x0110 it must leave one and still come back as not listed.
    EXPECT_EQ(Logged("Testing display format"), c.formatsTested);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, GhwDisplayMode,
    ::testing::Values(
        ModeCase{"Nv0100Refuses1280", 0x10DE, 0x0100, 1280, 1024, 32, kGhwFailed, false},
        ModeCase{"Nv0100Lists800", 0x10DE, 0x0100, 800, 600, 32, kGhwOk, true},
        ModeCase{"Nv0110DoesNotList1280", 0x10DE, 0x0110, 1280, 1024, 32, kGhwModeNotListed, true},
        ModeCase{"Nv0200ListsEverySize", 0x10DE, 0x0200, 1600, 1200, 16, kGhwOk, true},
        ModeCase{"Nv0200DoesNotList1152", 0x10DE, 0x0200, 1152, 864, 32, kGhwModeNotListed, true},
        ModeCase{"TdfxDevice1Refuses800", 0x121A, 1, 800, 600, 16, kGhwFailed, false},
        ModeCase{"TdfxDevice5Lists800", 0x121A, 5, 800, 600, 16, kGhwOk, true},
        ModeCase{"NoRowForVendorZero", 0, 0, 640, 480, 32, kGhwModeNotListed, true},
        ModeCase{"NoRowForAti", 0x1002, 0x4742, 1024, 768, 32, kGhwModeNotListed, true}),
    [](const ::testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });

// A plain test on the parameterized fixture, so GetParam must not be called here. Unlike
// CreateDevice, TestDisplayMode does not fall back: asking for 32 bits on a 16-bit card fails.
TEST_F(GhwDisplayMode, OnlyTheTableOfTheDepthAskedForIsTried) {
    ASSERT_TRUE(gfx8::gfx8_SetProfile("16-bit only"));
    ASSERT_EQ(Ghw::Init(), kGhwOk);
    EXPECT_EQ(Ghw::TestDisplayMode(0, 640, 480, 32), kGhwFailed);
    // Checked before the 16-bit question, which logs this very format.
    EXPECT_FALSE(Logged("D3DFMT_R5G6B5"));
    // The formats now pass, but the size is not listed for this card, so the answer changes from
    // failed to not listed.
    EXPECT_EQ(Ghw::TestDisplayMode(0, 640, 480, 16), kGhwModeNotListed);
    EXPECT_TRUE(HasLogged("Testing display format:   D3DFMT_R5G6B5  D3DFMT_R5G6B5  D3DFMT_D16\n"));
}

// Asks adapters 0, 1 and 0 again. The third answer must equal the first, which shows that what was
// read for adapter 1 does not replace what is known of adapter 0.
TEST_F(GhwDisplayMode, TheIdentifierIsReadOncePerAdapter) {
    gfx8::Profile p = profile_Card(0x10DE, 0x0100);
    p.adapterCount = 2;
    p.adapters[1] = profile_Card(0, 0).adapters[0];
    gfx8::gfx8_SetProfileRecord(p);
    ASSERT_EQ(Ghw::Init(), kGhwOk);
    EXPECT_EQ(Ghw::TestDisplayMode(0, 1280, 1024, 32), kGhwFailed);
    EXPECT_EQ(Ghw::TestDisplayMode(1, 1280, 1024, 32), kGhwModeNotListed);
    EXPECT_EQ(Ghw::TestDisplayMode(0, 1280, 1024, 32), kGhwFailed);
    EXPECT_EQ(Ghw::TestDisplayMode(2, 1280, 1024, 32), kGhwFailed);  // no such adapter
}

// The log with the lines that differ from run to run replaced.
std::string Masked(const std::string& log) {
    std::istringstream in(log);
    std::string out, line;
    while (std::getline(in, line)) {
        // rfind with position 0 can match only at the start of the line, so it works as a
        // starts-with test; the same words further along a line are left alone.
        if (line.rfind("GHW.TXT - LOG FILE - ", 0) == 0 || line.rfind("CPU class: ", 0) == 0)
            line = "<masked>";
        // getline drops the line end, so it is put back here. The result ends in a newline even if
        // the log did not.
        out += line + "\n";
    }
    return out;
}

// Run with --update-goldens to write the golden text again.
TEST_F(GhwDevice, TheLogOfTheDefaultCard) {
    ASSERT_EQ(Create(640, 480, 1, 32, 0), kGhwOk);
    // Gamma, shutdown and release come before the log is read, so that the lines they write are
    // part of the golden text too.
    Ghw::SetGamma(0.8f);
    Ghw::Shutdown();
    Ghw::ReleaseD3D();
    EXPECT_TRUE(golden_Matches(std::string(GHW_GOLDEN_DIR) + "/ghw_default.txt", Masked(LogText())));
}

// The first Log call of a process truncates the file and writes the head; later calls append. The
// line "<break>" is a command and comes out as a rule of dashes.
TEST_F(GhwDevice, TheFirstLineOfAProcessComesAfterTheHeadAndEmptiesTheFile) {
    std::ofstream("ghw.txt") << "an older run\n";
    Ghw::Log("first\n");
    Ghw::Log("<break>");
    Ghw::Log("second\n");
    const std::string log = LogText();
    // Position 0 pins the head to the very start of the file, so nothing may stand before it.
    EXPECT_EQ(
        log.rfind("----------------------------------------------------------------\nGHW.TXT - LOG FILE - ",
                  0),
        0u)
        << log;
    EXPECT_EQ(log.find("an older run"), std::string::npos);
    EXPECT_TRUE(HasLogged("OS:        OS_Other\n"));
    EXPECT_TRUE(
        HasLogged("first\n----------------------------------------------------------------\nsecond\n"));
    // The next run of the program starts the file again.
    ghw_ResetProcess();
    Ghw::SetSystem(&ghwtest::kFakeSystem);
    Ghw::Log("third\n");
    const std::string again = LogText();
    EXPECT_EQ(again.find("first"), std::string::npos);
    EXPECT_NE(again.find("third\n"), std::string::npos);
}

// The line "<Guid>" is replaced by the identifier of the device in use. The first three fields are
// printed as numbers and the eight trailing bytes one by one, each set off by a dash, which is not
// the usual GUID grouping.
TEST_F(GhwDevice, TheGuidLineNamesTheCurrentDevice) {
    gfx8::gfx8_SetProfileRecord(profile_Card(0x10DE, 0x0110, 700, 0, kG6));
    ASSERT_EQ(Create(640, 480, 1, 32, 0), kGhwOk);
    Ghw::Log("<Guid>");
    EXPECT_TRUE(HasLogged("GUID:       D7B71E3E-4240-11CF-1F-77-20-70-BF-C2-CD-35\n"));
}

TEST_F(GhwDevice, AnUnwritableLogDropsItsLines) {
    // A directory of the same name makes opening the file fail whatever the user's rights are.
    std::filesystem::create_directory("ghw.txt");  // not a file that can be opened
    EXPECT_EQ(Ghw::Log("lost\n"), 0);
    // The head still counts as unwritten, since the line never reached a file.
    EXPECT_EQ(ghw_Module.logHeadWritten, 0u);
}

}  // namespace
