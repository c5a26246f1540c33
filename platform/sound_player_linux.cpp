// The Linux player: each WAV file is decoded once into memory (at start-up,
// or at its first start), and one PulseAudio playback stream of our own,
// opened then on an audio thread of its own (libpulse's threaded main loop),
// plays from memory. A start hands the decoded sound to the audio thread,
// which writes it at the server's read position over what the stream still
// holds of the sound playing, most of it at once: the server then holds the
// sound, so a busy machine cannot break it up, and a start that replaces a
// ringing sound is heard as soon as one after silence. Nothing here waits on
// the sound server in the GUI thread; without one, nothing is heard and
// nothing fails.
#include <fcntl.h>
#include <pulse/pulseaudio.h>
#include <unistd.h>

#include <QAudioFormat>
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QIODevice>
#include <QWaveDecoder>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>

#include "platform/sound_player.h"

namespace {

// The one format the stream plays: 16-bit stereo at 44100 Hz.
constexpr int stream_rate = 44100;
constexpr int stream_channels = 2;
constexpr qint64 frame_bytes = stream_channels * 2;
// What the stream asks of the server: it plays what it was given, silence
// when it has run out (no prebuffering, so it never stops by itself), and the
// sink renders about 20 ms ahead (the target length less twice the minimum
// request), which is how soon a start is heard.
constexpr int target_ms = 40;
constexpr int request_ms = 10;
// How far ahead of the play position a sound is written: the program's
// sounds whole at their start; a longer file is topped up every so often.
// The audio thread can go without a processor for this long before a sound
// runs dry.
constexpr int ahead_ms = 2000;
constexpr int top_up_ms = 250;
// A sound may begin this much later than it was written (a device waking
// up): the silence written over the rest of a replaced sound covers it.
constexpr int late_start_ms = 1000;
// After this much silence the stream is corked, so an idle program keeps no
// sound device busy; the next start uncorks it.
constexpr int idle_pause_ms = 5000;
// Files longer than this are not sounds of the program.
constexpr qint64 largest_file = 64 * 1024 * 1024;

using Clip = std::shared_ptr<const QByteArray>;

constexpr qint64 bytes_for(qint64 ms) { return qint64(stream_rate) * ms / 1000 * frame_bytes; }
constexpr pa_usec_t usec(qint64 ms) { return pa_usec_t(ms) * PA_USEC_PER_MSEC; }
qint64 ms_of(const Clip& clip) { return clip ? clip->size() / frame_bytes * 1000 / stream_rate : 0; }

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

// What the GUI thread asks of the audio thread; the audio thread takes it
// whole. A later start replaces one not yet taken.
struct Request {
    bool open = false;   // connect to the server and open the stream
    bool start = false;  // start `clip` (nothing: end the sound playing)
    Clip clip;
    bool quit = false;  // close everything and end the audio thread

    static Request opening() {
        Request request;
        request.open = true;
        return request;
    }
    static Request starting(Clip clip) {
        Request request;
        request.start = true;
        request.clip = std::move(clip);
        return request;
    }
    static Request quitting() {
        Request request;
        request.quit = true;
        return request;
    }
};

// The stream and its connection, on the audio thread: every function below
// but ask() and finish() runs there, in a callback of the main loop (which
// holds its lock). The GUI thread hands its requests over under a mutex of
// their own and wakes the audio thread through a pipe, so it never takes the
// main loop's lock and never waits on the server.
class PulseOutput {
  public:
    // An output that cannot be made (no main loop, pipe or audio thread)
    // keeps nothing of what it made on the way, and plays nothing.
    PulseOutput() {
        loop_ = pa_threaded_mainloop_new();
        if (!loop_) return;
        if (::pipe2(wake_fds_, O_NONBLOCK | O_CLOEXEC) == 0) {
            pa_threaded_mainloop_set_name(loop_, "tavrin_sound");
            api_ = pa_threaded_mainloop_get_api(loop_);
            wake_ = api_->io_new(api_, wake_fds_[0], PA_IO_EVENT_INPUT, &PulseOutput::woken, this);
            running_ = wake_ && pa_threaded_mainloop_start(loop_) == 0;
        }
        if (!running_) release();
    }

    // Hands `request` to the audio thread: a start replaces a start not yet
    // taken, and an open or a quit stays asked for.
    void ask(Request request) {
        if (!running_) return;
        {
            std::lock_guard lock(mutex_);
            asked_.open = asked_.open || request.open;
            asked_.quit = asked_.quit || request.quit;
            if (request.start) {
                asked_.start = true;
                asked_.clip = std::move(request.clip);
            }
        }
        const char byte = 0;
        [[maybe_unused]] const ssize_t written =
            ::write(wake_fds_[1], &byte, 1);  // a full pipe already wakes it
    }

