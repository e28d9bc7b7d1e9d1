// src/main/skins.cpp — the skins of the custom control kinds, loaded in the colour style of the
// settings. The home-automation tiles add their loaders to these lists when they come.
#include "main.h"
#include "systemConfig.h"
#include "zel_button_basic.h"
#include "zel_checkbutton_basic.h"
#include "zel_expandlistview_basic.h"
#include "zel_messagebox_basic.h"
#include "zel_pincode_basic.h"
#include "zel_progressbar_basic.h"
#include "zel_radiobutton_basic.h"
#include "zel_scrollbar_basic.h"
#include "zel_selectbox_basic.h"
#include "zel_slider_basic.h"
#include "zel_softkeyboard_basic.h"
#include "zel_softkeyboard_basic_ex.h"
#include "zel_spinbutton_basic.h"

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
}
