// tests/src/main/startup_doubles.h — what the start-up's neighbours did, in order, and the
// answers they give.
#pragma once
#include <string>
#include <vector>

struct StartupWorld {
    std::vector<std::string> calls;  // "Name" or "Name(argument)"
    bool systemCfgExists = true;
    bool firstBoot = false;
    int keyLight = 1;
    int brightness = 6;
};

StartupWorld& World();
