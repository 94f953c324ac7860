// PLACEHOLDER until the sound module lands.
#include "sound.h"
#include "platform/platform.h"
int InitializeSounds() { return 1; }
int FinalizeSounds() { return 1; }
std::uint32_t ProcessMessagesForSound(WindowId H, std::uint32_t M, std::uint32_t P1, std::uint32_t P2) { return DefaultWindowProcedure(H, M, P1, P2); }
int PlaySound(SoundId) { return 1; }
int SoundCheck() { return 1; }
int InitializeSoundsForGame() { return 1; }
