// A sound player for tests: records the files it was asked to play.
#pragma once

#include <QStringList>

#include "platform/sound_player.h"

class FakeSoundPlayer : public SoundPlayer {
  public:
    // Installs itself as the program-wide player for its lifetime.
    FakeSoundPlayer() { SoundPlayer::set_instance(this); }
    ~FakeSoundPlayer() override { SoundPlayer::set_instance(nullptr); }
    FakeSoundPlayer(const FakeSoundPlayer&) = delete;
    FakeSoundPlayer& operator=(const FakeSoundPlayer&) = delete;

    void play(const QString& file) override { played.append(file); }

    QStringList played;  // every file, in order
};
