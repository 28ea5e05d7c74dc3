// SPDX-License-Identifier: GPL-3.0-or-later
// The MBROLA voice. The synthesiser is an outside library bound by name at
// open; everything that makes its phoneme lines is the front end in ptfront.
#include "engines/mbrola_voice.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "audio/wav_data.h"
#include "audio/wav_player.h"
#include "console/message_box.h"
#include "console/window.h"
#include "platform/dirs.h"
#include "platform/library.h"
#include "platform/text.h"
#include "platform/trace.h"
#include "ptfront/front_end.h"
#include "ptfront/normalise.h"
#include "ptfront/pronounce.h"
#include "ptfront/prosody.h"

namespace {

using InitFn = int (*)(char*);
using WriteFn = int (*)(char*);
using VoidFn = void (*)();
using IntFn = int (*)();
using ReadFn = int (*)(short*, int);
using SetNoErrorFn = void (*)(int);
using SetVolumeFn = void (*)(float);

// Every one of these must be exported, although only eight are called.
constexpr const char* kEntryPoints[23] = {
    "init_MBR",       "init_rename_MBR",     "write_MBR",          "flush_MBR",
    "read_MBR",       "readtype_MBR",        "close_MBR",          "reset_MBR",
    "lastError_MBR",  "lastErrorStr_MBR",    "setNoError_MBR",     "getNoError_MBR",
    "setFreq_MBR",    "getFreq_MBR",         "setVolumeRatio_MBR", "getVolumeRatio_MBR",
    "getVersion_MBR", "getDatabaseInfo_MBR", "setParser_MBR",      "init_Phone",
    "reset_Phone",    "close_Phone",         "appendf0_Phone"};

// The loaded library and the entries bound from it. LoadLibrary fills them together, after
// checking that the exports are all there, so a non-null `library` means that the pointers can be
// called; the other functions test only that field.
struct Mbrola {
  platform::LibraryHandle library = nullptr;
  InitFn init = nullptr;
  WriteFn write = nullptr;
  IntFn flush = nullptr;
  ReadFn read = nullptr;
  VoidFn close = nullptr;
  VoidFn reset = nullptr;
  IntFn last_error = nullptr;
  SetNoErrorFn set_no_error = nullptr;
  SetVolumeFn set_volume = nullptr;
};

constexpr uint32_t kRate = 16000;
// One full read is 16000 samples of two bytes, 32000 bytes, which is exactly kImageBytes. Raising
// this without raising the image size would let VoiceSpeak copy past the end of g_image.
constexpr int kStagingSamples = 16000;
constexpr uint32_t kImageBytes = 32000;
constexpr size_t kHeader = kWavHeaderSize;

Mbrola g_mbrola;
// Empty means that the sound is played. VoiceOpen reads the name and sets g_write_to_file from it,
// so a change takes effect at the next open.
std::string g_output_name;
bool g_write_to_file = false;
std::FILE* g_output = nullptr;
std::string g_last_error;
std::string g_open_failure;
double g_duration_factor = 1.0;
double g_pitch_factor = 1.0;
double g_volume = 1.0;
short g_staging[kStagingSamples];
// Room for the header comes first and the samples follow it, so that the player gets a complete
// WAV image in one block.
uint8_t g_image[kHeader + kImageBytes];
// Bytes of sound waiting in g_image, not counting the header.
uint32_t g_filled = 0;

// The 44-byte header of 16-bit mono sound at 16000 samples a second.
void WriteHeader(uint8_t* header, uint32_t data_size) {
  MakeWavHeader(header, data_size, kRate, 1, 16);
}

void Unload() {
  platform::CloseLibrary(g_mbrola.library);
  // Clearing the pointers along with the handle makes the next LoadLibrary bind everything again,
  // and keeps VoiceSpeak from calling into a library that is gone.
  g_mbrola = Mbrola{};
}

bool LoadLibrary() {
  // A library still loaded from an earlier open is used again.
  if (g_mbrola.library) return true;
  platform::LibraryHandle library = platform::OpenLibrary(kMbrolaLibrary);
  if (!library) {
    platform::Trace("engine", "mbrola: biblioteca " + std::string(kMbrolaLibrary) +
                                  " ausente: " + platform::LibraryError());
    g_open_failure = platform::Utf8ToCp1252("a biblioteca ") + kMbrolaLibrary +
                     platform::Utf8ToCp1252(" não foi encontrada");
    return false;
  }
  // The check runs on the local handle before g_mbrola is touched, so a library with a missing
  // entry is closed and leaves no half-filled table behind.
  for (const char* name : kEntryPoints) {
    if (!platform::LibrarySymbol(library, name)) {
      platform::Trace("engine", std::string("mbrola: falta a entrada ") + name);
      g_open_failure = platform::Utf8ToCp1252("a biblioteca ") + kMbrolaLibrary +
                       platform::Utf8ToCp1252(" não tem a entrada ") + name;
      platform::CloseLibrary(library);
      return false;
    }
  }
  const auto get = [&](const char* name) { return platform::LibrarySymbol(library, name); };
  g_mbrola.library = library;
  g_mbrola.init = reinterpret_cast<InitFn>(get("init_MBR"));
  g_mbrola.write = reinterpret_cast<WriteFn>(get("write_MBR"));
  g_mbrola.flush = reinterpret_cast<IntFn>(get("flush_MBR"));
  g_mbrola.read = reinterpret_cast<ReadFn>(get("read_MBR"));
  g_mbrola.close = reinterpret_cast<VoidFn>(get("close_MBR"));
  g_mbrola.reset = reinterpret_cast<VoidFn>(get("reset_MBR"));
  g_mbrola.last_error = reinterpret_cast<IntFn>(get("lastError_MBR"));
  g_mbrola.set_no_error = reinterpret_cast<SetNoErrorFn>(get("setNoError_MBR"));
  g_mbrola.set_volume = reinterpret_cast<SetVolumeFn>(get("setVolumeRatio_MBR"));
  return true;
}

// Records why the open failed, in the voice and in the trace; `path` is
// the file at fault.
bool Fail(const char* utf8, const std::string& path) {
  g_last_error = platform::Utf8ToCp1252(utf8);
  // The path goes only into the failure text for the user; the trace and LastVoiceError get the
  // bare message. The result is false so that VoiceOpen can return the call directly.
  g_open_failure = g_last_error + ": " + path;
  platform::Trace("engine", "mbrola: " + g_last_error);
  return false;
}

// One read_MBR into the staging buffer; the bytes it brought.
uint32_t ReadSamples(bool& result) {
  const int n = g_mbrola.read(g_staging, kStagingSamples);
  // A count outside the buffer is treated as no sound, which ends the caller's read loop. Only a
  // reported library error resets the synthesiser and clears `result`; nothing here sets it back
  // to true, so an earlier failure in the same text is kept.
  if (n < 0 || n > kStagingSamples) {
    if (g_mbrola.last_error() != 0) {
      g_mbrola.reset();
      result = false;
    }
    return 0;
  }
  return static_cast<uint32_t>(n) * 2;
}

void PlayImage() {
  // The header is written last because the data size is known only now. Setting g_filled to 0
  // afterwards starts the next image.
  WriteHeader(g_image, g_filled);
  PlayWavImage(g_image, kHeader + g_filled);
  g_filled = 0;
}

}  // namespace

