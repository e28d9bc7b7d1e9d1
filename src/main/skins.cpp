// src/main/skins.cpp — the skins of the custom control kinds and of the home-automation tiles,
// loaded in the colour style of the settings.
#include "main.h"
#include "systemConfig.h"
#include "zel_arm_basic.h"
#include "zel_blind_basic.h"
#include "zel_button_basic.h"
#include "zel_checkbutton_basic.h"
#include "zel_dimmer_basic.h"
#include "zel_expandlistview_basic.h"
#include "zel_fan_basic.h"
#include "zel_force_basic.h"
#include "zel_hue_basic.h"
#include "zel_light_basic.h"
#include "zel_messagebox_basic.h"
#include "zel_pincode_basic.h"
#include "zel_progressbar_basic.h"
#include "zel_radiobutton_basic.h"
#include "zel_rtc_basic.h"
#include "zel_scene_basic.h"
#include "zel_scrollbar_basic.h"
#include "zel_selectbox_basic.h"
#include "zel_slider_basic.h"
#include "zel_softkeyboard_basic.h"
#include "zel_softkeyboard_basic_ex.h"
#include "zel_sonos_basic.h"
#include "zel_spinbutton_basic.h"
#include "zel_vrx_basic.h"
#include "zel_whitegoods_basic.h"

// The settings are not read yet: the boot screen's progress bar keeps style 0 for the whole run.
void UIPreInit() {
    ZEL_ProgressBar_UIInit(GetColorStyle());
}

// The table list view and the note load no skin here.
void UIInit() {
    const int style = GetColorStyle();
    ZEL_Button_UIInit(style);
    ZEL_Selectbox_UIInit(style);
    ZEL_ScrollBar_UIInit(style);
    ZEL_CheckButton_UIInit(style);
    Radio_Button_UIInit(style);
    ZEL_SpinButton_UIInit(style);
    ZEL_MessageBox_UIInit(style);
    ZEL_Softkeyboard_UIInit(style);
    ZEL_Softkeyboard_UIInit_Ex(style);
    ZEL_PINCODE_UIInit(style);
    ZEL_Slider_UIInit(style);
    ZEL_EXListview_UIInit(style);
    ZEL_Light_UIInit(style);
    ZEL_Dimmer_UIInit(style);
    ZEL_Blind_UIInit(style);
    ZEL_Scene_UIInit(style);
    ZEL_RTC_UIInit(style);
    ZEL_Fan_UIInit(style);
    ZEL_Hue_UIInit(style);
    ZEL_Force_UIInit(style);
    ZEL_Arm_UIInit(style);
    ZEL_Sonos_UIInit(style);
    ZEL_VRX_UIInit(style);
    ZEL_WhiteGoods_UIInit(style);
}

void UIDeInit() {
    Radio_Button_UIDeInit();
    ZEL_Button_UIDeInit();
    ZEL_Selectbox_UIDeInit();
    ZEL_ProgressBar_UIDeInit();
    ZEL_ScrollBar_UIDeInit();
    ZEL_CheckButton_UIDeInit();
    ZEL_SpinButton_UIDeInit();
    ZEL_MessageBox_UIDeInit();
    ZEL_Softkeyboard_UIDeInit();
    ZEL_Softkeyboard_UIDeInit_Ex();
    ZEL_PINCODE_UIDeInit();
    ZEL_Slider_UIDeInit();
    ZEL_EXListview_UIDeInit();
    ZEL_Light_UIDeInit();
    ZEL_Dimmer_UIDeInit();
    ZEL_Blind_UIDeInit();
    ZEL_Scene_UIDeInit();
    ZEL_RTC_UIDeInit();
    ZEL_Fan_UIDeInit();
    ZEL_Hue_UIDeInit();
    ZEL_Force_UIDeInit();
    ZEL_Arm_UIDeInit();
    ZEL_Sonos_UIDeInit();
    ZEL_VRX_UIDeInit();
    ZEL_WhiteGoods_UIDeInit();
}
