#include <mmsystem.h>
#include <windows.h>

#include "platform/sound_player.h"

namespace {

// The system plays one sound at a time for the process: a new asynchronous
// start stops the sound still playing. The result is ignored.
class SystemSoundPlayer : public SoundPlayer {
  public:
    void play(const QString& file) override {
        PlaySoundW(reinterpret_cast<const wchar_t*>(file.utf16()), nullptr, SND_FILENAME | SND_ASYNC);
    }
};

}  // namespace

SoundPlayer& system_sound_player() {
    static SystemSoundPlayer player;
    return player;
}