void SetVoiceOutputFile(const std::string& path) {
  g_output_name = path;
}

// The roots are tried in the order they are added and the first match wins, so AUDIRA_SYSDIR
// overrides the home and system directories. `path` is left untouched when nothing is found, and
// VoiceOpen relies on that.
bool FindMbrolaDatabase(const std::string& name, std::string& path) {
  if (name.empty()) return false;
  std::vector<std::string> roots;
  if (const char* sys = std::getenv("AUDIRA_SYSDIR"); sys && *sys)
    roots.push_back(std::string(sys) + "/mbrola");
  const std::string home = platform::HomeDirectory();
  if (!home.empty()) roots.push_back(home + "/.local/share/mbrola");
  roots.push_back("/usr/local/share/mbrola");
  roots.push_back("/usr/share/mbrola");
  roots.push_back(platform::DataDirectory() + "/mbrola");
  // The name is compared without case: "BR4" finds br4/br4.
  std::string lower = name;
  for (char& c : lower) c = static_cast<char>(platform::AsciiLower(static_cast<unsigned char>(c)));
  for (const std::string& root : roots) {
    // Under /usr/share/mbrola the name "BR4" is looked for as BR4/BR4 and then as br4/BR4; the
    // file's own case is left to ExistingFileAnyCase.
    for (const std::string& folder : {name, lower}) {
      std::string place = root;
      place.append("/").append(folder).append("/").append(name);
      const std::string candidate = platform::ExistingFileAnyCase(place);
      if (!candidate.empty()) {
        path = candidate;
        return true;
      }
    }
  }
  return false;
}

