// src/main/main.cpp
#include "main.h"

namespace {

struct StartUp {
    int g_iSystemProtocol = 0;
};
StartUp& startUp() {
    static StartUp s;
    return s;
}

}  // namespace

int IsKeltixProtocol() {
    return startUp().g_iSystemProtocol == 1 ? 1 : 0;
}

void SetSystemProtocol(int protocol) {
    startUp().g_iSystemProtocol = protocol;
}
