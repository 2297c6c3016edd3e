// The menu library: a retained user interface read from menu files (MN2,
// frontend/menulib/mn2.h). It keeps the file's named primitives in one list
// per kind, binds the game's callbacks to them by name, plays the menu
// sounds through the game's hook, and performs screens: the windows, music,
// cursor, pump and callbacks a SCREEN block lists. Menu coordinates are a
// virtual 800 x 600 screen. Everything runs on the main thread.
//
// Callbacks may load another menu file or activate another screen from
// inside any loop of the library; every loop stops when mnu_MenuChanged is
// set or when mnu_DestroyAll ran during the call, and holds no pointer into
// a list across a call.
#pragma once

#include <cstdint>

#include "frontend/menulib/mn2.h"
#include "gfx/glib2/ghw.h"
#include "sound/sndtrig.h"

struct GImage;
struct TextTable;

// Primitive kinds, each with its list.
constexpr int32_t kMenuKindColour = 1;      // "RGB"
constexpr int32_t kMenuKindFont = 2;        // "FONT"
constexpr int32_t kMenuKindString = 3;      // "STRING_RESOURCE"
constexpr int32_t kMenuKindText = 4;        // "TEXT"
constexpr int32_t kMenuKindWindow = 5;      // "WND"
constexpr int32_t kMenuKindImage = 6;       // "IMAGE"
constexpr int32_t kMenuKindSprite = 7;      // "SPRITE"
constexpr int32_t kMenuKindCursor = 8;      // "CURSOR"
constexpr int32_t kMenuKindButton = 9;      // "BUTTON", "ESCAPECB", "ENTERCB"
constexpr int32_t kMenuKindScrollbar = 11;  // made at screen activation from "SCROLL" templates
constexpr int32_t kMenuKindScreen = 12;     // "SCREEN": one element a pair
constexpr int32_t kMenuKindElement = 13;    // "LIST"

// Memory module ids of the string table and of the strings' texts.
constexpr uint32_t kMenuStringTableMemId = 0x1000c000;
constexpr uint32_t kMenuStringTextMemId = 0x1000c100;

// Every callback of the game is called as function(control, param); what each
// control and param is, is said at each call. Calls that have no control
// pass none.
using MenuFunction = int32_t (*)(void* control, int32_t param);
using MenuDestroy = void (*)(void* primitive);
// Sees every key event before the buttons; non-zero consumes it.
using MenuKeyHook = int32_t (*)(uint32_t keyEvent);
// The game's menu sound player; its result is ignored.
using MenuSoundHook = int32_t (*)(const char* soundName, SoundBank* bank);

struct MenuPrimList;

struct MenuPrimEntry {
    MenuPrimList* owner;
    char name[32];    // cut to kMnuNameChars
    void* primitive;  // a zero-filled main-heap block owned by the entry of its kind's list
    int32_t kind;
    MenuDestroy destroy;  // called before the primitive is freed; none for a window's children
};

struct MenuPrimList {
    MenuPrimEntry* entries;  // none while empty; grows by 100
    int32_t count;
    uint32_t capacity;
};

// The game's callback table: the first record with an empty name ends it.
struct MenuCallback {
    char name[32];
    MenuFunction function;
    int32_t param;  // the action value of a button's activate callback
};

// A text of the string table. The hot-key position is where "{hot}" stood
// (the marker is taken out), -1 when there is none or nothing follows it.
struct MenuString {
    char name[32];
    int32_t index;  // of its entry in the table
    char* text;     // its own block
    int32_t hotPos;
};

struct MenuImage;
struct MenuFont;
struct MenuText;
struct MenuSprite;
struct MenuCursor;
struct MenuColour;
struct MenuScrollbar;

// A window: the unit of visibility. Its children (buttons, texts, sprites,
// scroll bars) are primitives of the kind lists, in the order added.
struct MenuWindow {
    char name[32];
    char imageName[32];
    MenuImage* image;  // while shown
    int32_t x, y, width, height;
    int32_t depth;    // drawn only at 0..10
    int32_t visible;  // 1 while shown
    MenuPrimList children;
};

// Button state words.
constexpr int32_t kMenuButtonNormal = 0;
constexpr int32_t kMenuButtonLit = 1;
constexpr int32_t kMenuButtonSelected = 2;
constexpr int32_t kMenuButtonDisabled = 3;

struct MenuButton {
    char name[32];
    char windowName[32];
    char imageName[32];
    char stringName[32];
    char fontName[32];
    char doubleClickButton[32];
    char doubleClickName[32];  // the callbacks' names
    char callbackName[32];
    char hoverInName[32];
    char hoverOutName[32];
    char sound[24];  // press, hover in, hover out; "NO_SOUND" plays none
    char inSound[24];
    char outSound[24];
    char param1[32], param2[32];
    MenuFunction activate, hoverIn, hoverOut, doubleClick;
    int32_t param;  // of the activate callback's record
    MenuImage* image;
    MenuString* string;
    MenuFont* font;
    char ownText[256];
    MenuScrollbar* scrollbar;
    int32_t value;
    int32_t x, y, width, height;
    uint32_t flags;
    float scale;
    int32_t intensity;  // 16.16
    uint32_t pressTime;
    int32_t state;
    uint32_t inputBits;
    int32_t prepared;
    int32_t hit[4];
    int32_t hotKey;
    int32_t hotPrefixWidth, hotWidth;
    uint32_t group;
};

