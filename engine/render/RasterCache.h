#pragma once
// Rasterised vector art kept on disk between runs, so start-up does not rasterise again what
// it rasterised last time. One file per picture, named by a key of
//   the art's content (every shape, paint and size) + the scale + the rasteriser's code
// (a hash of its source taken at build time), so a changed sprite or rasteriser never reads
// an old picture. A file that is short, damaged or for another key is ignored and rewritten.
#include <cstdint>
#include <filesystem>

#include "engine/render/Image.h"

namespace td {

struct VectorArt;

namespace raster_cache {

// Where the files go; empty turns the cache off (the default: tests always rasterise).
void setDirectory(const std::filesystem::path& dir);
const std::filesystem::path& directory();

// A hash of everything that decides the art's pixels.
uint64_t contentHash(const VectorArt& art);

// The art at `scale`: from the cache when a sound file is there, else rasterised (and stored).
Image rasterise(const VectorArt& art, uint64_t contentHash, float scale);

}  // namespace raster_cache
}  // namespace td
