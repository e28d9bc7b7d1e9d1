// tests/harness/home_sample_model.h — the device model of the home sample's channels, as the
// station keeps it after a checked download: the page of tiles is built from it.
#pragma once
#include "home_sample.h"
#include "vorn_devicemodel.h"

inline void StoreHomeSampleModel() {
    ClearDisplayCfgRawData();
    int n = 0;
    for (const auto& c : HomeSample::Channels()) {
        const auto b = SimHomeModule::ChannelPackage(c).bytes();
        StoreVORNCfgPackage(n++, b.data(), static_cast<int>(b.size()));
    }
    CheckDisplayCfgRawData();
    RebuildVORNDeviceModel(1);
}
