// The animation map store: the maps of the .adm files, their entries and
// variant rings, the bone files the manager owns once each, and the
// animation objects of the objects that play them.
#include <cstdio>
#include <cstring>

#include "runtime/ascii.h"
#include "runtime/defread.h"
#include "runtime/errlog.h"
#include "runtime/file.h"
#include "runtime/mem.h"
#include "world/animmap.h"
#include "world/dcb.h"
#include "world/objclass.h"

namespace {

constexpr const char* kFailsafeName = "failsafe.bad";

// The memory is zeroed and no constructor runs, so the types used here must be valid with all
// bytes zero: null links, empty names, zero counts. Null when the allocation fails.
template <class T>
T* allocate(const char* tag) {
    void* p = mem_GetMemId(sizeof(T), 8, 0, tag, kAnimMapMemId);
    if (p != nullptr) std::memset(p, 0, sizeof(T));
    return static_cast<T*>(p);
}

// The name with everything from its last "." replaced by ext, into out;
// false when that does not fit (an overlong name counts as missing).
bool withExtension(const char* name, const char* ext, char (&out)[kAnimFileNameSize]) {
    const char* dot = std::strrchr(name, '.');
    const size_t stem = dot != nullptr ? static_cast<size_t>(dot - name) : std::strlen(name);
    // The 1 is for the terminator: with a four-character extension a stem of 59 just fits the 64
    // bytes, and one of 60 does not.
    if (stem + std::strlen(ext) + 1 > sizeof out) return false;
    std::memcpy(out, name, stem);
    std::strcpy(out + stem, ext);
    return true;
}

// Objects hold no link to their map, so every map's list is searched. The argument is compared by
// address and not read, which lets animmap_FreeObjectAnim ask about an object whose maps are
// already gone.
AnimMap* mapOf(const AnimObject* object) {
    if (animmap_Manager == nullptr || object == nullptr) return nullptr;
    for (AnimMap* m = animmap_Manager->maps; m != nullptr; m = m->next)
        for (const AnimObject* o = m->objects; o != nullptr; o = o->next)
            if (o == object) return m;
    return nullptr;
}

// Walking the links themselves lets the head be removed like any other element; an object that is
// not in the list changes nothing.
void unlink(AnimMap* map, AnimObject* object) {
    for (AnimObject** o = &map->objects; *o != nullptr; o = &(*o)->next)
        if (*o == object) {
            *o = object->next;
            object->next = nullptr;
            return;
        }
}

// Needs the manager. The map is linked at once but with an empty name, and the search in
// animmap_LoadMap passes over such maps.
AnimMap* newMap(const char* tag) {
    AnimMap* map = allocate<AnimMap>(tag);
    if (map == nullptr) return nullptr;
    map->next = animmap_Manager->maps;
    animmap_Manager->maps = map;
    ++animmap_Manager->mapCount;
    return map;
}

// Starts as a ring of one, linked to itself. The data is borrowed from the manager, and the entry
// has no owner until addEntry puts it into a map.
AnimMapEntry* newEntry(const char* fileName, BoneData* data) {
    AnimMapEntry* e = allocate<AnimMapEntry>("animmap ln:558");
    if (e == nullptr) return nullptr;
    std::snprintf(e->fileName, sizeof e->fileName, "%s", fileName);
    e->data = data;
    e->next = e;
    return e;
}

AnimMapEntry* failsafeEntry() {
    return animmap_Manager->failsafe != nullptr ? newEntry(kFailsafeName, animmap_Manager->failsafe) : nullptr;
}

// The entry into the map that holds the object (a new one when none), under
// the id; the map then owns it and the object heads the map's list.
void addEntry(AnimMapEntry* entry, AnimObject* object, int32_t id, const char* mapTag) {
    AnimMap* map = mapOf(object);
    if (map == nullptr) map = newMap(mapTag);
    if (map == nullptr) {
        // Without a map nothing would ever free the entry; its data stays with the manager.
        mem_FreeMem(entry);
        return;
    }
    // The ownership list is apart from the rings, so an entry that a later line pushes out of its
    // slot is still found by animmap_FreeAll.
    entry->owned = map->entries;
    map->entries = entry;
    AnimMapEntry*& head = map->slots[id];
    // An empty slot, the reset slot and a slot holding the fill start a new ring. Joining a fill
    // would splice this variant into the reset animation's ring, because both share the entry.
    if (head == nullptr || id == 0 || map->filled[id]) {
        entry->next = entry;
        head = entry;
        map->filled[id] = 0;
    } else {
        // The new entry goes between tail and head and becomes the head: files a, b, c on one line
        // end as the ring c, b, a.
        AnimMapEntry* tail = head;
        while (tail->next != head) tail = tail->next;
        entry->next = head;
        tail->next = entry;
        head = entry;
    }
    ++map->entryCount;
    // Moves the object to the front of the list; an object not yet in a map is simply added. From
    // here mapOf finds it, so the next entry for it lands in the same map.
    unlink(map, object);
    object->next = map->objects;
    map->objects = object;
    object->slots = map->slots;
    if (id == 0)
        for (int32_t i = 1; i < kAnimMapSlots; ++i)
            if (map->slots[i] == nullptr) {
                // All these slots share the one entry. The mark in filled lets a later line for
                // the id replace it.
                map->slots[i] = entry;
                map->filled[i] = 1;
            }
}

// A new entry of the .bad file named by the token: the manager's data of a
// file loaded before, the file loaded now, or the failsafe data.
AnimMapEntry* findOrLoadAnim(const char* token) {
    char name[kAnimFileNameSize];
    if (!withExtension(token, ".bad", name)) {
        char text[320];
        std::snprintf(text, sizeof text, "bonefile_LoadBonesFile: Couldn't find %.200s", token);
        errlog_Write(text);
        return failsafeEntry();
    }
    // A file already loaded shares its data but still gets an entry of its own, since an entry's
    // next link can serve one ring only.
    for (const AnimBoneFile* f = animmap_Manager->files; f != nullptr; f = f->next)
        if (ascii_SameIgnoringCase(f->fileName, name)) return newEntry(name, f->data);
    BoneData* data = bonefile_LoadBonesFile(name);
    if (data == nullptr) return failsafeEntry();
    AnimBoneFile* f = allocate<AnimBoneFile>("animmap ln:558");
    if (f == nullptr) {
        // No file record could take ownership of the data, so it is freed here.
        bonefile_Free(data);
        return nullptr;
    }
    std::memcpy(f->fileName, name, sizeof name);
    f->data = data;
    f->next = animmap_Manager->files;
    animmap_Manager->files = f;
    return newEntry(name, data);
}

// Called for each line of the .adm file. The entries go to the manager's current object, so that
// must be set before reading starts; an unknown name or a line without files adds nothing.
int32_t parseLine(TokenList* tokens, int32_t) {
    if (tokens == nullptr || tokens->count == 0) return 1;
    const int32_t id = animmap_GetAnimId(tokens->token[0]);
    AnimObject* current = animmap_Manager != nullptr ? animmap_Manager->current : nullptr;
    if (id < 0 || tokens->count < 2 || current == nullptr) return 0;
    for (int32_t i = 1; i < tokens->count; ++i) {
        const char* t = tokens->token[i];
        if (t[0] == '/') break;
        if (t[0] == '\0') continue;
        if (AnimMapEntry* e = findOrLoadAnim(t)) addEntry(e, current, id, "animmap ln:437");
    }
    return 0;
}

// The object on its map's reset entry at position 0; false when the map
// has none.
bool startOnReset(AnimObject* o, AnimMap* map) {
    if (map == nullptr || map->slots[0] == nullptr) return false;
    AnimMapEntry* e = map->slots[0];
    o->slots = map->slots;
    bone_SetSkeleton(o, e->data);
    o->target = AnimPlay{};
    o->fadeStepsLeft = 0;
    o->fadeWeight = 0.0f;
    bone_StartAnim(o, &o->play, e->data, kBoneModeOwnFlags, 0.0f);
    o->currentId = 0;
    o->currentEntry = e;
    o->currentData = e->data;
    return true;
}

// Clears current first so that the manager keeps no pointer to freed memory. The caller must have
// unlinked the object from its map.
void freeObject(AnimObject* o) {
    if (animmap_Manager != nullptr && animmap_Manager->current == o) animmap_Manager->current = nullptr;
    mem_FreeMem(o);
}

AnimObject* newObject() {
    AnimObject* o = allocate<AnimObject>("animmap ln:577");
    // The object is its own ownerState, so animmap_NextVariant changes the same object that
    // looped.
    if (o != nullptr) bone_InitAnim(o, o);
    return o;
}

}  // namespace

