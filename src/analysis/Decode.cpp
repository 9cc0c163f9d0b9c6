#include "analysis/Decode.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace analysis {

namespace {

// Frames go out in batches of this many (a second of sound), not one call each.
constexpr std::size_t kBatch = 100;
// A file whose packets fail to decode this many times in a row is given up.
constexpr int kMaxDecodeErrorsInARow = 100;

struct FormatCloser { void operator()(AVFormatContext *f) const { avformat_close_input(&f); } };
struct CodecFreer { void operator()(AVCodecContext *c) const { avcodec_free_context(&c); } };
struct SwrFreer { void operator()(SwrContext *s) const { swr_free(&s); } };
struct PacketFreer { void operator()(AVPacket *p) const { av_packet_free(&p); } };
struct FrameFreer { void operator()(AVFrame *f) const { av_frame_free(&f); } };

int interrupted(void *opaque) { return static_cast<const std::atomic<bool> *>(opaque)->load() ? 1 : 0; }

// The energy is that of the voice's band: a high-pass at 150 Hz keeps the rumble of a room, of
// traffic or of a microphone's handling, which sways from one 10 ms frame to the next, out of it.
constexpr double kHighPassHz = 150;

// Cuts the mono samples into 10 ms frames on exact sample boundaries: frame k covers samples
// k * rate / 100 up to (k + 1) * rate / 100, so 22 050 Hz gives 220 and 221 in turn, never a drift.
class Framer {
public:
    Framer(int rate, const DecodeSink &sink) : rate_(rate), sink_(sink)
    {
        nextBoundary();
        // The energy needs no more than the voice's band: from 32 kHz up, pairs of samples are
        // averaged and filtered at half the rate, which halves the filter's share of the time.
        pairs_ = rate >= 32000;
        const double fs = pairs_ ? rate / 2.0 : rate;
        // Second-order Butterworth high-pass (the audio EQ cookbook's).
        const double w = 2 * M_PI * std::min(kHighPassHz, fs * 0.4) / fs;
        const double alpha = std::sin(w) / std::sqrt(2.0), c = std::cos(w), a0 = 1 + alpha;
        b0_ = float((1 + c) / 2 / a0);
        b1_ = float(-(1 + c) / a0);
        b2_ = b0_;
        a1_ = float(-2 * c / a0);
        a2_ = float((1 - alpha) / a0);
    }

    void add(const float *s, int n)
    {
        while (n > 0) {
            const int take = int(std::min<std::int64_t>(n, boundary_ - taken_));
            peaks(s, take);
            energy(s, take);
            taken_ += take;
            s += take;
            n -= take;
            if (taken_ == boundary_)
                close();
        }
    }

    void finish()
    {
        if (taken_ > start_)
            close();
        flush();
    }

private:
    void nextBoundary() { boundary_ = (std::int64_t(index_) + 1) * rate_ / kFramesPerSecond; }

    void peaks(const float *s, int n)
    {
        float lo = lo_, hi = hi_;
        for (int i = 0; i < n; ++i) {
            lo = std::min(lo, s[i]);
            hi = std::max(hi, s[i]);
        }
        lo_ = lo;
        hi_ = hi;
    }

    void energy(const float *s, int n)
    {
        // Transposed direct form II, state in locals so that it stays in registers.
        float z1 = z1_, z2 = z2_, last = last_, lastDiff = lastDiff_;
        double sq = 0, sqHigh = 0;
        int m = 0;
        auto step = [&](float x) {
            const float y = b0_ * x + z1;
            z1 = b1_ * x - a1_ * y + z2;
            z2 = b2_ * x - a2_ * y;
            sq += double(y) * y;
            // The second difference tilts the band 12 dB an octave towards the hiss of fricatives,
            // where speech's soft ends stand above pink noise and babble.
            const float diff = y - last, d = diff - lastDiff;
            last = y;
            lastDiff = diff;
            sqHigh += double(d) * d;
            ++m;
        };
        int i = 0;
        if (pairs_) {
            if (half_ && n > 0) {
                step((held_ + s[0]) * 0.5f);
                half_ = false;
                i = 1;
            }
            for (; i + 1 < n; i += 2)
                step((s[i] + s[i + 1]) * 0.5f);
            if (i < n) {
                held_ = s[i];
                half_ = true;
            }
        } else {
            for (; i < n; ++i)
                step(s[i]);
        }
        z1_ = z1;
        z2_ = z2;
        last_ = last;
        lastDiff_ = lastDiff;
        sq_ += sq;
        sqHigh_ += sqHigh;
        filtered_ += m;
    }

