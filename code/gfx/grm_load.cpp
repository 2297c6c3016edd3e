// The .GRM reader: words, keyword lines, growing arrays and the parameter
// names (the file layout is at the top of grm.h).
#include <cstring>

#include "gfx/grm.h"
#include "runtime/ascii.h"
#include "runtime/file.h"
#include "runtime/mem.h"
#include "runtime/numparse.h"

namespace {

// Turns the text of a face file into a FaceModel in two stages. grm_Load drops the old arrays,
// sets defaults and reads the file whole; the text is then cut into lines, each split into words
// and applied by its keyword. Count lines have to come before the records they make room for, and
// parameter lines go to the gesture named last, which GrmParse carries from line to line. Once the
// whole text is in, grm_LinkParameters turns parameter names into small indexes shared by vertices
// and gestures.
constexpr int32_t kFirstRoom = 16;
const char kEmpty[] = "";

bool isSeparator(char c) { return c == ' ' || c == ',' || c == '\t'; }

void copyText(char* out, size_t size, const char* text) {
    size_t n = std::strlen(text);
    // Longer text is cut to leave room for the terminator. size must be at least 1, since size - 1
    // would wrap at 0.
    if (n >= size) n = size - 1;
    std::memcpy(out, text, n);
    out[n] = '\0';
}

// Room for n records, the records already there kept and the new ones
// zero; false (nothing changed) for a negative n or no memory.
bool makeRoom(void** array, int32_t* room, int32_t n, size_t recordSize, const char* blockName) {
    if (n < 0) return false;
    // A block with enough room stays as it is, so a smaller count never shrinks or moves it.
    if (*array != nullptr && n <= *room) return true;
    // The first block holds at least 16 records: n = 0 or 5 gives room for 16, n = 40 gives 40.
    // Later growth is to exactly n.
    const int32_t want = *array == nullptr && n < kFirstRoom ? kFirstRoom : n;
    // The product is taken in 64 bits so a huge count from the file cannot wrap to a small block
    // that passes the limit below.
    const uint64_t bytes = static_cast<uint64_t>(want) * recordSize;
    if (bytes > 0x7FFFFFFFu) return false;
    void* block = mem_GetMemEx(static_cast<uint32_t>(bytes), 4, 0, blockName);
    if (block == nullptr) return false;
    std::memset(block, 0, static_cast<size_t>(bytes));
    if (*array != nullptr) {
        // The whole old room is copied, not just the counted records, and this must happen before
        // the old block is freed.
        std::memcpy(block, *array, static_cast<size_t>(*room) * recordSize);
        mem_FreeMem(*array);
    }
    *array = block;
    *room = want;
    return true;
}

template <typename T>
bool growArray(T** array, int32_t* room, int32_t n, const char* blockName) {
    // A T** cannot be passed as a void**, so the pointer goes through a local. It is written back
    // on failure too, where it is unchanged.
    void* p = *array;
    const bool ok = makeRoom(&p, room, n, sizeof(T), blockName);
    *array = static_cast<T*>(p);
    return ok;
}

// This and the argument readers below can index words the line did not have: grm_SplitWords points
// unused slots at an empty string, never at null.
bool keywordIs(const GrmWords* w, const char* keyword) { return ascii_SameIgnoringCase(w->word[0], keyword); }
int32_t intArg(const GrmWords* w, int32_t i) { return num_ParseInt(w->word[i]); }
float floatArg(const GrmWords* w, int32_t i) { return num_ParseFloat(w->word[i]); }
void readPair(const GrmWords* w, float* x, float* y) {
    *x = floatArg(w, 1);
    *y = floatArg(w, 2);
}

// Clears the pointers but leaves counts and rooms as they were, so readers must test the pointer
// before trusting a count.
void freeArrays(FaceModel* m) {
    if (m->vertices != nullptr) mem_FreeMem(m->vertices);
    if (m->triangles != nullptr) mem_FreeMem(m->triangles);
    if (m->gestures != nullptr) mem_FreeMem(m->gestures);
    m->vertices = nullptr;
    m->triangles = nullptr;
    m->gestures = nullptr;
}

// The names every gesture parameter brings, in order, each once ignoring
// case; entry 0 stands for no parameter. Names past the table take 0.
struct ParameterNames {
    char name[kGrmParameterNames][kGrmNameSize];
    int32_t count;