void animmap_Init() {
    if (animmap_Manager == nullptr) {
        // The pose comes first and is given back if the manager cannot be allocated. The manager
        // is then still null, and a later call tries the whole setup again.
        if (bone_InitPose(kBonePoseTracks, 62.0f, animmap_NextVariant) != 0) return;
        animmap_Manager = allocate<AnimMapManager>("animmap ln:78");
        if (animmap_Manager == nullptr) {
            bone_FreePose();
            return;
        }
        animmap_Manager->failsafe = bonefile_LoadBonesFile(kFailsafeName);
        animmap_Manager->initialised = 1;
        return;
    }
    for (AnimMap* m = animmap_Manager->maps; m != nullptr; m = m->next)
        for (AnimObject* o = m->objects; o != nullptr; o = o->next) startOnReset(o, m);
}

int32_t animmap_LoadMap(const char* modelName, uint32_t key, AnimObject** out) {
    if (out != nullptr) *out = nullptr;
    AnimMapManager* mgr = animmap_Manager;
    if (mgr == nullptr || modelName == nullptr || modelName[0] == '\0') return 0;
    char adm[kAnimFileNameSize];
    const bool named = withExtension(modelName, ".adm", adm);
    AnimMap* found = nullptr;
    for (AnimMap* m = mgr->maps; named && m != nullptr && found == nullptr; m = m->next)
        if (m->name[0] != '\0' && ascii_SameIgnoringCase(m->name, adm)) found = m;
    // The map is loaded and has an object: the first in its list becomes current and no file is
    // read.
    if (found != nullptr && found->objects != nullptr) {
        mgr->current = found->objects;
        if (out != nullptr) *out = mgr->current;
        return 1;
    }
    AnimObject* o = newObject();
    if (o == nullptr) return 0;
    // Set before the file is read, because parseLine adds its entries to the current object.
    mgr->current = o;
    int32_t result = 1;
    // The map outlived its last object, so its entries are reused and just a new object is
    // attached.
    if (found != nullptr) {
        o->next = found->objects;
        found->objects = o;
    } else if (!named || !file_Exists(adm)) {
        // An unnamed map: the next load of the model makes another.
        if (AnimMapEntry* e = failsafeEntry()) addEntry(e, o, 0, "animmap ln:437");
    } else {
        result = def_ReadKeywordFile(adm, parseLine, key);
        // No entry, or no reset line: the failsafe animation is its reset.
        const AnimMap* read = mapOf(o);
        if (read == nullptr || read->slots[0] == nullptr)
            if (AnimMapEntry* e = failsafeEntry()) addEntry(e, o, 0, "animmap ln:437");
        // The map gets its name after the reading, and from then on loads of the same model find
        // it.
        if (AnimMap* map = mapOf(o)) std::memcpy(map->name, adm, sizeof adm);
    }
    AnimMap* map = mapOf(o);
    // Not even the failsafe gave a reset entry. The object is taken back and *out stays null,
    // whatever the result says.
    if (!startOnReset(o, map)) {
        if (map != nullptr) unlink(map, o);
        freeObject(o);
        return result;
    }
    if (out != nullptr) *out = o;
    return result;
}

