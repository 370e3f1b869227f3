#pragma once
// Animated WebP files from RGBA frames, through libwebp's animation encoder (WebPAnimEncoder):
// lossy frames at a steady frame rate, each encoded as it comes in on a worker thread of its
// own, so the caller can make the next frame meanwhile. A file written here opens in any
// browser and in the webp tools (anim_dump, webpmux).
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "engine/render/Image.h"

struct WebPAnimEncoder;

namespace td {

class AnimatedWebpWriter {
public:
    struct Options {
        int fps = 30;
        float quality = 70;  // lossy quality, 0..100
        int method = 1;      // libwebp's speed/size trade-off, 0 (fastest) .. 6
    };
    // The largest side a frame may have (libwebp's own limit is 16383).
    static constexpr int kMaxSide = 4096;

    AnimatedWebpWriter(int width, int height, Options options);
    ~AnimatedWebpWriter();
    AnimatedWebpWriter(const AnimatedWebpWriter&) = delete;
    AnimatedWebpWriter& operator=(const AnimatedWebpWriter&) = delete;

    // False (with error()) when the encoder could not start (a size out of bounds) or a
    // frame was refused.
    bool ok() const;
    std::string error() const;

    // Hands over the next frame (of the writer's size); waits while a few are still queued.
    // False once encoding has failed.
    bool add(Image frame);
    int framesAdded() const { return added_; }
    // Waits for the queued frames and writes the file (a temporary one renamed over `path`).
    bool finish(const std::string& path);
    // The whole animation as bytes (tests).
    bool finishToBytes(std::string& out);

private:
    void work();
    bool assemble(std::string& out);

    int width_, height_;
    Options options_;
    std::string error_;
    WebPAnimEncoder* encoder_ = nullptr;
    int added_ = 0;
    int encoded_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Image> queue_;
    bool closing_ = false;
    bool failed_ = false;
    std::thread worker_;
};

}  // namespace td