    // Decides whether a name is already in the table while it is being built; -1 means absent, and
    // 0 is a real match with the reserved entry.
    int32_t first(const char* text) const {
        for (int32_t i = 0; i < count; ++i)
            if (ascii_SameIgnoringCase(name[i], text)) return i;
        return -1;
    }
    int32_t last(const char* text) const {
        for (int32_t i = count - 1; i >= 0; --i)
            if (ascii_SameIgnoringCase(name[i], text)) return i;
        return -1;
    }
};

}  // namespace

// Frees nothing, so use it on a record that owns no arrays; otherwise their blocks lose their last
// pointer here.
void grm_InitModel(FaceModel* model) { *model = FaceModel{}; }

// The words are copied into out->buffer and point there, so the next split into the same record
// overwrites them. Each terminator but one takes the place of a separator, so at most length + 1
// bytes are written.
int32_t grm_SplitWords(const char* line, size_t length, GrmWords* out) {
    if (length > static_cast<size_t>(kGrmLineMax)) length = kGrmLineMax;
    for (const char*& w : out->word) w = kEmpty;
    out->count = 0;
    const char* const end = line + length;
    const char* p = line;
    char* write = out->buffer;
    while (p < end && isSeparator(*p)) ++p;
    // Text beyond kGrmWordsMax words is dropped.
    while (p < end && out->count < kGrmWordsMax) {
        out->word[out->count++] = write;
        bool quoted = false;
        // Quotes are removed and only switch whether separators split: a"b c"d becomes the single
        // word ab cd. An unclosed quote runs to the end of the line.
        for (; p < end && (quoted || !isSeparator(*p)); ++p) {
            if (*p == '"')
                quoted = !quoted;
            else
                *write++ = *p;
        }
        *write++ = '\0';
        if (p == end) break;
        while (p < end && isSeparator(*p)) ++p;
        // A trailing separator adds one empty word: "eyesize 1 " counts 3 words, the last one
        // empty.
        if (p == end && out->count < kGrmWordsMax) {
            *write = '\0';
            out->word[out->count++] = write;
        }
    }
    return out->count;
}