    // Ends the audio thread; it gets a few seconds, and is left to the end of
    // the process if something holds it. False when it is left.
    bool finish() {
        if (!running_) return true;
        ask(Request::quitting());
        std::unique_lock lock(mutex_);
        if (!finished_.wait_for(lock, std::chrono::seconds(3), [this] { return done_; })) return false;
        lock.unlock();
        pa_threaded_mainloop_stop(loop_);
        running_ = false;
        release();
        return true;
    }

  private:
    // Frees the main loop, the pipe's event with it, and closes the pipe; the
    // audio thread has ended or never ran.
    void release() {
        wake_ = nullptr;
        if (loop_) pa_threaded_mainloop_free(loop_);
        loop_ = nullptr;
        for (int& fd : wake_fds_) {
            if (fd >= 0) ::close(fd);
            fd = -1;
        }
    }

    static void woken(pa_mainloop_api*, pa_io_event*, int fd, pa_io_event_flags_t, void* self) {
        char bytes[64];
        while (::read(fd, bytes, sizeof bytes) > 0) {
        }
        static_cast<PulseOutput*>(self)->take();
    }

    void take() {
        Request request;
        {
            std::lock_guard lock(mutex_);
            std::swap(request, asked_);
        }
        if (request.quit) {
            close();
            api_->io_free(wake_);
            api_->quit(api_, 0);
            std::lock_guard lock(mutex_);
            done_ = true;
            finished_.notify_all();
            return;
        }
        if (request.start) {
            pending_ = true;
            pending_clip_ = std::move(request.clip);
        }
        if (request.open || pending_) connect();
        if (pending_ && stream_ && pa_stream_get_state(stream_) == PA_STREAM_READY) begin();
    }