    void close()
    {
        Frame f;
        f.peaks = std::uint8_t(peakLevel(hi_) | (peakLevel(-lo_) << 4));
        f.energy = energyCode(filtered_ > 0 ? sq_ / double(filtered_) : 0);
        batch_.push_back(f);
        high_.push_back(energyCode(filtered_ > 0 ? sqHigh_ / double(filtered_) : 0));
        if (batch_.size() >= kBatch)
            flush();
        ++index_;
        start_ = taken_;
        lo_ = hi_ = 0;
        sq_ = sqHigh_ = 0;
        filtered_ = 0;
        nextBoundary();
    }

    void flush()
    {
        if (!batch_.empty() && sink_.frames)
            sink_.frames(batch_.data(), high_.data(), batch_.size());
        batch_.clear();
        high_.clear();
    }

    const std::int64_t rate_;
    const DecodeSink &sink_;
    std::int64_t index_ = 0, taken_ = 0, start_ = 0, boundary_ = 0;
    float lo_ = 0, hi_ = 0;
    double sq_ = 0, sqHigh_ = 0;
    std::int64_t filtered_ = 0;
    bool pairs_ = false, half_ = false;
    float held_ = 0;
    float b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    float z1_ = 0, z2_ = 0, last_ = 0, lastDiff_ = 0;
    std::vector<Frame> batch_;
    std::vector<std::uint8_t> high_;
};

// One file's decoding: the container, its sound stream's decoder, the conversion to mono and
// the framer, each set up once and freed with the session.
class DecodeSession {
public:
    DecodeSession(const std::atomic<bool> &cancel, const DecodeSink &sink) : cancel_(cancel), sink_(sink) {}
    ~DecodeSession() { av_channel_layout_uninit(&swrLayout_); }

