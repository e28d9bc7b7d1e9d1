// platform/board/board_ioctl.h — request words of the board's own drivers.
//
// The echo canceller, the audio codec, the misc-control switches and the backlight PWM each
// take ioctl requests whose argument is a pointer to one 32-bit int (a null pointer for the
// requests that carry nothing). The drivers' own meaning of most values lies with the board;
// the names say who uses them.
#pragma once

// FM2010 echo canceller, /dev/fm2010.
constexpr unsigned long FM2010_IOC_GAIN = 0xAE03;     // gain word 256, 512, 640 or 1024
constexpr unsigned long FM2010_IOC_BYPASS = 0xAE05;   // 1 bypass on, 0 off
constexpr unsigned long FM2010_IOC_MIC_ON = 0xAE06;   // no argument
constexpr unsigned long FM2010_IOC_MIC_OFF = 0xAE07;  // no argument

// CX20707 audio codec, /dev/cx20707.
constexpr unsigned long CX20707_IOC_OUTPUT = 0xBD01;      // 0, 1 or 2
constexpr unsigned long CX20707_IOC_INPUT = 0xBD02;       // 0 or 1
constexpr unsigned long CX20707_IOC_MIC = 0xBD03;         // microphone state: 1 on, 0 off
constexpr unsigned long CX20707_IOC_PLAY = 0xBD05;        // play marks and talk-volume bytes
constexpr unsigned long CX20707_IOC_GAIN = 0xBD07;        // 0x80, then the idle gain
constexpr unsigned long CX20707_IOC_TEST_RESET = 0xBD0A;  // no argument
constexpr unsigned long CX20707_IOC_SUSPEND = 0xBD0B;     // no argument
constexpr unsigned long CX20707_IOC_RESUME = 0xBD0C;      // no argument
constexpr unsigned long CX20707_IOC_BUS_TEST_A = 0xBD0D;  // no argument (bus audio tests)
constexpr unsigned long CX20707_IOC_BUS_TEST_B = 0xBD0E;
constexpr unsigned long CX20707_IOC_BUS_TEST_C = 0xBD0F;
constexpr unsigned long CX20707_IOC_BUS_TEST_D = 0xBD10;
constexpr unsigned long CX20707_IOC_PLAYBACK = 0xBD11;  // 0x2020 record playback starts, 0x2000 ends
constexpr unsigned long CX20707_IOC_STATE = 0xBD13;     // out: 1 while the codec runs
constexpr unsigned long CX20707_IOC_RESET = 0xBD14;     // no argument
constexpr unsigned long CX20707_IOC_WRITEREG = 0xBD20;  // register address << 16 | value byte
constexpr unsigned long CX20707_IOC_READREG = 0xBD21;   // in: address in bits 0-15; out: value in bits 0-7
constexpr unsigned long CX20707_IOC_PROTOCOL = 0xBD25;  // system protocol: 1 Keltix, 2 Vallorn
constexpr unsigned long CX20707_IOC_MODE = 0xBD26;      // 0x400 or 0x404
constexpr unsigned long CX20707_IOC_VERSION = 0xBD27;   // out: version code (1 = the newer codec)

// Misc-control switches, /dev/misc_control.
constexpr unsigned long MISC_IOC_AUDIO_1 = 0xAF01;       // analog audio path, 0 / 1
constexpr unsigned long MISC_IOC_AUDIO_2 = 0xAF02;       // analog audio path, 0 / 1
constexpr unsigned long MISC_IOC_LCD_POWER_1 = 0xAF04;   // first switch of the LCD power sequence
constexpr unsigned long MISC_IOC_LCD_POWER_2 = 0xAF05;   // second switch of the LCD power sequence
constexpr unsigned long MISC_IOC_BUS_VIDEO = 0xAF07;     // bus video line to the station
constexpr unsigned long MISC_IOC_BUS_AUDIO = 0xAF08;     // bus audio line to the station
constexpr unsigned long MISC_IOC_OUTPUT_1 = 0xAF09;      // output 1
constexpr unsigned long MISC_IOC_OUTPUT_2 = 0xAF0A;      // output 2
constexpr unsigned long MISC_IOC_VIDEO_IN = 0xAF0B;      // the station's video input
constexpr unsigned long MISC_IOC_AUDIO_LEVEL = 0xAF0C;   // 0 / 1, or the talk volume 0..9 (FM2010 boards)
constexpr unsigned long MISC_IOC_AUDIO_SWITCH = 0xAF0D;  // analog audio path switch, 0 / 1
constexpr unsigned long MISC_IOC_OUTPUT_3 = 0xAF12;      // output 3
constexpr unsigned long MISC_IOC_KEY_LIGHTS = 0xAF16;    // high nibble: lights that change; low: their states
constexpr unsigned long MISC_IOC_TOUCH_CALIB = 0xAF23;   // touch-calibration flag
constexpr unsigned long MISC_IOC_PROTOCOL = 0xAF24;      // system protocol: 1 Keltix, 0 Vallorn
constexpr unsigned long MISC_IOC_CALL_VIDEO = 0xAF25;    // video flag of the current call

// Backlight PWM, /dev/davinci_pwm0.
constexpr unsigned long PWM_IOC_SET_DUTY = 3;  // duty of the backlight
