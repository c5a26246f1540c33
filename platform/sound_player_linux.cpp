// The Linux player: each WAV file is decoded once into memory (at start-up,
// or at its first start), and one output stream, opened then and kept ready
// on an audio thread of its own, plays from memory. A start only points the
// play head at the beginning of a decoded sound, so it is heard after the
// stream's short queue, however busy the GUI thread is, and it replaces the
// sound still playing. Nothing here waits on the sound server in the GUI
// thread; without one, nothing is heard and nothing fails.
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QIODevice>
#include <QMediaDevices>
#include <QThread>
#include <QTimer>
#include <QWaveDecoder>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>

#include "platform/sound_player.h"

namespace {

// The one format the stream plays: 16-bit stereo at 44100 Hz.
constexpr int stream_rate = 44100;
constexpr int stream_channels = 2;
constexpr qint64 frame_bytes = stream_channels * 2;
// How much the stream keeps queued ahead of what the server plays: a little
// silence between sounds, which is the delay of a start, and more of a sound
// while it plays, so that a busy machine does not break it up (which is the
// delay of a start that replaces it). The queue is topped up every few
// milliseconds, but a loaded machine can leave the audio thread without a
// processor for well over 100 ms: a sound then runs dry and goes on after a
// gap of silence.
constexpr int silence_queued_ms = 15;
constexpr int sound_queued_ms = 200;
constexpr int feed_ms = 5;
// After this much silence the stream is paused, so an idle program keeps no
// sound device busy; the next start resumes it.
constexpr int idle_pause_ms = 5000;
// Files longer than this are not sounds of the program.
constexpr qint64 largest_file = 64 * 1024 * 1024;

using Clip = std::shared_ptr<const QByteArray>;

constexpr qint64 bytes_for(int ms) { return qint64(stream_rate) * ms / 1000 * frame_bytes; }

// The samples of a WAV file in the stream's format, or nothing when it cannot
// be read or is not a WAV file of PCM or float samples.
Clip decode_wav(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > largest_file) return nullptr;
    QByteArray bytes = file.readAll();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QWaveDecoder decoder(&buffer);
    if (!decoder.open(QIODevice::ReadOnly)) return nullptr;
    const QAudioFormat format = decoder.audioFormat();
    if (!format.isValid() || format.sampleRate() <= 0 || format.channelCount() <= 0) return nullptr;
    const QByteArray samples = decoder.readAll();

    const qsizetype in_frame = format.bytesPerFrame();
    const qsizetype in_frames = samples.size() / in_frame;
    if (in_frames == 0) return nullptr;
    const qsizetype second = format.channelCount() > 1 ? format.bytesPerSample() : 0;
    auto value = [&](qsizetype frame, qsizetype channel_offset) {
        return format.normalizedSampleValue(samples.constData() + frame * in_frame + channel_offset);
    };
    // Linear interpolation to the stream's rate; the first two channels, a
    // single one on both sides.
    const double step = double(format.sampleRate()) / stream_rate;
    const auto out_frames = static_cast<qsizetype>(std::floor(double(in_frames - 1) / step)) + 1;
    QByteArray out(out_frames * frame_bytes, Qt::Uninitialized);
    auto* pcm = reinterpret_cast<qint16*>(out.data());
    for (qsizetype i = 0; i < out_frames; ++i) {
        const double at = double(i) * step;
        const auto frame = static_cast<qsizetype>(at);
        const qsizetype next = std::min(frame + 1, in_frames - 1);
        const auto weight = static_cast<float>(at - double(frame));
        for (qsizetype channel = 0; channel < stream_channels; ++channel) {
            const qsizetype offset = channel * second;
            const float v = value(frame, offset) + (value(next, offset) - value(frame, offset)) * weight;
            pcm[i * stream_channels + channel] =
                static_cast<qint16>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767));
        }
    }
    return std::make_shared<const QByteArray>(std::move(out));
}

// The sound being played and how far: set by the GUI thread at a start, read
// by the audio thread as the stream takes data.
struct PlayHead {
    std::mutex mutex;
    Clip clip;
    qsizetype offset = 0;

    // Fills `data` with the next `bytes` of the sound, then silence.
    void fill(char* data, qint64 bytes) {
        qint64 copied = 0;
        {
            std::lock_guard lock(mutex);
            if (clip) {
                copied = std::min<qint64>(bytes, clip->size() - offset);
                std::memcpy(data, clip->constData() + offset, size_t(copied));
                offset += copied;
                if (offset >= clip->size()) clip.reset();
            }
        }
        std::memset(data + copied, 0, size_t(bytes - copied));
    }
};

// The output stream, on the audio thread, where every call runs. Every few
// milliseconds it tops the stream's short queue up from the play head.
class AudioOutput : public QObject {
  public:
    explicit AudioOutput(std::shared_ptr<PlayHead> head) : head_(std::move(head)) {
        feed_.setTimerType(Qt::PreciseTimer);
        feed_.setInterval(feed_ms);
        connect(&feed_, &QTimer::timeout, this, [this] { feed(); });
    }

