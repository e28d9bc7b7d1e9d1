// src/settings/settings_texts.h — the texts the setting pages share, by their index in the
// language tables.
#pragma once

enum SettingText : int {
    kTextWarning = 169,
    kTextError = 173,
    kTextConfirm = 174,
    kTextOk = 177,
    kTextBack = 180,
    kTextSystemSettings = 194,
    kTextName = 313,
    kTextAddress = 314,
    kTextAdjustEntry = 403,
    kTextDelete = 420,
    kTextDeleteEntry = 481,
};
