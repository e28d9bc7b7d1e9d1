// tests/harness/held_speaker.h — the loudspeaker's output held at a write until the test lets it
// go, as a device whose buffer stays full holds a blocking write: what other threads do
// meanwhile is looked at instead of how long anything takes.
#pragma once

namespace heldspeaker {

// From now on every write to the loudspeaker waits until Release.
void Hold();
// Whether a write is waiting (waits for one up to a bound).
bool AwaitWriting();
// Lets the waiting writes go and gives the loudspeaker its usual output again.
void Release();

}  // namespace heldspeaker