void animmap_CreateObjectAnim(DCB* object) {
    AnimMapManager* mgr = animmap_Manager;
    if (mgr == nullptr || object == nullptr || mgr->current == nullptr) return;
    if (object->anim != nullptr) animmap_FreeObjectAnim(object);
    AnimObject* cur = mgr->current;
    AnimObject* o = cur;
    // The first object of a model takes the current animation object itself; once that has an
    // owner, further ones get their own on the same map and share its slots.
    if (cur->owner != nullptr) {
        AnimMap* map = mapOf(cur);
        if (map == nullptr) map = newMap("animmap ln:916");
        o = map != nullptr ? newObject() : nullptr;
        if (o == nullptr) return;
        o->next = map->objects;
        map->objects = o;
    }
    AnimMap* map = mapOf(o);
    if (!startOnReset(o, map)) {
        // Only an object made here is undone; the current one stays in its map.
        if (o != cur) {
            unlink(map, o);
            freeObject(o);
        }
        return;
    }
    o->owner = object;
    // Zero makes the first animmap_UpdatePerson report no height change.
    o->lastRoot = 0;
    object->anim = o;
    object->animRequest = 0;
    // After this each id from 0 to 255 has a ring, so turnRing finds an entry for it.
    for (int32_t i = 1; i < kAnimMapSlots; ++i)
        if (map->slots[i] == nullptr) {
            map->slots[i] = map->slots[0];
            map->filled[i] = 1;
        }
}

