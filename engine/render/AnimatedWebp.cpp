/*
 * Encodes a run of equally sized pictures into an animated WebP held in memory. add puts frames
 * into a bounded queue, one worker thread takes them out in order and feeds the encoder, and
 * finish or finishToBytes waits for it, joins it and assembles the result. mutex_ guards the queue
 * and the state both threads share, and changed_ signals new frames, progress and closing alike.
 * Every add must come before finishing, because that ends the worker.
 */
#include "engine/render/AnimatedWebp.h"

#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>
#include <cmath>

#include "engine/platform/SafeFile.h"

namespace td {

namespace {
// Frames waiting for the encoder: enough to ride out a slow frame, few enough that a
// 1080p clip holds a handful of pictures at most.
constexpr size_t kQueued = 6;
}  // namespace

// Each early return leaves encoder_ null and no thread running, which add, assemble and the
// destructor allow for. The clamps matter later: fps is a divisor in the timestamps, so it may not
// be 0. Quality is tested for NaN first because clamp would let it through.
AnimatedWebpWriter::AnimatedWebpWriter(int width, int height, Options options)
    : width_(width), height_(height), options_(options) {
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) {
        error_ = "a clip of " + std::to_string(width) + "x" + std::to_string(height) + " (sides from 1 to " +
                 std::to_string(kMaxSide) + ")";
        return;
    }
    options_.fps = std::clamp(options_.fps, 1, 60);
    if (!std::isfinite(options_.quality)) options_.quality = 70;
    options_.quality = std::clamp(options_.quality, 0.0f, 100.0f);
    options_.method = std::clamp(options_.method, 0, 6);
    WebPAnimEncoderOptions anim;
    if (!WebPAnimEncoderOptionsInit(&anim)) {
        error_ = "libwebp's animation encoder does not match the library";
        return;
    }
    // A key frame now and then keeps seeking cheap; between them only what changed is stored.
    anim.kmin = 9;
    // libwebp wants kmin below kmax and at least kmax / 2 + 1. Here 17 / 2 + 1 is 9, so raising
    // kmax means raising kmin too.
    anim.kmax = 17;
    anim.allow_mixed = 0;
    anim.anim_params.loop_count = 0;
    encoder_ = WebPAnimEncoderNew(width, height, &anim);
    if (!encoder_) {
        error_ = "libwebp could not start an animation of that size";
        return;
    }
    worker_ = std::thread([this] { work(); });
}

// Drops the frames still queued, lets the worker finish the one in hand, and joins it before
// deleting the encoder it uses.
AnimatedWebpWriter::~AnimatedWebpWriter() {
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
        queue_.clear();
    }
    changed_.notify_all();
    if (worker_.joinable()) worker_.join();
    if (encoder_) WebPAnimEncoderDelete(encoder_);
}

bool AnimatedWebpWriter::ok() const {
    std::lock_guard lock(mutex_);
    return error_.empty() && !failed_;
}

std::string AnimatedWebpWriter::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

bool AnimatedWebpWriter::add(Image frame) {
    // ok takes mutex_ itself, so it must be called before the locks below.
    if (!encoder_ || !ok()) return false;
    if (frame.width != width_ || frame.height != height_ ||
        frame.rgba.size() != static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4) {
        std::lock_guard lock(mutex_);
        failed_ = true;
        error_ = "a frame of another size";
        return false;
    }
    std::unique_lock lock(mutex_);
    // A full queue blocks the caller until the worker catches up; a failure also ends the wait.
    changed_.wait(lock, [this] { return queue_.size() < kQueued || failed_; });
    if (failed_) return false;
    queue_.push_back(std::move(frame));
    ++added_;
    changed_.notify_all();
    return true;
}

void AnimatedWebpWriter::work() {
    WebPConfig config;
    WebPConfigInit(&config);
    config.quality = options_.quality;
    config.method = options_.method;
    // The encoder's own helper thread: the analysis and filtering of a frame in parallel.
    config.thread_level = 1;
    for (;;) {
        Image frame;
        int index = 0;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return !queue_.empty() || closing_; });
            if (queue_.empty()) return;
            frame = std::move(queue_.front());
            queue_.pop_front();
            index = encoded_;
        }
        WebPPicture pic;
        bool good = WebPPictureInit(&pic) != 0;
        pic.width = width_;
        pic.height = height_;
        // Set before the import, which chooses its pixel layout by this flag; the animation
        // encoder works on ARGB.
        pic.use_argb = 1;
        good = good && WebPPictureImportRGBA(&pic, frame.rgba.data(), width_ * 4);
        // Computed from the index and not summed, so rounding errors do not build up: at 30 fps
        // the frames start at 0, 33, 67 and 100 ms.
        const int timestamp = static_cast<int>(std::lround(index * 1000.0 / options_.fps));
        good = good && WebPAnimEncoderAdd(encoder_, &pic, timestamp, &config);
        WebPPictureFree(&pic);
        {
            std::lock_guard lock(mutex_);
            // A refused frame counts too, so the number keeps step with the frames taken from the
            // queue.
            ++encoded_;
            if (!good && !failed_) {
                failed_ = true;
                const char* why = WebPAnimEncoderGetError(encoder_);
                error_ = std::string("libwebp refused a frame: ") + (why && *why ? why : "no reason given");
            }
        }
        changed_.notify_all();
    }
}

bool AnimatedWebpWriter::assemble(std::string& out) {
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return (queue_.empty() && encoded_ == added_) || failed_; });
        closing_ = true;
    }
    changed_.notify_all();
    if (worker_.joinable()) worker_.join();
    if (!encoder_ || !ok()) return false;
    if (added_ == 0) {
        error_ = "no frames";
        return false;
    }
    // The last frame lasts one frame's time too.
    const int end = static_cast<int>(std::lround(added_ * 1000.0 / options_.fps));
    // A null picture only marks the end time: three frames at 30 fps start at 0, 33 and 67 ms, and
    // the last one ends at 100 ms.
    WebPAnimEncoderAdd(encoder_, nullptr, end, nullptr);
    WebPData data;
    WebPDataInit(&data);
    if (!WebPAnimEncoderAssemble(encoder_, &data)) {
        const char* why = WebPAnimEncoderGetError(encoder_);
        error_ = std::string("libwebp could not assemble the animation: ") + (why && *why ? why : "no reason given");
        return false;
    }
    out.assign(reinterpret_cast<const char*>(data.bytes), data.size);
    WebPDataClear(&data);
    return true;
}

bool AnimatedWebpWriter::finishToBytes(std::string& out) { return assemble(out); }

bool AnimatedWebpWriter::finish(const std::string& path) {
    std::string bytes;
    if (!assemble(bytes)) return false;
    std::string why;
    if (!safe_file::writeAtomic(path, bytes, &why)) {
        error_ = "cannot write " + path + ": " + why;
        return false;
    }
    return true;
}

}  // namespace td
