/*
 * Finds where an asset's file lies, works out its format and text, and builds the display element
 * that plays it. Lookup chooses between the installation folder and the game disc from the
 * location mode and the installed marks packed into the asset's two words. Playing goes from
 * format to a matching builder of AssetPlayers, or to a text element made here. Nothing is kept
 * between calls: settings, players and asset come in as arguments, and results go out through the
 * return value and optional pointers.
 */
#include "media/AssetPlaying.h"

#include <string>
#include <string_view>

#include "content/AssetFormat.h"
#include "content/KVAssetRef.h"
#include "media/DisplayElement.h"
#include "media/TextElement.h"
#include "platform/FileAccess.h"

namespace {

// Copied by the minimal installation: marked as installed, and for nothing
// else in either word.
bool ConditionA(const KVAssetRef& asset) {
    // With first 0, a second word of 0x80000000 passes; 0x81000000 fails because bit 24 is set as
    // well, though ConditionB still accepts it.
    const uint32_t first = asset.fNameAndLocales, second = asset.fTriggersAndLocales;
    return (second & 0x80000000u) != 0 && (second & 0x7F000000u) == 0 && (first & 0xFF000000u) == 0;
}

// Copied by the medium installation.
bool ConditionB(const KVAssetRef& asset) { return (asset.fTriggersAndLocales & 0x80000000u) != 0; }

bool Join(const SafeString& folder, const SafeString& name, Path& path) {
    // An empty name fails here, so the bare folder is not handed back as if it were a file.
    if (name.IsEmpty()) return false;
    return JoinStoredName(Path(folder), name, path);
}

// From the installation folder.
bool WayL(const MediaSettings& settings, const KVAssetRef& asset, Path& path, uint32_t* first, uint32_t* second) {
    int32_t index = 0;
    // ConditionA must be tested first: whatever passes it also passes ConditionB, so in the other
    // order version 0 would not be reached.
    if (ConditionA(asset)) {
        index = 0;
    } else if (ConditionB(asset)) {
        // Mode 2 is looked at last, so a marked asset still gets version 0 or 8 there; only an
        // unmarked one asks for -1.
        index = 8;
    } else if (settings.fLocationMode == 2) {
        index = -1;
    } else {
        return false;
    }
    return Join(settings.fBaseFolder, asset.FindVersion(index, first, second), path);
}

// From the game disc in the drive.
bool WayD(const MediaSettings& settings, const KVAssetRef& asset, Path& path, uint32_t* first, uint32_t* second) {
    // TryLocateByName builds its disc root the same way, with the same limit; keep the two alike.
    SafeString root;
    root.AssignLeft(settings.fDiscRoot, MediaLocator::kMaxRoot);
    return Join(root, asset.FindVersion(settings.fDiscNumber, first, second), path);
}

// Mode 0 takes the folder for the narrow mark, mode 1 for the wide one, mode 2 for every asset. A
// mode outside these three means the disc.
bool InstallFolderFirst(const MediaSettings& settings, const KVAssetRef& asset) {
    return (settings.fLocationMode == 0 && ConditionA(asset)) || (settings.fLocationMode == 1 && ConditionB(asset)) ||
           settings.fLocationMode == 2;
}

// Tries one place only and does not fall back to the other. On failure the path is empty, but the
// two words are not cleared again, so read them only after true.
bool Locate(bool alternative, const MediaSettings& settings, const KVAssetRef* asset, Path& path, uint32_t* first,
            uint32_t* second) {
    path = Path();
    if (first != nullptr) *first = 0;
    if (second != nullptr) *second = 0;
    if (asset == nullptr) return false;
    // The comparison flips the choice when alternative is set. In mode 2 the plain call gives true
    // and goes to the folder, the alternative gives false and goes to the disc. An unmarked asset
    // in mode 0 goes the other way round, and WayL then refuses it.
    const bool installFolder = InstallFolderFirst(settings, *asset) != alternative;
    const bool found = installFolder ? WayL(settings, *asset, path, first, second)
                                     : WayD(settings, *asset, path, first, second);
    if (!found) path = Path();
    return found;
}

// The text for a format already worked out: a text element shows the text of
// the format it was chosen for.
SafeString& TextOfFormat(SafeString& text, uint32_t format, AssetPlayers& players, const KVAssetRef& asset,
                         int32_t flag) {
    // Cleared first, so a format or kind without a branch below yields empty text rather than the
    // caller's old string.
    text = SafeString();
    AssetColor color;
    AssetRect rect;
    if (format == AssetFormat::kStringColor || (format == AssetFormat::kText && asset.GetKind() == 4)) {
        // The call needs a color and a rectangle to write to, but only the text is used. Text read
        // from a file in the other branch is not normalized here.
        asset.GetTextContent(text, color, rect);
        text = NormalizeAssetText(text, 1);
    } else if (format == AssetFormat::kText && asset.GetKind() == 1) {
        text = players.ReadTextFile(asset, flag);
    }
    return text;
}

}  // namespace