struct MenuImage {
    char name[32];
    char fileName[16];
    int32_t state;  // 0 not loaded, 1 texture loaded, 2 made by callbacks
    int32_t width, height;
    uint32_t materialFlags;
    int32_t cells;
    int32_t cellHeight;
    GImage* texture;
    int32_t useCount;
    int32_t kept;
    char renderName[32];
    char initName[32];
    char uninitName[32];
    char** initData;
    uint8_t initDataCount;
    MenuFunction render, init, uninit;
};

// A "SCROLL" block: what a screen builds its scroll bar from.
struct MenuScrollTemplate {
    char name[32];
    char upButton[32];
    char downButton[32];
    uint32_t flags;             // bit 0 no border
    uint32_t colour1, colour2;  // 0xRRGGBB: the thumb and the border
    char callbackName[32];
    char thumbButton[32];
    int32_t rows;
    MenuScrollTemplate* next;  // an older template
};

// Screen element kinds: what one pair of a SCREEN block does.
constexpr int32_t kScreenNothing = 0;
constexpr int32_t kScreenWindow = 1;      // "WND": text is the window
constexpr int32_t kScreenMusic = 2;       // "MUSICVARNUM": number, value ("MUSICVAL")
constexpr int32_t kScreenCursor = 4;      // "CURSOR": text is the cursor
constexpr int32_t kScreenScroll = 5;      // "SCROLL": text is the template, its fields copied
constexpr int32_t kScreenInit = 6;        // "INIT_CALLBACK": text from "INIT_DATA"
constexpr int32_t kScreenGroup = 7;       // "GROUP": number, text from "GROUP_DEF_BUTTON"
constexpr int32_t kScreenPump = 8;        // "PUMP": rate from "PUMP_RATE"
constexpr int32_t kScreenUninit = 9;      // "UNINIT_CALLBACK": text from "UNINIT_DATA"
constexpr int32_t kScreenRender = 10;     // "RENDER_CALLBACK"
constexpr int32_t kScreenMission = 11;    // "BMS": text, callback name from "BMS_CALLBACK"
constexpr int32_t kScreenCinematic = 12;  // "CINE": text, callback name from "CINE_CALLBACK"

// One element of a screen, named by the screen: INIT and UNINIT callbacks
// receive one (control) and read its text.
struct MenuScreenElement {
    char screen[32];
    int32_t kind;
    char text[32];
    char callbackName[32];
    MenuFunction callback;
    int32_t number;  // music variable, group
    int32_t value;   // music value
    float rate;      // pump rate
    // kScreenScroll: the template's fields.
    char upButton[32];
    char downButton[32];
    char thumbButton[32];
    uint32_t flags;
    int32_t rows;
    uint32_t colour1, colour2;
};

// The menu sound set: not touched by mnu_DestroyAll, so a menu file without
// a SOUND block keeps the set of the file before it.
struct MenuSoundSet {
    char fileName[64];
    char start[32];  // "SSTART"
    char buttonDown[32];
    char hoverIn[32];
    char hoverOut[32];
    char newScreen[32];
    SoundBank bank;
    int32_t loaded;  // the bank loaded after the last parse
};

// Process lifetime: the primitive lists.
struct MenuLists {
    MenuPrimList colours, fonts, strings, texts, windows, images, sprites, cursors, buttons, scrollbars,
        screens, elements;
};
extern MenuLists mnu_Lists;

// Process lifetime: the library's state, started by mnu_Init.
struct MenuLibrary {
    int32_t screenWidth, screenHeight;
    float toScreenX, toScreenY;  // width / 800, height / 600
    float toMenuX, toMenuY;      // 800 / width, 600 / height
    GLib2Interface gfx;          // version kGhwInterfaceVersion
    CapsSummary caps;
    uint32_t halveColours;  // the caps' seventh word: texts and pictures at half brightness
    int32_t captureKeys;    // non-zero: no hot keys, Escape or Enter for the buttons
    int32_t captureMouse;   // non-zero: no mouse for the buttons, no thumb grabs
    MenuSoundHook soundHook;
    MenuSoundSet sound;
    TextTable* strings;             // the table of STRING_RESOURCE
    MenuScrollTemplate* templates;  // newest first
    uint32_t destroyCount;          // mnu_DestroyAll calls
    // The active screen's pump and render callbacks.
    MenuFunction pump;
    uint32_t pumpPeriod;  // timer ticks
    uint32_t nextPump;    // the pump runs once the tick is past it
    uint32_t pumpSets;    // pump settings made, so a pump that sets another keeps it
    MenuFunction render;
    // What the last mnu_LoadMenuFile had to say: "<file>: <what> at line <n>",
    // or why the file could not be read; empty after a clean load.
    char loadMessage[128];
};
extern MenuLibrary mnu_Lib;

