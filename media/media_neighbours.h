// media/media_neighbours.h — the media's own ends of what they tell the layers above them
// (MEDIA_NEIGHBOURS, mediainterface.h): each does nothing, or answers "no card", while unset.
#pragma once

void MediaTellStopAudio(int value);
int MediaSDCardInserted();
void MediaTellSpeakerClosed();
void MediaTellShowVideo(int on);
