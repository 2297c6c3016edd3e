// Prompt keys: the on-screen prompts answer a key press before any binding
// sees it, in a fixed order of priority; only the first prompt that is up
// decides.
#include "combat/combat.h"
#include "frontend/frontend.h"
#include "hud/hud.h"
#include "mission/mission.h"
#include "runtime/game/cmd_codes.h"
#include "runtime/game/gameloop.h"
#include "runtime/game/input_cmd.h"
#include "runtime/game/input_local.h"
#include "runtime/game/key_help.h"
#include "runtime/game/syscmd.h"
#include "runtime/text.h"
#include "session/session.h"
#include "world/world.h"

#include <cstdio>
#include <cstring>

// Compared directly with key codes, which for the letter keys equal the upper-case ASCII letter.
constexpr PromptLetters kLettersAtStart = {'Y', 'N', 'R', 'A', 'S'};
PromptLetters input_PromptLetters = kLettersAtStart;

void input_ResetPromptLetters() { input_PromptLetters = kLettersAtStart; }

namespace {

constexpr uint32_t kVkEnter = 0x0D;
constexpr uint32_t kVkSpace = 0x20;
constexpr uint32_t kVkPageUp = 0x21;
constexpr uint32_t kVkPageDown = 0x22;
constexpr uint32_t kVkLetterA = 'A';
constexpr uint32_t kVkLetterZ = 'Z';
constexpr int32_t kGameTypeCooperative = 2;

// Digit keys 1..9 as their digit; 0 for any other key.
int32_t key_Digit(uint32_t vk) { return vk >= '1' && vk <= '9' ? static_cast<int32_t>(vk - '0') : 0; }

uint32_t letter_From(const char* id, uint32_t fallback) {
    const char* text = text_Get("KeyPress", id);
    // Only the first byte counts. The unsigned cast keeps a byte above 0x7F in 128 to 255; sign
    // extension would turn it into a huge number.
    return text[0] != '\0' ? static_cast<unsigned char>(text[0]) : fallback;
}

void save_Request(int32_t digit) {
    char name[kSaveNameSize];
    // A name that does not fit makes no request, though the callers still count the key as taken.
    if (input_SavedGameName(digit, name, sizeof name)) save_RequestLoad(name);
}

// Returns 1 when the key is used up and 0 to leave it to the bindings, like the other prompt
// functions here. The letters are tested in this order, so if two texts share a letter the earlier
// one wins.
int32_t prompt_Escape(uint32_t k) {
    const PromptLetters& l = input_PromptLetters;
    if (k == l.yes) {
        cmd_Dispatch(CMD_EXIT, 0, 0, 0, 0);
        return 1;
    }
    if (k == l.no) {
        overlay_EscapePrompt = 0;
        return 1;
    }
    if (k == l.restart) {
        input_QueueCommand(CMD_RESTART, 0, 0, 0, 0);
        return 1;
    }
    if (const int32_t digit = key_Digit(k)) {
        overlay_EscapePrompt = 0;
        save_Request(digit);
        return 1;
    }
    return 0;
}

int32_t prompt_Emote(uint32_t k) {
    const int32_t digit = key_Digit(k);
    if (digit == 0) return 0;
    client_SendEmote(static_cast<uint16_t>(digit));
    overlay_EmoteMenu = 0;
    return 1;
}

int32_t prompt_MissionOver(uint32_t k) {
    const PromptLetters& l = input_PromptLetters;
    if (mp_IsMultiplayer && mp_GameType != kGameTypeCooperative) {
        if (k == kVkPageUp || k == kVkPageDown) {
            overlay_SetStatsSide(k == kVkPageUp ? 0 : 1);
            return 1;
        }
        // These two leave the key to the bindings as well.
        if (k == l.advanced) {
            overlay_ToggleStats();
        } else if (k == l.save) {
            overlay_WriteStatsFile();
        }
        return 0;
    }
    if (const int32_t digit = key_Digit(k)) {
        save_Request(digit);
        return 1;
    }
    if (k == l.restart) {
        // Cleared before the restart is queued, since command_Restart queues CMD_HOLD_RESTART as
        // well when it finds game_Held set.
        game_Held = 0;
        input_QueueCommand(CMD_RESTART, 0, 0, 0, 0);
        return 1;
    }
    if (k == kVkEnter) {
        mission_EndStatus = kEndStatusLeaveMission;
        return 1;
    }
    return 0;
}

// A dead player in a multiplayer game: Space respawns anywhere, a letter at
// that spawn point of the player's side.
int32_t prompt_Respawn(uint32_t k) {
    if (k == kVkSpace) {
        input_QueueCommand(CMD_RESTART, 0, 0, 0, 0);
        return 1;
    }
    if (k < kVkLetterA || k > kVkLetterZ) return 0;
    const int32_t n = static_cast<int32_t>(k - kVkLetterA);
    if (n >= dcb_GetSpawnPointCount()) return 0;
    const DCB* point = dcb_GetSpawnPoint(n);
    if (point == nullptr || point->team != player_LocalObject->team) return 0;
    // The spawn point travels as its number plus one, because 0 means no choice: the key C gives n
    // = 2 and the argument 3, from which command_Restart takes the 1 off again.
    input_QueueCommand(CMD_RESTART, 0, n + 1, 0, 0);
    return 1;
}

int32_t prompt_Page(uint32_t k, void (*turn)(int32_t), int32_t back, int32_t forward) {
    if (k != kVkPageUp && k != kVkPageDown) return 0;
    // The two users count differently: the help gets 0 and 1, the briefing -1 and 1.
    turn(k == kVkPageUp ? back : forward);
    return 1;
}

void help_Turn(int32_t next) { help_TurnPage(next); }

}  // namespace

