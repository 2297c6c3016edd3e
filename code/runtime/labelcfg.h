// Label configuration files: key = value lines under labels written "[NAME]"
// ("charattr.def", the credits script), in a text form or in the compiled
// "CBIN" form with the same content. One loader reads either into the same
// records; lookups select a label and then read its keys forward, in file
// order, one item or one whole line at a time.
//
// Text form: a label line starts with "[" and the name (capitals, digits,
// "_"); any line starting with "[" ends the key lines of the label before
// it. A key line is key "=" value; ";" starts a comment. A value is a list
// of items split at commas and blanks, each an integer, a real or a text.
// Lines end at a line feed, with or without a carriage return before it;
// only a line's first 255 characters are looked at.
//
// Compiled form, little-endian 32-bit words:
//   0 "CBIN", 4 string area offset, 8 string area size, 12 string count,
//   16 scramble seed, 20 label count L,
//   24 L label records {name string number, element count E},
//   then for each label with E > 0 its E + 1 element records {key string
//   number, data count}, the last one {0, 0},
//   then for each of those element records its data records {value, type}
//   (type 1 integer, 2 real as its bits, bit 4 set: text, the value a
//   string number),
//   and at the string area offset the strings, zero-terminated; string
//   number n >= 1 is the n-th. Everything from offset 20 to the end of the
//   string area is scrambled with the pack keystream (pff_Scramble).
// Compiled files come from packs and missions: every count, record, string
// number and type is checked against the file before it is used, and a file
// that fails is not loaded.
#pragma once

#include <cstdint>

constexpr int32_t kConfigTypeText = 0;
constexpr int32_t kConfigTypeInteger = 1;
constexpr int32_t kConfigTypeReal = 2;
constexpr int32_t kConfigDataText = 4;  // the type of a text item in ConfigData

struct ConfigData {
    int32_t intValue;       // type 1
    float realValue;        // type 2
    const char* textValue;  // type 4
    const char* labelName;
    const char* keyName;
    int32_t type;      // 1, 2 or 4
    int32_t position;  // the item's number from 1; text form only
};

struct ConfigElement {
    const char* key;
    int32_t line;          // text form: the key line's number from 1
    const char* lineText;  // text form
    int32_t dataCount;
    ConfigData* data;  // none when the value has no items
};

struct ConfigLabel {
    const char* name;   // lower-cased
    int32_t firstLine;  // text form: the number of the line after the label line
    const char* firstLineText;
    int32_t elementCount;
    // The lookup position: a search starts at nextElement, or at
    // currentElement when there is none (right after selecting the label).
    ConfigElement* currentElement;
    ConfigElement* nextElement;
    ConfigElement*
        elements;  // elementCount records and an all-zero one; none in a compiled label without keys
};

// One loaded file. Every block but the text lies in TEMPMEM.
struct LabelConfig {
    char* text;  // the file, a line feed and a zero in SYSMEM, named with the caller's file name
    uint32_t size;
    int32_t lineCount;  // text form
    int32_t labelCount;
    int32_t parsed;  // 1 once loaded; lookups require it
    ConfigLabel* currentLabel;
    ConfigLabel* labels;      // "config labels"
    ConfigElement* elements;  // "element structs" or "config elements"
    ConfigData* data;         // "data structs" or "config elements"
    char* labelStrings;       // text form
    char* elementStrings;     // text form
    char* dataStrings;        // text form
    int32_t isCompiled;
};

// Process lifetime: the credits screen's instance, empty until loaded;
// config_FreeGlobal frees it and puts it back as at program start.
extern LabelConfig config_Global;

// 1 when loaded and parsed; 0 when the file is missing, empty, unreadable or
// not a well-formed compiled file, or no memory can be had. The file is
// found by the file manager's search order; the name must stay valid while
// the configuration is loaded. The record is zeroed or loaded; a loaded one
// is freed first.
int32_t config_Load(const char* fileName, LabelConfig* config);
// The same for a file already in memory (copied).
int32_t config_LoadMemory(const void* bytes, uint32_t size, const char* name, LabelConfig* config);
// Releases every block and zeroes the configuration; 0 for none, else 1.
int32_t config_Free(LabelConfig* config);

// The first label of that name, whole and ignoring case: it becomes current and its
// lookup position goes back to its first element. 0, and no current label,
// when there is none.
int32_t config_SelectLabel(const char* label, LabelConfig* config);
// Finds the next element of the current label with that key (forward only;
// the walk stops at an element without items) and reads its item (from 1):
// the item as text into the buffer (at most bufferSize - 1 characters,
// trailing blanks removed) and its number into result (resultType 2: a
// 32-bit real; any other: a 32-bit integer, reals truncated toward zero; a
// text item gives 0). result is set to 0 first in every case. 1 when read;
// 0 for no current label, no such key ahead or no such item.
int32_t config_GetValue(const char* key, char* buffer, int32_t bufferSize, void* result, int32_t resultType,
                        int32_t item, LabelConfig* config);
// Another item of the element found last, whose key must be the one given.
int32_t config_GetValueAt(const char* key, char* buffer, int32_t bufferSize, void* result, int32_t resultType,
                          int32_t item, LabelConfig* config);
// The next element with that key, all its items joined by ", " (integers
// "%d", reals "%f", at most 255 characters), cut to the buffer and trimmed;
// intResult gets the first item (a real truncated, a text 0).
int32_t config_GetLine(const char* key, char* buffer, int32_t bufferSize, int32_t* intResult,
                       LabelConfig* config);
int32_t config_GetLabelValue(const char* label, const char* key, char* buffer, int32_t bufferSize,
                             void* result, int32_t resultType, int32_t item, LabelConfig* config);
// 0 text, 1 integer, 2 real (no exponents: "1e5" is text).
int32_t config_ClassifyValue(const char* text);

// On config_Global.
int32_t config_LoadGlobal(const char* fileName);
int32_t config_FreeGlobal();
int32_t config_SelectLabelGlobal(const char* label);
int32_t config_GetLabelLineGlobal(const char* label, const char* key, char* buffer, int32_t bufferSize,
                                  int32_t* intResult);
int32_t config_GetValueAtGlobal(const char* key, char* buffer, int32_t bufferSize, void* result,
                                int32_t resultType, int32_t item);
int32_t config_GetValueGlobal(const char* key, char* buffer, int32_t bufferSize, void* result,
                              int32_t resultType, int32_t item);
int32_t config_GetLabelValueGlobal(const char* label, const char* key, char* buffer, int32_t bufferSize,
                                   void* result, int32_t resultType, int32_t item);
