// The menu sounds: the SOUND block's set, its bank, and what plays when.
#include <cstring>

#include "frontend/menulib/menulib_local.h"
#include "runtime/ascii.h"
#include "runtime/text_cut.h"

namespace {

// The event sound if the button names none, nothing for "NO_SOUND".
void mnu_PlayButtonSound(const char* own, const char* event) {
    // This test comes before the fallback, so a button that opts out stays silent even when the
    // menu has a sound for the event.
    if (ascii_SameIgnoringCase(own, "NO_SOUND")) return;
    const char* name = own[0] != '\0' ? own : event;
    if (name[0] != '\0') mnu_PlaySound(name, &mnu_Lib.sound.bank);
}

void mnu_PlayEventSound(const char* name) {
    if (name[0] != '\0') mnu_PlaySound(name, &mnu_Lib.sound.bank);
}

}  // namespace

// All names are emptied first, so a second SOUND block replaces the whole set, and a key it leaves
// out means no sound. The bank is not touched here; mnu_LoadSoundBank compares names later.
int32_t mnu_ParseSound(const MN2Block* block) {
    MenuSoundSet& set = mnu_Lib.sound;
    set.fileName[0] = '\0';
    char* const events[] = {set.start, set.buttonDown, set.hoverIn, set.hoverOut, set.newScreen};
    for (char* e : events) e[0] = '\0';
    // The order must match events above, since the index found here picks the field to fill.
    static const char* const kEventKeys[] = {"SSTART", "SBUTTONDOWN", "SBUTTONHOVERIN", "SBUTTONHOVEROUT",
                                             "SNEWSCREEN"};
    for (int32_t i = 0; i < block->count; ++i) {
        const char* key = mnu_Text(block->pairs[i].key);
        const char* value = mnu_Text(block->pairs[i].value);
        if (ascii_SameIgnoringCase(key, "FILE")) {
            if (std::strlen(value) > kMnuSoundFileChars) {
                mnu_Trace("ERROR - [SOUND] file name (%s) is longer than %d characters.", value,
                          kMnuSoundFileChars);
                // Also drops a name that an earlier FILE pair in this block had set. Parsing goes
                // on, so the event names are still read.
                set.fileName[0] = '\0';
            } else {
                text_CopyCut(set.fileName, sizeof set.fileName, value);
            }
            continue;
        }
        // Event names that are too long are cut, not refused. The size of start serves for all
        // five fields, so they must keep one width.
        for (int32_t k = 0; k < 5; ++k)
            if (ascii_SameIgnoringCase(key, kEventKeys[k])) text_CopyCut(events[k], sizeof set.start, value);
    }
    return 1;
}

void mnu_LoadSoundBank() {
    MenuSoundSet& set = mnu_Lib.sound;
    // A bank that holds another file is let go: loading into it would keep
    // the old one.
    if (set.bank.loaded && !ascii_SameIgnoringCase(set.bank.fileName, set.fileName))
        sndtrig_FreeBank(&set.bank);
    set.loaded = sndtrig_LoadBankDefault(set.fileName, &set.bank) != 0 ? 1 : 0;
    // The start sound comes from the bank, so it waits for a successful load.
    if (set.loaded) mnu_PlayStartSound();
}

void mnu_PlaySound(const char* soundName, SoundBank* bank) {
    // With no hook set, the request is dropped silently.
    if (mnu_Lib.soundHook != nullptr) mnu_Lib.soundHook(soundName, bank);
}

void mnu_PlayStartSound() { mnu_PlayEventSound(mnu_Lib.sound.start); }

void mnu_PlayButtonDownSound(const MenuButton* button) {
    if (button != nullptr) mnu_PlayButtonSound(button->sound, mnu_Lib.sound.buttonDown);
}

void mnu_PlayHoverInSound(const MenuButton* button) {
    if (button != nullptr) mnu_PlayButtonSound(button->inSound, mnu_Lib.sound.hoverIn);
}

void mnu_PlayHoverOutSound(const MenuButton* button) {
    if (button != nullptr) mnu_PlayButtonSound(button->outSound, mnu_Lib.sound.hoverOut);
}