void animmap_PrepareTracks(AnimModelParts* model) {
    if (model == nullptr) return;
    const uint32_t bfst = tagclass_Pack("bfst"), bone = tagclass_Pack("bone");
    for (int32_t i = 0; i < 4; ++i) {
        // A part that is not there, tag 0, becomes "bone" too. The loop must run before the matrix
        // function is looked up, which uses the first tag as rewritten here.
        if (model->tags[i] != bfst) model->tags[i] = bone;
        objclass_FindByTag(model->tags[i], &model->draw[i], nullptr);
    }
    model->partMatrices = objclass_FindPartMatrixFn(model->tags[0]);
}

void animmap_FreeObjectAnim(DCB* object) {
    if (object == nullptr || object->anim == nullptr) return;
    AnimObject* o = object->anim;
    // Cleared before the map is looked up, so the object loses its pointer on the early return as
    // well. The map and its entries stay for the next load.
    object->anim = nullptr;
    AnimMap* map = mapOf(o);
    if (map == nullptr) return;  // not one of the maps' (they were freed)
    unlink(map, o);
    freeObject(o);
}

void animmap_FreeAll() {
    if (AnimMapManager* mgr = animmap_Manager) {
        while (AnimMap* m = mgr->maps) {
            mgr->maps = m->next;
            // Follows the ownership list, where each entry stands once. The slots would not do:
            // their rings are closed and the reset fill puts one entry into many of them.
            while (AnimMapEntry* e = m->entries) {
                m->entries = e->owned;
                mem_FreeMem(e);
            }
            while (AnimObject* o = m->objects) {
                m->objects = o->next;
                // The owner is touched only while it is live and still points to this object; it
                // may have been given another since.
                if (o->owner != nullptr && dcb_IsLive(o->owner) && o->owner->anim == o) o->owner->anim = nullptr;
                mem_FreeMem(o);
            }
            mem_FreeMem(m);
        }
        // Bone data is freed here and not with the entries, because several entries can share one
        // file's data.
        while (AnimBoneFile* f = mgr->files) {
            mgr->files = f->next;
            bonefile_Free(f->data);
            mem_FreeMem(f);
        }
        bonefile_Free(mgr->failsafe);
        mem_FreeMem(mgr);
        animmap_Manager = nullptr;
    }
    bone_FreePose();
}