    Outcome run(const std::string &path)
    {
        if (!open(path))
            return cancel_ ? Outcome::Cancelled : Outcome::Unreadable;
        reportLength();
        const bool broken = !readPackets();
        if (cancel_)
            return Outcome::Cancelled;
        if (!broken) {
            avcodec_send_packet(dec_.get(), nullptr);
            drain();
        }
        if (framer_)
            framer_->finish();
        return any_ ? Outcome::Done : Outcome::Unreadable;
    }

private:
    // The container, its first sound stream and a decoder for it.
    bool open(const std::string &path)
    {
        AVFormatContext *raw = avformat_alloc_context();
        if (!raw)
            return false;
        raw->interrupt_callback.callback = interrupted;
        raw->interrupt_callback.opaque = const_cast<std::atomic<bool> *>(&cancel_);
        // On failure avformat_open_input frees the context itself.
        if (avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0)
            return false;
        fmt_.reset(raw);
        if (avformat_find_stream_info(fmt_.get(), nullptr) < 0)
            return false;
        const AVCodec *codec = nullptr;
        stream_ = av_find_best_stream(fmt_.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
        if (stream_ < 0 || !codec)
            return false;
        dec_.reset(avcodec_alloc_context3(codec));
        if (!dec_ || avcodec_parameters_to_context(dec_.get(), fmt_->streams[stream_]->codecpar) < 0)
            return false;
        if (avcodec_open2(dec_.get(), codec, nullptr) < 0 || dec_->sample_rate <= 0 || dec_->ch_layout.nb_channels <= 0)
            return false;
        // Only the stream we read is demuxed in full.
        for (unsigned i = 0; i < fmt_->nb_streams; ++i)
            if (int(i) != stream_)
                fmt_->streams[i]->discard = AVDISCARD_ALL;
        pkt_.reset(av_packet_alloc());
        frame_.reset(av_frame_alloc());
        return pkt_ && frame_;
    }

    void reportLength()
    {
        if (!sink_.length)
            return;
        const AVStream *st = fmt_->streams[stream_];
        double seconds = -1;
        if (st->duration > 0 && st->time_base.den > 0)
            seconds = st->duration * av_q2d(st->time_base);
        else if (fmt_->duration > 0)
            seconds = fmt_->duration / double(AV_TIME_BASE);
        if (seconds > 0)
            sink_.length(seconds);
    }

    // Every packet of the stream through the decoder; false when the file is given up as broken
    // (what was read stands).
    bool readPackets()
    {
        while (!cancel_) {
            if (av_read_frame(fmt_.get(), pkt_.get()) < 0)
                return true;   // the end, or a read error: what was read stands
            bool ok = true;
            if (pkt_->stream_index == stream_) {
                const int s = avcodec_send_packet(dec_.get(), pkt_.get());
                ok = !(s < 0 && s != AVERROR(EAGAIN) && ++errorsInARow_ >= kMaxDecodeErrorsInARow) && drain();
            }
            av_packet_unref(pkt_.get());
            if (!ok)
                return false;
        }
        return true;
    }

    // The decoded frames waiting in the decoder; false when the file is given up.
    bool drain()
    {
        for (;;) {
            const int r = avcodec_receive_frame(dec_.get(), frame_.get());
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
                return true;
            if (r < 0)
                return ++errorsInARow_ < kMaxDecodeErrorsInARow;
            errorsInARow_ = 0;
            const bool ok = take(frame_.get());
            av_frame_unref(frame_.get());
            if (!ok)
                return false;
        }
    }

    // One decoded frame to mono and into the framer; false when the conversion cannot be set up.
    bool take(AVFrame *f)
    {
        if (f->sample_rate <= 0 || f->ch_layout.nb_channels <= 0 || f->nb_samples <= 0)
            return true;
        if (!swr_ || f->sample_rate != swrRate_ || f->format != swrFormat_
            || av_channel_layout_compare(&f->ch_layout, &swrLayout_) != 0) {
            if (!convertFrom(f))
                return false;
        }
        const int room = swr_get_out_samples(swr_.get(), f->nb_samples);
        if (room <= 0)
            return true;
        mix_.resize(std::size_t(room));
        auto *out = reinterpret_cast<uint8_t *>(mix_.data());
        const int got = swr_convert(swr_.get(), &out, room, const_cast<const uint8_t **>(f->extended_data), f->nb_samples);
        if (got > 0) {
            framer_->add(mix_.data(), got);
            any_ = true;
        }
        return true;
    }

    // Every layout and sample format to mono float at the stream's own rate: no resampling. A
    // stream may change its layout or rate midway; the frames go on at the new rate.
    bool convertFrom(AVFrame *f)
    {
        AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
        SwrContext *s = nullptr;
        if (swr_alloc_set_opts2(&s, &mono, AV_SAMPLE_FMT_FLT, f->sample_rate, &f->ch_layout, AVSampleFormat(f->format),
                                f->sample_rate, 0, nullptr) < 0)
            return false;
        swr_.reset(s);
        if (swr_init(swr_.get()) < 0)
            return false;
        if (framer_ && f->sample_rate != swrRate_)
            framer_->finish();
        if (!framer_ || f->sample_rate != swrRate_)
            framer_ = std::make_unique<Framer>(f->sample_rate, sink_);
        swrRate_ = f->sample_rate;
        swrFormat_ = AVSampleFormat(f->format);
        av_channel_layout_uninit(&swrLayout_);
        av_channel_layout_copy(&swrLayout_, &f->ch_layout);
        return true;
    }

    const std::atomic<bool> &cancel_;
    const DecodeSink &sink_;
    std::unique_ptr<AVFormatContext, FormatCloser> fmt_;
    std::unique_ptr<AVCodecContext, CodecFreer> dec_;
    std::unique_ptr<AVPacket, PacketFreer> pkt_;
    std::unique_ptr<AVFrame, FrameFreer> frame_;
    int stream_ = -1;
    std::unique_ptr<SwrContext, SwrFreer> swr_;
    int swrRate_ = 0;
    AVSampleFormat swrFormat_ = AV_SAMPLE_FMT_NONE;
    AVChannelLayout swrLayout_{};
    std::unique_ptr<Framer> framer_;
    std::vector<float> mix_;
    int errorsInARow_ = 0;
    bool any_ = false;
};

}  // namespace

void quietDecoderLog() { av_log_set_level(AV_LOG_QUIET); }

Outcome decodeFile(const std::string &path, const std::atomic<bool> &cancel, const DecodeSink &sink)
{
    return DecodeSession(cancel, sink).run(path);
}

}  // namespace analysis
