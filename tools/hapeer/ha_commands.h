// tools/hapeer/ha_commands.h — what a person types to the home-automation module ha_peer plays
// ("ha status 0 1 01", "ha intrusion", "ha weather temperature 21.5" ...): the frames the module
// then sends on its own, and what it tells the person.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "home_sample.h"

struct HaAction {
    std::vector<HomeSample::Bytes> frames;  // to the station, in order
    std::string text;                       // to show the person (lines ending in "\n")
    std::optional<bool> silence;            // the module falls silent (true) or answers again
};

class HaCommands {
public:
    explicit HaCommands(HomeSample& sample) : sample_(sample) {}

    // One line, with or without its leading "ha".
    HaAction Command(std::string_view line);

    static std::string Help();

private:
    HaAction Status(const std::vector<std::string_view>& words);
    HaAction Weather(const std::vector<std::string_view>& words);
    HaAction Energy(const std::vector<std::string_view>& words);
    HaAction Window(const std::vector<std::string_view>& words);
    HaAction Download(const std::vector<std::string_view>& words);
    // A status of the module, kept for later reads unless it is an event.
    HaAction Report(std::uint8_t channel, std::uint8_t datapoint, const HomeSample::Bytes& data,
                    const std::string& said, bool kept = true);

    HomeSample& sample_;
    bool silent_ = false;
};
