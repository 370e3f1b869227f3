#pragma once
// `tumbledoll maps`: the saved maps from the command line, for players and level designers:
// list them, export one as a single shareable file (its map record, its objects and its
// thumbnail), import such a file as a new map (never over an existing one), delete one.
// Reads and writes the data folder only: no window, sound or GL.
#include <cstdint>
#include <string>
#include <vector>

#include "game/editor/EditorRecords.h"

namespace td {

// One map as the list shows it.
struct MapSummary {
    LevelEditor record;
    int32_t objects = 0;       // existing, usable objects
    int32_t skipped = 0;       // records that cannot be used
    int32_t nextObjectId = 1;
    bool thumbnail = false;
    float galleryY = 0;        // where the gallery lists it (newest at the top, 335 apart)
};
// The maps that are not deleted, in the map list's order.
std::vector<MapSummary> listMaps();

// The shareable document of map `id` ("" with `error` when there is no such map).
std::string exportMap(int32_t id, std::string& error);
// Checks a shared document and stores it as a new map; returns its id, or 0 with `error`
// naming what is wrong (nothing is written then).
int32_t importMap(const std::string& text, std::string& error);
// Marks map `id` deleted (its record a tombstone keeping id, name and best score) and
// deletes its object file and thumbnail; false when no such map is listed.
bool deleteMap(int32_t id);

// Largest shareable file accepted, and the largest thumbnail side.
inline constexpr size_t kMaxShareBytes = 32u << 20;
inline constexpr int kMaxThumbnailSide = 1024;

// "" when `png` is a PNG whose header says it is at most kMaxThumbnailSide on a side (read
// before anything is decoded) and that decodes to that size; else what is wrong.
std::string checkThumbnailPng(const std::string& png);

const char* mapsUsage();
// The command: 0 done, 1 no such map, 2 a usage error or a file that is not a valid map,
// 3 the files could not be written.
int runMapsCommand(const std::vector<std::string>& args);

}  // namespace td