bool MediaLocator::TryLocate(const MediaSettings& settings, const KVAssetRef* asset, Path& path, uint32_t* first,
                             uint32_t* second) {
    return Locate(false, settings, asset, path, first, second);
}

// Looks in the place TryLocate passes over, so a caller can try the two in turn.
bool MediaLocator::TryLocateAlt(const MediaSettings& settings, const KVAssetRef* asset, Path& path,
                                uint32_t* first, uint32_t* second) {
    return Locate(true, settings, asset, path, first, second);
}

// Ignores the location mode and the installed marks: it joins the asset's file name to the base
// folder, then to the disc root, and takes the first file that exists.
bool MediaLocator::TryLocateByName(const MediaSettings& settings, const KVAssetRef* asset, Path& path,
                                   uint32_t* first, uint32_t* second) {
    path = Path();
    if (first != nullptr) *first = 0;
    if (second != nullptr) *second = 0;
    if (asset == nullptr) return false;
    uint32_t start = 0;
    uint32_t end = 0;
    const SafeString name = asset->GetFileName(&start, &end);
    SafeString root;
    root.AssignLeft(settings.fDiscRoot, kMaxRoot);
    const SafeString* const folders[] = {&settings.fBaseFolder, &root};
    for (const SafeString* folder : folders) {
        // Each folder gets its own Path, and the name's range waits in start and end, so a miss
        // leaves the caller's outputs empty and zero.
        Path found;
        if (folder->IsEmpty() || !Join(*folder, name, found) || !FileExists(found)) continue;
        path = found;
        if (first != nullptr) *first = start;
        if (second != nullptr) *second = end;
        return true;
    }
    return false;
}

// Each tab becomes four spaces in any mode, without regard to the column. Mode 1 also turns line
// ends into single feeds: "a\r\nb\rc" becomes "a\nb\nc". In other modes returns are kept.
SafeString NormalizeAssetText(const String& text, int32_t mode) {
    const std::string_view in(text.IsEmpty() ? "" : text.Text());
    std::string out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        const char c = in[i];
        if (c == '\t') {
            out.append(4, ' ');
        } else if (c == '\r' && mode == 1) {
            // The neighbours are read from the input, not from the output built so far. A return
            // next to a feed on either side is dropped because that feed is copied by itself.
            const bool besideFeed = (i > 0 && in[i - 1] == '\n') || (i + 1 < in.size() && in[i + 1] == '\n');
            if (!besideFeed) out.push_back('\n');
        } else {
            out.push_back(c);
        }
    }
    return SafeString(out.c_str());
}

SafeString SoundCaptionText(int32_t assetId) {
    switch (assetId) {
        case 52289:
        case 67043: return SafeString("(Phone ringing)");
        case 58626: return SafeString("(Cell phone ringing)");
        case 75407: return SafeString("(Knocking)");
        default: return SafeString();
    }
}

// Asks the table above, so a caption added there is known here too.
bool HasSoundCaption(int32_t assetId) { return !SoundCaptionText(assetId).IsEmpty(); }

// The disc's number is passed only when the asset has it as a language and has no common version;
// otherwise -1 is passed.
SafeString ChosenAssetFile(const MediaSettings& settings, const KVAssetRef& asset) {
    const bool onThisDisc = asset.HasLanguage(settings.fDiscNumber) && !asset.HasCommonVersion();
    return asset.FindVersion(onThisDisc ? settings.fDiscNumber : -1);
}

