#pragma once

// Media that tests write into the test title's install folder: a file asset
// of that folder, a picture of one colour and a flic of such pictures.

#include <memory>
#include <string>

#include "content/KVAssetRef.h"
#include "core/Milliseconds.h"
#include "core/Path.h"
#include "graphics/PictureSurface.h"
#include "host/quickdraw/PictWriter.h"
#include "media/PicFlicFile.h"
#include "platform/FileAccess.h"

// A file asset of the install folder (the common version alone), its clip
// from start to end milliseconds.
inline std::unique_ptr<KVAssetRef> InstalledAsset(const std::string& name, uint32_t start = 0, uint32_t end = 0)
{
    auto asset = std::make_unique<KVAssetRef>();
    asset->SetFileClip(String(name.c_str()), start, end);
    asset->RemoveVersions();
    asset->AddVersion(0, String(name.c_str()), start, end);
    asset->SetCommonVersion(true);
    return asset;
}

// A picture of width x height painted in one colour.
inline SurfaceRef SolidPicture(int32_t width, int32_t height)
{
    kestro::host::PictWriter writer({0, 0, width, height});
    writer.PaintRect({0, 0, width, height}, kestro::host::MakeQuad(200, 40, 40));
    auto* picture = new kestro::host::Picture;
    picture->bytes = writer.Finish();
    return SurfaceRef(new PictureSurface(picture, 0, 1));
}

// Writes a flic of frames pictures of 8 x 6, each shown 100 ms, at the path;
// false when it could not be written.
inline bool WriteFlicFile(const std::string& path, size_t frames)
{
    PictureSequence sequence;
    for (size_t i = 0; i < frames; ++i) {
        sequence.pictures.push_back(SolidPicture(8, 6));
        sequence.times.push_back(Milliseconds(100));
    }
    PicFlicFile file;
    return file.Reopen(Path(String(path.c_str())), FileAccess::kCreate) && file.WriteAll(sequence);
}
