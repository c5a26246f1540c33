// The program-wide sound player and the program's table of sound files.
#include "platform/sound_player.h"

#include <array>
#include <utility>

namespace {

SoundPlayer* installed_player = nullptr;

// The names must match the setting text exactly, case included, since sound_file_for compares with
// ==.
const std::array<std::pair<const char*, const char*>, 4> files{{
    {"Bubble Gum", "sound_files/bubble_gum.wav"},
    {"Clock Chime", "sound_files/clock_chime.wav"},
    {"Tick Tock", "sound_files/tick_tock.wav"},
    {"Ticking Clock", "sound_files/ticking_clock.wav"},
}};

}  // namespace

// The installed player wins; while none is installed (nullptr, the start), the system's player is
// given.
SoundPlayer& SoundPlayer::instance() { return installed_player ? *installed_player : system_sound_player(); }

void SoundPlayer::set_instance(SoundPlayer* player) { installed_player = player; }

std::optional<QString> sound_file_for(const QString& sound_name) {
    // A scan of the four entries: "None", an empty name or a different case finds nothing and
    // gives nullopt.
    for (const auto& [name, file] : files)
        if (sound_name == QLatin1String(name)) return QString::fromLatin1(file);
    return std::nullopt;
}

QStringList program_sound_files() {
    QStringList all;
    // The files come in table order, relative paths as written.
    for (const auto& entry : files) all.append(QString::fromLatin1(entry.second));
    return all;
}