    // Makes the stream play the play head: opens it the first time (and again
    // after it failed), resumes it when it was paused. Without a sound
    // server it stays closed and nothing is heard.
    void wake() {
        idle_.start();
        if (sink_ && sink_->state() == QAudio::SuspendedState) {
            sink_->resume();
            feed_.start();
        }
        if (sink_ && sink_->state() != QAudio::StoppedState) {
            feed();
            return;
        }
        delete sink_;
        sink_ = nullptr;
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull()) return;
        QAudioFormat format;
        format.setSampleRate(stream_rate);
        format.setChannelCount(stream_channels);
        format.setSampleFormat(QAudioFormat::Int16);
        sink_ = new QAudioSink(device, format, this);
        sink_->setBufferSize(format.bytesForDuration(sound_queued_ms * 1000));
        stream_ = sink_->start();
        if (!stream_) return;
        feed();
        feed_.start();
    }

  private:
    void feed() {
        if (!sink_ || sink_->state() == QAudio::StoppedState || !stream_) {
            feed_.stop();
            return;
        }
        bool sounding = false;
        {
            std::lock_guard lock(head_->mutex);
            sounding = head_->clip != nullptr;
        }
        if (sounding) {
            idle_.start();
        } else if (idle_.hasExpired(idle_pause_ms)) {
            feed_.stop();
            sink_->suspend();
            return;
        }
        // A stream that ran dry waits for a full queue before it plays again:
        // only a sound fills it, so silence never delays a start.
        const qint64 free = sink_->bytesFree();
        const qint64 queued = sink_->bufferSize() - free;
        const qint64 wanted = sounding ? free : std::min(free, bytes_for(silence_queued_ms) - queued);
        const qint64 bytes = wanted - wanted % frame_bytes;
        if (bytes <= 0) return;
        buffer_.resize(bytes);
        head_->fill(buffer_.data(), bytes);
        stream_->write(buffer_.constData(), bytes);
    }

    std::shared_ptr<PlayHead> head_;
    QAudioSink* sink_ = nullptr;
    QIODevice* stream_ = nullptr;
    QTimer feed_{this};
    QElapsedTimer idle_;  // since the last sound was queued
    QByteArray buffer_;
};

class StreamPlayer : public SoundPlayer {
  public:
    void play(const QString& file) override {
        if (!QCoreApplication::instance()) return;
        const Clip clip = clip_for(QDir::current().absoluteFilePath(file));
        {
            std::lock_guard lock(head_->mutex);
            head_->clip = clip;  // a sound that cannot be played ends the one playing all the same
            head_->offset = 0;
        }
        if (clip) wake_output();
    }

    // Decodes the program's sounds and opens the stream, which plays silence
    // until it pauses for being idle.
    void prepare() override {
        if (!QCoreApplication::instance()) return;
        for (const QString& file : program_sound_files()) clip_for(QDir::current().absoluteFilePath(file));
        wake_output();
    }

    // Ends the audio thread; it gets a few seconds, and is left to the end of
    // the process if a stuck sound server holds it.
    void stop_output() {
        if (!thread_) return;
        thread_->quit();
        if (thread_->wait(QDeadlineTimer(3000))) delete thread_;
        thread_ = nullptr;
        output_ = nullptr;
    }

  private:
    // A file that could not be decoded is tried again at its next start.
    Clip clip_for(const QString& path) {
        if (const auto found = clips_.constFind(path); found != clips_.cend()) return *found;
        Clip clip = decode_wav(path);
        if (clip) clips_.insert(path, clip);
        return clip;
    }

    void wake_output() {
        if (!thread_) start_output();
        QMetaObject::invokeMethod(
            output_, [output = output_] { output->wake(); }, Qt::QueuedConnection);
    }

    void start_output();

    std::shared_ptr<PlayHead> head_ = std::make_shared<PlayHead>();
    QHash<QString, Clip> clips_;
    QThread* thread_ = nullptr;
    AudioOutput* output_ = nullptr;
};

StreamPlayer& stream_player() {
    static StreamPlayer player;
    return player;
}

// The audio thread ends with the application object, before the sound
// system's own objects go.
void stop_stream_player() { stream_player().stop_output(); }

void StreamPlayer::start_output() {
    thread_ = new QThread;
    thread_->setObjectName(QStringLiteral("tavrin_sound"));
    output_ = new AudioOutput(head_);
    output_->moveToThread(thread_);
    QObject::connect(thread_, &QThread::finished, output_, &QObject::deleteLater);
    thread_->start();
    qAddPostRoutine(stop_stream_player);
}

}  // namespace

SoundPlayer& system_sound_player() { return stream_player(); }
