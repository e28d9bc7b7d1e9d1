// src/main/skins.cpp — the skins of the custom control kinds. The control kinds and their skin
// loaders come with the widget toolkit and the home-automation tiles; until then no kind has a
// skin to load.
#include "main.h"

void UIPreInit() {}

void UIInit() {}

void UIDeInit() {}
