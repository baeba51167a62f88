// The test title's conversation media: the dialog graphics and the topics'
// clips.
#include "tools/make-test-title-src/TestTitleConversationMedia.h"

#include "tools/make-test-title-src/TestTitlePictures.h"

bool WriteConversationMedia(const std::filesystem::path& folder, std::string& message) {
    for (const DialogPicture& picture : kDialogPictures) {
        if (!WriteTitleFile(folder / picture.fName,
                            StripedPictureFile(picture.fWidth, picture.fHeight, picture.fStripes), message)) {
            return false;
        }
    }
    for (const TopicClipFile& clip : kTopicClipFiles) {
        if (!WriteWithFfmpeg(ToneArguments(clip.fFrequency, clip.fSeconds), folder / clip.fName, message)) return false;
    }
    return true;
}
