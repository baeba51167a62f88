#pragma once

#include <cstdint>

#include "core/SurfaceRef.h"

class FileAccess;
class KVAssetRef;
class Path;

// Which kind of surface an image goes into, and the loads that choose it. BMP
// images load into a DIB section; every other image into a graphics world.
//
// Source types, for files and paths: 0 the format the name's extension gives,
// 1 the format the content gives, 3 BMP, anything else PICT.

int32_t ImageKindForFormat(uint32_t format);
int32_t ImageKindForFile(FileAccess& file, int32_t sourceType);
// A file that cannot be opened for its content is of no known format.
int32_t ImageKindForPath(const Path& path, int32_t sourceType);
int32_t ImageKindForAsset(const KVAssetRef& asset);

// Gives the reference a surface of the file's kind (SurfaceRef::Create with the
// shared flag) and loads the open file into it; the surface's answer, 0 when no
// surface could be made.
int32_t LoadSurfaceFromFile(SurfaceRef& ref, FileAccess& file, int32_t word, int32_t sourceType,
                            uint32_t shared);
// The same for a program resource, its kind chosen by the resource type's format.
int32_t LoadSurfaceFromResource(SurfaceRef& ref, uintptr_t id, uintptr_t type, uint32_t shared);