// For a file-based asset the chosen file's name decides; the asset's own format serves when that
// name tells nothing.
uint32_t GetAssetFormat(const MediaSettings& settings, const KVAssetRef* asset) {
    if (asset == nullptr) return AssetFormat::kUnknown;
    if (asset->IsFileBased()) {
        const uint32_t chosen = AssetFormat::FromPath(ChosenAssetFile(settings, *asset)).Code();
        if (chosen != AssetFormat::kUnknown) return chosen;
    }
    return asset->GetFormat();
}

// The returned reference is the caller's own text, emptied when there is no asset.
SafeString& GetAssetText(SafeString& text, const MediaSettings& settings, AssetPlayers& players,
                         const KVAssetRef* asset, int32_t flag) {
    if (asset == nullptr) {
        text = SafeString();
        return text;
    }
    return TextOfFormat(text, GetAssetFormat(settings, asset), players, *asset, flag);
}

DisplayElement* PlayAsset(const MediaSettings& settings, AssetPlayers& players, const KVAssetRef* asset,
                          const ScaledTime& start, const ScaledTime& end, int32_t* status, uint32_t* format,
                          bool* loop, int32_t* movieResult, DisplayElement** backdrop, bool* backdropOwned) {
    // Without an asset, status and format are left unwritten, so the caller must set them
    // beforehand if it reads them.
    if (asset == nullptr) return nullptr;
    uint32_t chosen = GetAssetFormat(settings, asset);
    players.ServiceAssetPlayers();
    // The players' step may have changed what the asset's files say.
    if (chosen == AssetFormat::kUnknown) chosen = GetAssetFormat(settings, asset);
    if (format != nullptr) *format = chosen;
    // Music at zero volume is not built at all. The format has been reported by now, so the caller
    // can tell this from an unknown asset.
    if (chosen == AssetFormat::kQuickTimeMusic && players.MusicVolume() == SoundVolume(0)) {
        if (status != nullptr) *status = kBuiltNothing;
        return nullptr;
    }

    DisplayElement* element = nullptr;
    int32_t built = kBuiltNothing;
    switch (chosen) {
    case AssetFormat::kColorRect:
        element = players.BuildFill(*asset);
        built = kBuiltPicture;
        break;
    case AssetFormat::kPicFlic:
        element = players.BuildPictureSequence(*asset);
        // A flic of one picture is built as a still.
        built = element != nullptr && !element->HasTimeLine() ? kBuiltPicture : kBuiltAnimation;
        break;
    case AssetFormat::kPict:
        element = players.BuildPaintedFill(*asset);
        built = kBuiltPicture;
        break;
    case AssetFormat::kQuickTimeAudio:
    case AssetFormat::kQuickTimeDialog:
    case AssetFormat::kQuickTimeFlic:
    case AssetFormat::kQuickTimeMovie:
    case AssetFormat::kQuickTimeMusic:
        element = players.BuildMovie(*asset, start, end, loop, movieResult, backdrop, backdropOwned);
        built = kBuiltMovie;
        break;
    case AssetFormat::kStringColor:
    case AssetFormat::kText: {
        SafeString text;
        TextOfFormat(text, chosen, players, *asset, 1);
        // Made even when the text is empty, so the status is then still kBuiltText. No pointer to
        // it is kept here; the caller receives it.
        auto* const textElement = new TextElement();
        textElement->SetText(text);
        element = textElement;
        built = kBuiltText;
        break;
    }
    default: break;
    }
    // The cases set built before knowing whether their builder succeeded; a null element turns it
    // back into kBuiltNothing.
    if (status != nullptr) *status = element != nullptr ? built : kBuiltNothing;
    return element;
}

DisplayElement* PlayAssetSimple(const MediaSettings& settings, AssetPlayers& players, const KVAssetRef* asset,
                                bool loop) {
    // A local copy whose address is valid only during the call. Without looping a null pointer is
    // passed instead of a pointer to false.
    bool looping = loop;
    const ScaledTime zero(1000, 0);
    return PlayAsset(settings, players, asset, zero, zero, nullptr, nullptr, loop ? &looping : nullptr, nullptr, nullptr,
                     nullptr);
}