// Applies one line and returns 0 in every case: unknown keywords and records with a bad index are
// skipped without stopping the load.
int32_t grm_ParseLine(FaceModel* m, GrmParse* parse, const GrmWords* w, int32_t) {
    if (w->count == 0 || w->word[0][0] == '/') return 0;
    if (keywordIs(w, "basetexture")) {
        copyText(m->baseTexturePath, sizeof m->baseTexturePath, w->word[1]);
    } else if (keywordIs(w, "eyetexture")) {
        // The two paths are set together or not at all.
        if (w->word[1][0] != '\0' && w->word[2][0] != '\0') {
            copyText(m->eyeTexturePath, sizeof m->eyeTexturePath, w->word[1]);
            copyText(m->eyeMaskPath, sizeof m->eyeMaskPath, w->word[2]);
        }
    } else if (keywordIs(w, "vertices")) {
        const int32_t n = intArg(w, 1);
        // The count moves only once the room is there, so a refused or negative count keeps the
        // earlier array and count usable.
        if (growArray(&m->vertices, &m->vertexRoom, n, "GRM Vertices")) m->vertexCount = n;
    } else if (keywordIs(w, "vertex")) {
        const int32_t i = intArg(w, 1);
        if (m->vertices == nullptr || i < 0 || i >= m->vertexCount) return 0;
        GrmVertex& v = m->vertices[i];
        v.x = floatArg(w, 2);
        v.y = floatArg(w, 3);
        copyText(v.name, sizeof v.name, w->word[4]);
    } else if (keywordIs(w, "triangles")) {
        const int32_t n = intArg(w, 1);
        if (growArray(&m->triangles, &m->triangleRoom, n, "GRM Triangles")) m->triangleCount = n;
    } else if (keywordIs(w, "tri")) {
        const int32_t i = intArg(w, 1);
        if (m->triangles == nullptr || i < 0 || i >= m->triangleCount) return 0;
        // Built aside and stored only when all three corners are valid, so a bad line leaves the
        // record untouched. With 4 vertices, corner 4 is refused; the vertex count must therefore
        // be known before the triangles.
        GrmTriangle t{};
        for (int32_t k = 0; k < 3; ++k) {
            const int32_t corner = intArg(w, 2 + k);
            if (corner < 0 || corner >= m->vertexCount) return 0;
            t.index[k] = static_cast<uint32_t>(corner);
        }
        m->triangles[i] = t;
    } else if (keywordIs(w, "gestures")) {
        const int32_t n = intArg(w, 1);
        if (growArray(&m->gestures, &m->gestureRoom, n, "GRM Gestures")) m->gestureCount = n;
    } else if (keywordIs(w, "gesture")) {
        const int32_t i = intArg(w, 1);
        if (m->gestures == nullptr || i < 0 || i >= m->gestureCount) return 0;
        copyText(m->gestures[i].name, sizeof m->gestures[i].name, w->word[2]);
        // Later "parameters" and "parm" lines apply to this gesture until another valid "gesture"
        // line.
        parse->currentGesture = i;
    } else if (keywordIs(w, "parameters")) {
        const int32_t g = parse->currentGesture;
        const int32_t n = intArg(w, 1);
        if (m->gestures == nullptr || g < 0 || g >= m->gestureCount || n < 0) return 0;
        // Clamped to the fixed array inside the gesture, which lets "parm" check its index against
        // this count alone.
        m->gestures[g].parameterCount = n < kGrmGestureParameters ? n : kGrmGestureParameters;
    } else if (keywordIs(w, "parm")) {
        const int32_t g = parse->currentGesture;
        // Checked again on each line because a later "gestures" line may have lowered the count
        // below the current index.
        if (m->gestures == nullptr || g < 0 || g >= m->gestureCount) return 0;
        GrmGesture& gesture = m->gestures[g];
        const int32_t i = intArg(w, 1);
        if (i < 0 || i >= gesture.parameterCount) return 0;
        GrmParameter& p = gesture.parameters[i];
        p.dx = floatArg(w, 2);
        p.dy = floatArg(w, 3);
        copyText(p.name, sizeof p.name, w->word[4]);
    } else if (keywordIs(w, "eyesize")) {
        readPair(w, &m->eyeSizeX, &m->eyeSizeY);
    } else if (keywordIs(w, "eye1center")) {
        readPair(w, &m->eye1CenterX, &m->eye1CenterY);
    } else if (keywordIs(w, "eye2center")) {
        readPair(w, &m->eye2CenterX, &m->eye2CenterY);
    } else if (keywordIs(w, "eyelimits")) {
        readPair(w, &m->eyeLimitX, &m->eyeLimitY);
    }
    return 0;
}

void grm_ParseText(FaceModel* model, const char* text, size_t size) {
    // No gesture is current until a "gesture" line, so parameter lines before it are ignored.
    GrmParse parse{-1};
    GrmWords words;
    int32_t lineNumber = 0;
    size_t start = 0;
    while (start < size) {
        // The search is bounded by size, so the text needs no terminating zero. A last line
        // without a line feed runs to size.
        const void* lf = std::memchr(text + start, '\n', size - start);
        const size_t stop = lf != nullptr ? static_cast<size_t>(static_cast<const char*>(lf) - text) : size;
        size_t length = stop - start;
        // "ab\r\n" has its line feed at 3, so length goes from 3 to 2. A carriage return not
        // followed by a line feed stays in the text.
        if (lf != nullptr && length > 0 && text[stop - 1] == '\r') --length;
        grm_SplitWords(text + start, length, &words);
        grm_ParseLine(model, &parse, &words, ++lineNumber);
        start = stop + 1;
    }
}