bool VoiceOpen(const std::string& database, const std::string& rules, const std::string& exceptions,
               const std::string& abbreviations, const std::string& prosody,
               const std::string& diphones) {
  // Cleared first, so that the text is empty after an open that succeeds.
  g_open_failure.clear();
  if (!LoadLibrary()) return false;
  const auto or_default = [](const std::string& value, const char* fallback) {
    return value.empty() ? std::string(fallback) : value;
  };
  const std::string name = or_default(database, "br4");
  // Starts as the name itself, so that a setting holding a full path to a database still works
  // when the search finds nothing.
  std::string path = name;
  const bool found = FindMbrolaDatabase(name, path) || platform::IsRegularFile(path);
  // init_MBR takes a non-const char pointer, so it gets a writable, null-terminated copy.
  std::vector<char> argument(path.begin(), path.end());
  argument.push_back('\0');
  if (g_mbrola.init(argument.data()) < 0) {
    platform::Trace("engine", "mbrola: banco de difones recusado: " + path);
    // The open is tried even when no file was found; `found` only chooses between "refused" and
    // "there is none" in the message.
    g_open_failure = found ? platform::Utf8ToCp1252("o banco de difones foi recusado: ") + path
                           : platform::Utf8ToCp1252("não há banco de difones ") + name;
    Unload();
    return false;
  }
  g_mbrola.set_no_error(1);
  // A ratio set before the library was loaded was only remembered, and reaches the synthesiser
  // here.
  g_mbrola.set_volume(static_cast<float>(g_volume));
  // Drops the rules and diphones that an earlier open may have left before loading the new ones.
  ptfront::ReleaseRules();
  ptfront::ReleaseDiphoneList();
  ptfront::SetProsodyMessageHandler(ShowMessageBox);
  const std::string rules_file = or_default(rules, "portug.nrl");
  const std::string exceptions_file = or_default(exceptions, "portug.exc");
  if (!ptfront::LoadPronunciation(rules_file, exceptions_file)) {
    // The one of the two that is missing, or both when both are there.
    const std::string at_fault = !platform::IsRegularFile(rules_file) ? rules_file
                                 : !platform::IsRegularFile(exceptions_file)
                                     ? exceptions_file
                                     : rules_file + ", " + exceptions_file;
    return Fail("Erro na base de dados de português", at_fault);
  }
  if (!ptfront::LoadAbbreviations(or_default(abbreviations, "portug.abr")))
    return Fail("Erro no arquivo de abreviaturas", or_default(abbreviations, "portug.abr"));
  if (!ptfront::LoadProsody(or_default(prosody, "portug.pro")))
    return Fail("Erro no arquivo de prosódia", or_default(prosody, "portug.pro"));
  if (!ptfront::LoadDiphoneList(or_default(diphones, "portug.dfn")))
    return Fail("Erro no arquivo de prosódia", or_default(diphones, "portug.dfn"));
  // The output comes after all the data files, so that a failure in one of them does not create or
  // empty the user's output file.
  if (g_output_name.empty()) {
    g_write_to_file = false;
    return true;
  }
  g_output = std::fopen(g_output_name.c_str(), "wb");
  if (!g_output) {
    g_open_failure =
        platform::Utf8ToCp1252("o arquivo de saída não pode ser criado: ") + g_output_name;
    return false;
  }
  uint8_t header[kHeader];
  // A header with data size 0 holds the place at the start of the file; VoiceClose writes the real
  // size over it once the length is known.
  WriteHeader(header, 0);
  if (std::fwrite(header, 1, kHeader, g_output) != kHeader) {
    std::fclose(g_output);
    g_output = nullptr;
    return Fail("Arquivo de saída não pode ser criado", g_output_name);
  }
  g_write_to_file = true;
  return true;
}

void SetVoiceVolume(double ratio) {
  g_volume = ratio;
  // Without a library the ratio is only kept, and VoiceOpen applies it.
  if (g_mbrola.library) g_mbrola.set_volume(static_cast<float>(g_volume));
}