void input_SetPromptLetters() {
    input_PromptLetters = PromptLetters{
        letter_From("STRKEYPRESS_YES", 'Y'),     letter_From("STRKEYPRESS_NO", 'N'),
        letter_From("STRKEYPRESS_RESTART", 'R'), letter_From("STRKEYPRESS_ADVANCED", 'A'),
        letter_From("STRKEYPRESS_SAVE", 'S'),
    };
}

bool input_SavedGameName(int32_t digit, char* out, int32_t size) {
    // The mission's bare name: its last part, up to its first ".".
    const char* name = mission_Name;
    // Bounded by the array, so a name that fills it without a terminator is not read past its end.
    const size_t length = strnlen(mission_Name, sizeof mission_Name);
    for (size_t i = 0; i < length; ++i) {
        if (mission_Name[i] == '/' || mission_Name[i] == '\\') name = mission_Name + i + 1;
    }
    const size_t end = static_cast<size_t>(mission_Name + length - name);
    const char* dot = static_cast<const char*>(std::memchr(name, '.', end));
    const int stem = static_cast<int>(dot != nullptr ? dot - name : static_cast<std::ptrdiff_t>(end));
    // Example: player 2, mission "maps/ab.c.bms" and digit 5 give a stem of 2 characters and the
    // name "2ab5.bmx".
    const int n =
        std::snprintf(out, static_cast<size_t>(size), "%d%.*s%d.bmx", fe_CurrentPlayer, stem, name, digit);
    // snprintf returns the length it needed, so n >= size means that the name was cut, and a cut
    // name is refused.
    return n > 0 && n < size;
}

// Asked in order of priority, and a prompt that is up returns its own answer even when that is 0.
// So an open escape prompt hides the mission-over keys, and a dedicated host does not get as far
// as the help or briefing pages.
int32_t input_PromptKey(uint32_t k) {
    if (overlay_EscapePrompt) return prompt_Escape(k);
    if (overlay_EmoteMenu) return prompt_Emote(k);
    if (mp_MissionOver) return prompt_MissionOver(k);
    if (mp_IsMultiplayer && input_LocalPlayerDead()) return prompt_Respawn(k);
    const bool dedicated = mp_IsMultiplayer && mp_IsHost && mp_LocalOutput == 0;
    if ((mp_IsMultiplayer && mp_IsHost && overlay_HostListMode) || dedicated) {
        if (k != kVkEnter) return 0;
        server_ToggleStatusDetail();
        return 1;
    }
    if (overlay_HelpShown) return prompt_Page(k, help_Turn, 0, 1);
    if (overlay_Briefing & kOverlayBriefingShown) return prompt_Page(k, overlay_SetInfoPage, -1, 1);
    return 0;
}
