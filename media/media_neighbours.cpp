// media/media_neighbours.cpp
#include "media_neighbours.h"

#include <atomic>

#include "mediainterface.h"

namespace {

// Set at start-up; read by the playback, capture and GUI threads.
struct Neighbours {
    std::atomic<void (*)(int)> stopAudioNotify{nullptr};
    std::atomic<int (*)()> isSDCardInserted{nullptr};
    std::atomic<void (*)()> speakerClosed{nullptr};
    std::atomic<void (*)(int)> showVideo{nullptr};
};
Neighbours& neighbours() {
    static Neighbours n;
    return n;
}

}  // namespace

void ABS_Media_SetNeighbours(const MEDIA_NEIGHBOURS& given) {
    Neighbours& n = neighbours();
    n.stopAudioNotify = given.stopAudioNotify;
    n.isSDCardInserted = given.isSDCardInserted;
    n.speakerClosed = given.speakerClosed;
    n.showVideo = given.showVideo;
}

void MediaTellStopAudio(int value) {
    if (const auto tell = neighbours().stopAudioNotify.load()) tell(value);
}

int MediaSDCardInserted() {
    const auto ask = neighbours().isSDCardInserted.load();
    return ask != nullptr ? ask() : 0;
}

void MediaTellSpeakerClosed() {
    if (const auto tell = neighbours().speakerClosed.load()) tell();
}

void MediaTellShowVideo(int on) {
    if (const auto tell = neighbours().showVideo.load()) tell(on);
}