void SetVoiceFactors(double duration_factor, double pitch_factor) {
  g_duration_factor = duration_factor;
  g_pitch_factor = pitch_factor;
}

bool VoiceSpeak(const std::string& text) {
  // Blank text counts as spoken, even when no library is loaded.
  if (std::string_view(text).find_first_not_of(" \t\r\n") == std::string_view::npos) return true;
  if (!g_mbrola.library) return false;
  const std::vector<std::string> lines =
      ptfront::TextToPhonemeLines(text, g_duration_factor, g_pitch_factor);
  const OwnRatePlayback own_rate;
  // Each text starts from a reset synthesiser and an empty image, so nothing left from a text that
  // was cut short is heard in this one.
  g_mbrola.reset();
  g_filled = 0;
  bool result = true;
  for (size_t i = 0; i < lines.size(); ++i) {
    // A waiting key has cut the sound; the rest would not be heard.
    if (!g_write_to_file && StopOnKey() && KeyAvailable()) break;
    const bool last = i + 1 == lines.size();
    // An empty last line is still written, because the flush below hangs on reaching the last
    // line.
    if (lines[i].empty() && !last) continue;
    std::string line = lines[i] + "\r\n";
    // A refused line makes the result false, but the loop goes on, so the rest of the text is
    // still spoken.
    if (g_mbrola.write(line.data()) < 0 || g_mbrola.last_error() != 0) {
      g_mbrola.reset();
      result = false;
    }
    // The synthesiser holds back sound until more phonemes come; without the flush the end of the
    // text would be missing.
    if (last) g_mbrola.flush();
    uint32_t bytes = ReadSamples(result);
    // Reads until nothing more comes before the next line is written. A line may bring no sound
    // yet, and then the loop does not run.
    while (bytes > 0) {
      const auto* samples = reinterpret_cast<const uint8_t*>(g_staging);
      if (g_write_to_file) {
        if (std::fwrite(samples, 1, bytes, g_output) != bytes) result = false;
      } else {
        // What waits is played first; the image then takes the whole read
        // (at most 16000 samples, the image's size).
        if (g_filled + bytes >= kImageBytes / 2 && g_filled > 0) PlayImage();
        // This cannot overrun: either the image was just emptied and a read is at most 32000
        // bytes, or the total stays below 16000. With 10000 bytes waiting and 8000 arriving, the
        // 10000 are played first and the 8000 start a new image.
        std::memcpy(g_image + kHeader + g_filled, samples, bytes);
        g_filled += bytes;
      }
      bytes = ReadSamples(result);
    }
  }
  if (!g_write_to_file && g_filled > 0) {
    // A very short remainder is filled with silence to 256 bytes, which is 128 samples or 8 ms:
    // 100 bytes of sound get 156 zero bytes.
    if (g_filled < 256) {
      std::memset(g_image + kHeader + g_filled, 0, 256 - g_filled);
      g_filled = 256;
    }
    PlayImage();
  }
  return result;
}

bool VoiceBusy() {
  // Writing to a file is finished when VoiceSpeak returns, so there is nothing to wait for.
  return g_write_to_file ? false : AudioBusy();
}

void VoiceSilence() {
  if (!g_write_to_file) StopPlayback();
}

void VoiceClose() {
  if (g_write_to_file && g_output) {
    std::fflush(g_output);
    long size = std::ftell(g_output);
    // Also skips the rewrite when ftell fails with -1. The data size leaves the header out: a file
    // of 32044 bytes has 32000 bytes of sound.
    if (size >= static_cast<long>(kHeader)) {
      uint8_t header[kHeader];
      WriteHeader(header, static_cast<uint32_t>(size - static_cast<long>(kHeader)));
      std::fseek(g_output, 0, SEEK_SET);
      std::fwrite(header, 1, kHeader, g_output);
    }
    std::fclose(g_output);
    g_output = nullptr;
    g_write_to_file = false;
  }
  ptfront::ReleaseRules();
  ptfront::ReleaseDiphoneList();
  if (g_mbrola.library) {
    // close_MBR is code inside the library, so it must run before Unload. Afterwards the handle is
    // null, and a second VoiceClose skips this step.
    g_mbrola.close();
    Unload();
  }
}

const std::string& LastVoiceError() {
  return g_last_error;
}

const std::string& VoiceOpenFailure() {
  return g_open_failure;
}
