// Sound playback on Windows: the system's asynchronous play of a file.
#include "platform/sound_player.h"
#include "platform/win/win32_calls.h"

namespace {

// The system plays one sound at a time for the process: a new asynchronous
// start stops the sound still playing. The result is ignored.
class SystemSoundPlayer : public SoundPlayer {
  public:
    void play(const QString& file) override { platform::win32::play_sound_file(file.toStdWString()); }
};

}  // namespace

SoundPlayer& system_sound_player() {
    static SystemSoundPlayer player;
    return player;
}
