#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QSoundEffect>
#include <QUrl>

#include "platform/sound_player.h"

namespace {

// One sound effect for the whole program, so that a new start replaces the
// sound still playing. It belongs to the application object (found there by
// its object name) and goes with it.
class EffectPlayer : public SoundPlayer {
  public:
    void play(const QString& file) override {
        auto* app = QCoreApplication::instance();
        if (!app) return;
        if (!effect_) {
            effect_ = new QSoundEffect(app);
            effect_->setObjectName(QStringLiteral("tavrin_sound_effect"));
        }
        // Loading and playing run in the background; a file that cannot be
        // read or an absent audio device leave the effect silent, nothing more.
        effect_->stop();
        effect_->setSource(QUrl::fromLocalFile(QDir::current().absoluteFilePath(file)));
        effect_->play();
    }

  private:
    QPointer<QSoundEffect> effect_;
};

}  // namespace

SoundPlayer& system_sound_player() {
    static EffectPlayer player;
    return player;
}
