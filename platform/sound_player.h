// Sound playback by file name, asynchronous: play() returns at once and never
// reports a failure (no audio device, missing or unreadable file).
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class SoundPlayer {
  public:
    virtual ~SoundPlayer() = default;
    // Starts `file` (relative to the working folder, the program folder) from
    // its beginning, replacing a sound that is still playing.
    virtual void play(const QString& file) = 0;
    // Gets the program's sounds ready ahead of their first start; the
    // start-up calls it once. Returns at once; by default it does nothing.
    virtual void prepare() {}

    // The program-wide player: the system's unless a test installed another.
    static SoundPlayer& instance();
    // Installs `player` (not owned); nullptr restores the system's player.
    static void set_instance(SoundPlayer* player);
};

// The file of a sound setting: "Bubble Gum", "Clock Chime", "Tick Tock" and
// "Ticking Clock" (exact text) name a WAV file in "sound_files/"; any other
// text, "None" included, names nothing.
std::optional<QString> sound_file_for(const QString& sound_name);
// The four files that the sound settings name.
QStringList program_sound_files();

// The system's player (defined per OS); instance() gives it unless a test
// installed another.
SoundPlayer& system_sound_player();
