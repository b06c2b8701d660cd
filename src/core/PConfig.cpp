#include "core/PConfig.h"

int   g_screenWidth = 640;
int   g_screenHeight = 480;
int   g_screenBPP = 16;
int   g_fullScreen = 0;
int   g_statistic = 0;
int   g_bboxes = 0;
int   g_channels = 2;
int   g_frequency = 22050;
int   g_bitrate = 8;
float g_soundVolume = 0.5f;
float g_musicVolume = 0.5f;
float g_mouse = 0.0f;
float g_brightness = 0.5f;
int   g_difficulty = 0;
