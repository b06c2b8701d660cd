// FuzzSupport.h - what the fuzz targets share: a temporary game folder that is the working
// directory for the whole run, and a log that formats every line and keeps none.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Prepares the run once (the folder, the log sink) and writes size bytes at data to the
// game path relativePath ("Data/Scripts/list.dat") inside the folder, replacing any earlier
// content. Answers the full path.
std::string WriteFuzzFile(const std::string& relativePath, const uint8_t* data, size_t size);

// The bytes of a file inside the folder; empty when it is missing.
std::string ReadFuzzFile(const std::string& relativePath);

// Prepares the run once without writing anything (for readers that take bytes in memory).
void PrepareFuzzRun();

struct SPImage;
// Runs one image decoder on the bytes and checks that a decoded image has its texels.
void FuzzImageDecoder(bool (*decode)(const uint8_t*, size_t, SPImage&), const uint8_t* data, size_t size);

// Registers the bytes as the particle manager registers particles.dat (spots false) or spots.dat
// (spots true): each type with its material on the table's layer plus the line's offset.
void FuzzRegisterParticleTypes(const uint8_t* data, size_t size, bool spots);

// Ends the program with a message when a property of the reader does not hold: the fuzzer
// keeps the input as a crash.
void FuzzCheck(bool condition, const char* what);