// Process lifetime too, named as the game reads them.
extern uint32_t mnu_FrameCount;  // update frames since mnu_Init
extern int32_t mnu_MenuChanged;  // set by mnu_DestroyAll and activate callbacks; stops every loop
extern MenuKeyHook mnu_KeyHook;

// Everything back to its value at program start, forgetting (not freeing)
// what the lists hold: the heaps they live in are gone by then.
void mnu_Reset();

// printf-style; written to the error log while it is on.
void mnu_Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Starts the library: "mnulib.log" made anew with its header, the graphics
// layer's table and capabilities, the scales, the cursor centred, every list
// emptied (without freeing it). 1.
int32_t mnu_Init(int32_t width, int32_t height);
// 1 when the file was read and parsed; every primitive is replaced either
// way (those read before a failed parse stay). The sound set's bank is
// loaded after a clean parse.
int32_t mnu_LoadMenuFile(const char* fileName);
// mnu_ParseMN2's callback: each block to the reader of its keyword.
int32_t mnu_HandleBlock(const MN2Block* block);
void mnu_DestroyAll();
void mnu_BindCallbacks(const MenuCallback* table);
void mnu_SetSoundHook(MenuSoundHook hook);
void mnu_SetKeyboardMode(int32_t value);   // capture word A
void mnu_SetKeyboardModes(int32_t value);  // word B, then word A

// Lists. A new entry: none when memory runs out (the list is kept as it was).
MenuPrimEntry* mnu_AddEntry(MenuPrimList* list, const char* name, void* primitive, int32_t kind,
                            MenuDestroy destroy);
// The first entry of that name, ignoring case and what stands past
// kMnuNameChars; none.
MenuPrimEntry* mnu_FindEntry(const MenuPrimList* list, const char* name);
// Each primitive's destroy, then the primitive freed; the old count.
int32_t mnu_DestroyList(MenuPrimList* list);
// Only the entry array (a window's children).
void mnu_ClearList(MenuPrimList* list);
// A window's destroy function: its child list.
void mnu_DestroyWindow(void* window);

// Finds by name. STRING, WND, FONT and IMAGE give none for "" and "NULL";
// every find but the scroll bar's traces a miss.
MenuString* mnu_FindString(const char* name);
MenuWindow* mnu_FindWindow(const char* name);
MenuButton* mnu_FindButton(const char* name);
MenuFont* mnu_FindFont(const char* name);
MenuText* mnu_FindText(const char* name);
MenuScrollbar* mnu_FindScrollbar(const char* name);
MenuCursor* mnu_FindCursor(const char* name);
MenuImage* mnu_FindImage(const char* name);
MenuSprite* mnu_FindSprite(const char* name);
MenuColour* mnu_FindColour(const char* name);

// The upper-case character at the string's hot-key position; -1 for none.
int32_t mnu_StringHotKey(const MenuString* string);

// Scroll templates: a copy put at the head of the chain (none when memory
// runs out), and the newest of a name.
MenuScrollTemplate* mnu_AddScrollTemplate(const MenuScrollTemplate& values);
const MenuScrollTemplate* mnu_FindScrollTemplate(const char* name);

// Sounds, through the sound hook when one is set. The event sounds play
// nothing while their names are empty; a button's own sound wins over the
// event's, "NO_SOUND" plays none.
void mnu_PlaySound(const char* soundName, SoundBank* bank);
void mnu_PlayStartSound();
void mnu_PlayNewScreenSound();
void mnu_PlayButtonDownSound(const MenuButton* button);
void mnu_PlayHoverInSound(const MenuButton* button);
void mnu_PlayHoverOutSound(const MenuButton* button);

// Screens. count: the item count of the screen's scroll bars that have no
// callback.
void mnu_ActivateScreen(const char* screenName, int32_t count);
void mnu_DeactivateScreen(const char* screenName);
// The period is the rate x 60 ticks of the 33 ms timer, truncated and
// saturated (negative or NaN 0); the first call is due at the next update.
void mnu_SetPumpTimer(const MenuScreenElement* element);
void mnu_SetRenderCallback(const MenuScreenElement* element);
// Each update: the pump, called (none, 0) once the timer tick is past its
// next tick. Each render: the render callback, (none, 0).
void mnu_RunPump();
void mnu_RunRenderCallback();

// Windows, cursors, groups, scroll bars and the images' keep marks, which
// screens drive.
void mnu_ShowWindow(const char* name);
void mnu_HideWindow(const char* name);
void mnu_SetCursor(const char* name);
void mnu_ClearCursor();
void mnu_SelectGroupButton(int32_t group, const char* defaultButton);
// 1 when the scroll bar was built or refreshed.
int32_t mnu_CreateScrollbar(const char* name, const char* upButton, const char* downButton,
                            MenuFunction callback, const char* thumbButton, int32_t rows, uint32_t flags);
void mnu_SetScrollColours(const char* name, uint32_t thumbColour, uint32_t borderColour);
void mnu_SetScrollRange(const char* name, int32_t items);
// Screen deactivation keeps every loaded image in use; the end of the next
// activation releases the kept ones nothing uses and clears the marks.
void mnu_KeepImagesInUse();
void mnu_ReleaseKeptImages();
