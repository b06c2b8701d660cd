// PConfig.h - the configuration registry and the settings it binds.
//
// (Minimal for now: the settings with their built-in defaults; reading and writing
// "config.cfg" comes with the file layer.)
#pragma once
#include "core/PSingleton.h"

#include <string>

extern int   g_screenWidth;
extern int   g_screenHeight;
extern int   g_screenBPP;
extern int   g_fullScreen;
extern int   g_statistic;
extern int   g_bboxes;
extern int   g_channels;
extern int   g_frequency;
extern int   g_bitrate;
extern float g_soundVolume;
extern float g_musicVolume;
extern float g_mouse;
extern float g_brightness;
extern int   g_difficulty;

class CPConfig : public CPSingleton<CPConfig> {
public:
    CPConfig() = default;
    virtual ~CPConfig() = default;

    void Load(const std::string& fileName) {}
    void Save(const std::string& fileName) {}
    void ReleaseKeys() {}
};