int32_t grm_ReadFile(FaceModel* model, const char* fileName) {
    const int32_t size = file_FileSizeEx(fileName);
    if (size < 0) return kGrmNoFile;
    // The extra byte keeps the request above zero for an empty file.
    char* text = static_cast<char*>(mem_GetMemEx(static_cast<uint32_t>(size) + 1, 4, 0, "GRM File"));
    if (text == nullptr) return kGrmNoMemory;
    // A loose file may change between the two calls: only what was read counts.
    const int32_t read = file_RawLoaderEx(fileName, text, size);
    if (read < 0) {
        mem_FreeMem(text);
        return kGrmNoFile;
    }
    grm_ParseText(model, text, static_cast<size_t>(read < size ? read : size));
    mem_FreeMem(text);
    return kGrmOk;
}

// Needs the complete model, since vertices may name parameters that appear only in gestures
// further down the file.
void grm_LinkParameters(FaceModel* model) {
    ParameterNames names;
    // Reserves index 0, so a parameter called "xxx" in any case links to 0 and is not added again.
    copyText(names.name[0], sizeof names.name[0], "xxx");
    names.count = 1;
    const int32_t gestures = model->gestures != nullptr ? model->gestureCount : 0;
    for (int32_t g = 0; g < gestures; ++g) {
        const GrmGesture& gesture = model->gestures[g];
        for (int32_t i = 0; i < gesture.parameterCount; ++i) {
            const char* name = gesture.parameters[i].name;
            if (names.first(name) >= 0 || names.count == kGrmParameterNames) continue;
            copyText(names.name[names.count++], kGrmNameSize, name);
        }
    }
    const int32_t vertices = model->vertices != nullptr ? model->vertexCount : 0;
    for (int32_t i = 0; i < vertices; ++i) {
        const int32_t found = names.last(model->vertices[i].name);
        // Missing names (-1) and the reserved entry both become 0. The index is stored in one
        // byte, so kGrmParameterNames must not exceed 256.
        model->vertices[i].parameter = static_cast<uint8_t>(found > 0 ? found : 0);
    }
    for (int32_t g = 0; g < gestures; ++g) {
        GrmGesture& gesture = model->gestures[g];
        for (int32_t i = 0; i < gesture.parameterCount; ++i) {
            const int32_t found = names.first(gesture.parameters[i].name);
            gesture.parameters[i].parameter = static_cast<uint8_t>(found > 0 ? found : 0);
        }
    }
}

int32_t grm_Load(FaceModel* model, const char* fileName) {
    // A record reused from an earlier mission keeps its counts after
    // grm_FreeData: the file starts from nothing, whatever it names.
    freeArrays(model);
    FaceModel fresh{};
    // The name and the texture and material fields survive the reload; the rest is replaced.
    std::memcpy(fresh.name, model->name, sizeof fresh.name);
    fresh.baseTexture = model->baseTexture;
    fresh.baseMaterial = model->baseMaterial;
    fresh.normalTexture = model->normalTexture;
    fresh.normalMaterial = model->normalMaterial;
    fresh.eyeMaskTexture = model->eyeMaskTexture;
    fresh.eyeTexture = model->eyeTexture;
    fresh.eyeMaterial = model->eyeMaterial;
    // Eye values for files that leave them out; they must be set before the read, which overwrites
    // those the file gives.
    fresh.eye1CenterX = 0.35f;
    fresh.eye1CenterY = 0.5f;
    fresh.eye2CenterX = 0.65f;
    fresh.eye2CenterY = 0.5f;
    fresh.eyeSizeX = 0.04f;
    fresh.eyeSizeY = 0.06f;
    fresh.eyeLimitX = 0.03f;
    fresh.eyeLimitY = 0.01f;
    fresh.gestureA = fresh.gestureB = -1;
    *model = fresh;
    const int32_t r = grm_ReadFile(model, fileName);
    // The failures come before any parsing, so the model is left with the carried fields and
    // defaults and no records.
    if (r != kGrmOk) return r;
    grm_LinkParameters(model);
    return kGrmOk;
}

void grm_FreeData(FaceModel* model) { freeArrays(model); }
