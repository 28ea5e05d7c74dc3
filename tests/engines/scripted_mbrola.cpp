// SPDX-License-Identifier: GPL-3.0-or-later
// A stand-in for libmbrola.so whose reads follow a script, for the voice's
// block handling: every read returns the next count of the script (samples
// numbered from 1), 0 when the script is used up. It logs every call.
#include <cstring>
#include <string>
#include <vector>

namespace {
// Keeps the script, the sample counter, the refusal rule and the log in globals, shared by two
// sets of exported functions. The scripted_ functions set up or inspect a run, and the _MBR
// functions act on that state as the engine under test calls them. A test normally clears, gives
// the counts and any refused prefix, lets the engine run and then compares the log. The remaining
// exports are stubs with fixed answers.
std::vector<int> g_reads;
size_t g_next = 0;
short g_counter = 0;
std::string g_log;
std::string g_refuse;  // a line starting with this is refused
int g_error = 0;
int g_init_result = 0;
}  // namespace

#define EXPORT extern "C" __attribute__((visibility("default")))

// Rewinds to the first count but leaves the sample counter alone, so a second script goes on
// numbering where the first stopped.
EXPORT void scripted_reads(const int* counts, int n) {
  g_reads.assign(counts, counts + n);
  g_next = 0;
}
// The pointer is into the live log, so a later logged call or a clear can invalidate it; copy the
// text to keep it.
EXPORT const char* scripted_log() {
  return g_log.c_str();
}
// The result set for init_MBR and the volume ratio survive this.
EXPORT void scripted_clear() {
  g_log.clear();
  g_reads.clear();
  g_next = 0;
  g_counter = 0;
  g_refuse.clear();
  g_error = 0;
}
EXPORT void scripted_refuse(const char* prefix) {
  g_refuse = prefix;
}
EXPORT void scripted_init_result(int result) {
  g_init_result = result;
}

EXPORT int init_MBR(char* path) {
  g_log += std::string("init ") + path + "\n";
  return g_init_result;
}
EXPORT int init_rename_MBR(char*, char*, char*) {
  return 0;
}
EXPORT void close_MBR() {
  g_log += "close\n";
}
EXPORT void reset_MBR() {
  g_log += "reset\n";
  g_error = 0;
}
EXPORT int write_MBR(char* line) {
  g_log += std::string("write ") + line;
  if (!g_refuse.empty() && std::strncmp(line, g_refuse.c_str(), g_refuse.size()) == 0) {
    // The error stays readable through lastError_MBR until reset_MBR or scripted_clear zeroes it;
    // a later accepted line does not.
    g_error = 3;
    return -1;
  }
  return 1;
}
EXPORT int flush_MBR() {
  g_log += "flush\n";
  return 1;
}
EXPORT int read_MBR(short* buffer, int wanted) {
  if (g_next >= g_reads.size()) return 0;
  int n = g_reads[g_next++];
  // A count above the buffer is cut and the rest is lost: 500 with room for 200 gives 200 samples,
  // and the next read takes the next count. A negative count is returned as it is, with nothing
  // written.
  if (n > wanted) n = wanted;
  for (int i = 0; i < n; ++i) buffer[i] = ++g_counter;
  return n;
}
EXPORT int readtype_MBR(void*, int, int) {
  return 0;
}
EXPORT int lastError_MBR() {
  return g_error;
}
EXPORT int lastErrorStr_MBR(char*, int) {
  return 0;
}
EXPORT void setNoError_MBR(int no_error) {
  g_log += "noerror " + std::to_string(no_error) + "\n";
}
EXPORT int getNoError_MBR() {
  return 1;
}
EXPORT void setFreq_MBR(int) {}
EXPORT int getFreq_MBR() {
  return 16000;
}
float g_volume = 1;
EXPORT void setVolumeRatio_MBR(float ratio) {
  g_volume = ratio;
}
EXPORT float getVolumeRatio_MBR() {
  return g_volume;
}
EXPORT int getVersion_MBR(char*, int) {
  return 0;
}
EXPORT int getDatabaseInfo_MBR(char*, int, int) {
  return 0;
}
EXPORT void setParser_MBR(void*) {}
EXPORT void* init_Phone(char*, float) {
  return nullptr;
}
EXPORT void reset_Phone(void*) {}
EXPORT void close_Phone(void*) {}
#ifndef SCRIPTED_WITHOUT_APPENDF0
// Defining the macro builds a library without this symbol, for a caller that must cope with its
// absence.
EXPORT void appendf0_Phone(void*, float, float) {}
#endif