    // Connects to the server (again, after the connection or the stream
    // failed); the stream is opened once the connection is ready. Without a
    // server the connection fails and the next start tries again.
    void connect() {
        if (context_) {
            const pa_context_state_t state = pa_context_get_state(context_);
            if (!PA_CONTEXT_IS_GOOD(state)) {
                close();
            } else {
                if (state == PA_CONTEXT_READY &&
                    (!stream_ || !PA_STREAM_IS_GOOD(pa_stream_get_state(stream_))))
                    open_stream();
                return;
            }
        }
        pa_proplist* properties = pa_proplist_new();
        pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, "Tavrin");
        context_ = pa_context_new_with_proplist(api_, "Tavrin", properties);
        pa_proplist_free(properties);
        if (!context_) return;
        pa_context_set_state_callback(context_, &PulseOutput::context_changed, this);
        // A program that finds no server starts none.
        if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) close();
    }

    static void context_changed(pa_context* context, void* self) {
        if (pa_context_get_state(context) == PA_CONTEXT_READY) static_cast<PulseOutput*>(self)->open_stream();
    }

    void open_stream() {
        drop_stream();
        const pa_sample_spec format{PA_SAMPLE_S16LE, stream_rate, stream_channels};
        stream_ = pa_stream_new(context_, "Sounds", &format, nullptr);
        if (!stream_) return;
        pa_stream_set_state_callback(stream_, &PulseOutput::stream_changed, this);
        pa_buffer_attr attributes;
        attributes.maxlength = uint32_t(-1);
        attributes.tlength = uint32_t(bytes_for(target_ms));
        attributes.prebuf = 0;
        attributes.minreq = uint32_t(bytes_for(request_ms));
        attributes.fragsize = uint32_t(-1);
        // Corked until the first start.
        if (pa_stream_connect_playback(stream_, nullptr, &attributes, PA_STREAM_START_CORKED, nullptr,
                                       nullptr) < 0) {
            drop_stream();
            return;
        }
        idle_ = pa_context_rttime_new(context_, PA_USEC_INVALID, &PulseOutput::idle, this);
        top_up_ = pa_context_rttime_new(context_, PA_USEC_INVALID, &PulseOutput::top_up, this);
    }

    static void stream_changed(pa_stream* stream, void* self) {
        auto* output = static_cast<PulseOutput*>(self);
        if (pa_stream_get_state(stream) == PA_STREAM_READY && output->pending_) output->begin();
    }

    // Starts the pending sound, whatever the stream was doing: writes it at
    // the read position, so that it is the next thing the sink plays, over
    // what the stream still holds of the sound playing, and uncorks the
    // stream. One write replaces the rest of that sound at once, where
    // dropping it first would leave the sink a moment of nothing to play.
    void begin() {
        pending_ = false;
        const qint64 held = clip_ ? std::max<qint64>(0, written_ - bytes_for(ms_since(began_))) : 0;
        clip_ = std::move(pending_clip_);
        written_ = 0;
        began_ = pa_rtclock_now();
        // A sound that cannot be played ends the one playing all the same.
        const qint64 until = clip_ ? std::min<qint64>(clip_->size(), bytes_for(ahead_ms)) : 0;
        buffer_.resize(until);
        if (clip_) std::memcpy(buffer_.data(), clip_->constData(), size_t(until));
        // Silence after a whole sound, over what may be left of the other
        // one (which may have begun later than it was written).
        if (!clip_ || until == clip_->size()) {
            const qint64 cover = held > 0 ? held + bytes_for(late_start_ms) : 0;
            if (cover > until) buffer_.append(QByteArray(cover - until, '\0'));
        }
        if (!buffer_.isEmpty() && pa_stream_write(stream_, buffer_.constData(), size_t(buffer_.size()),
                                                  nullptr, 0, PA_SEEK_RELATIVE_ON_READ) == 0)
            written_ = until;
        done(pa_stream_cork(stream_, 0, nullptr, nullptr));
        restart(idle_, ms_of(clip_) + idle_pause_ms);
        restart(top_up_, clip_ && written_ < clip_->size() ? top_up_ms : -1);
    }

    // Writes more of a long sound, up to `ahead_ms` past the time since its start.
    void write_ahead() {
        if (!clip_) return;
        const qint64 until = std::min<qint64>(clip_->size(), bytes_for(ms_since(began_) + ahead_ms));
        if (until <= written_) return;
        if (pa_stream_write(stream_, clip_->constData() + written_, size_t(until - written_), nullptr, 0,
                            PA_SEEK_RELATIVE) == 0)
            written_ = until;
    }

    static qint64 ms_since(pa_usec_t moment) {
        return qint64((pa_rtclock_now() - moment) / PA_USEC_PER_MSEC);
    }

    static void top_up(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self) {
        auto* output = static_cast<PulseOutput*>(self);
        output->write_ahead();
        const bool more = output->clip_ && output->written_ < output->clip_->size();
        output->restart(output->top_up_, more ? top_up_ms : -1);
    }

    static void idle(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self) {
        auto* output = static_cast<PulseOutput*>(self);
        if (output->stream_ && pa_stream_get_state(output->stream_) == PA_STREAM_READY)
            done(pa_stream_cork(output->stream_, 1, nullptr, nullptr));
    }

    // Arms `timer` `ms` from now, or disarms it when `ms` is negative.
    void restart(pa_time_event* timer, qint64 ms) {
        if (timer)
            pa_context_rttime_restart(context_, timer,
                                      ms < 0 ? PA_USEC_INVALID : pa_rtclock_now() + usec(ms));
    }

    static void done(pa_operation* operation) {
        if (operation) pa_operation_unref(operation);
    }

    void drop_stream() {
        for (pa_time_event** timer : {&idle_, &top_up_})
            if (*timer) api_->time_free(*timer);
        idle_ = top_up_ = nullptr;
        if (!stream_) return;
        pa_stream_set_state_callback(stream_, nullptr, nullptr);
        pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
        stream_ = nullptr;
        clip_.reset();
    }

    void close() {
        drop_stream();
        if (!context_) return;
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        context_ = nullptr;
    }

    pa_threaded_mainloop* loop_ = nullptr;
    pa_mainloop_api* api_ = nullptr;
    int wake_fds_[2] = {-1, -1};
    pa_io_event* wake_ = nullptr;
    bool running_ = false;

    std::mutex mutex_;  // guards asked_ and done_
    Request asked_;
    bool done_ = false;
    std::condition_variable finished_;

    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    pa_time_event* idle_ = nullptr;    // corks the stream after the idle pause
    pa_time_event* top_up_ = nullptr;  // writes more of a long sound
    bool pending_ = false;             // a start waits for the stream
    Clip pending_clip_;
    Clip clip_;           // the sound playing
    qint64 written_ = 0;  // bytes of it written
    pa_usec_t began_ = 0;
    QByteArray buffer_;
};

class StreamPlayer : public SoundPlayer {
  public:
    void play(const QString& file) override {
        if (!QCoreApplication::instance()) return;
        // A sound that cannot be played ends the one playing all the same.
        Clip clip = clip_for(QDir::current().absoluteFilePath(file));
        if (clip || output_) output().ask(Request::starting(std::move(clip)));
    }

    // Decodes the program's sounds and opens the stream, which stays corked
    // until the first start.
    void prepare() override {
        if (!QCoreApplication::instance()) return;
        for (const QString& file : program_sound_files()) clip_for(QDir::current().absoluteFilePath(file));
        output().ask(Request::opening());
    }

    // Ends the audio thread; a later start (under another application
    // object) makes a new one.
    void stop_output() {
        if (output_ && output_->finish()) delete output_;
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

    PulseOutput& output();

    QHash<QString, Clip> clips_;
    // Made at the first start or prepare(); left undeleted when its thread is
    // stuck, which may still use it.
    PulseOutput* output_ = nullptr;
};

StreamPlayer& stream_player() {
    static StreamPlayer player;
    return player;
}

// The audio thread ends with the application object.
void stop_stream_player() { stream_player().stop_output(); }

PulseOutput& StreamPlayer::output() {
    if (!output_) {
        output_ = new PulseOutput;
        qAddPostRoutine(stop_stream_player);
    }
    return *output_;
}

}  // namespace

SoundPlayer& system_sound_player() { return stream_player(); }
