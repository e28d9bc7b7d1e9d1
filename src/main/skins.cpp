// src/main/skins.cpp — the skins of the custom control kinds. The progress bar's comes first,
// for the boot screen; the other kinds' skin loaders come with the rest of the toolkit and the
// home-automation tiles.
#include "main.h"
#include "systemConfig.h"
#include "zel_progressbar_basic.h"

void UIPreInit() {
    ZEL_ProgressBar_UIInit(GetColorStyle());
}

void UIInit() {}

void UIDeInit() {
    ZEL_ProgressBar_UIDeInit();
}
