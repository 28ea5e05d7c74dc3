// SPDX-License-Identifier: GPL-3.0-or-later
// foliante-falar: says one text with the program's own speech service, on
// the sound device or into a WAVE file, so that anyone can hear a sentence
// without going through the dialogue.
//
//   foliante-falar [--voz NOME] [--velocidade N] [-o SAIDA.wav] [--] [TEXTO... | -]
//
// Without TEXTO, or with "-", the text is read from standard input. The
// text goes through SpeakText exactly as the program's messages do: numbers
// from recorded words, words by the chosen voice, punctuation named.
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "audio/wav_data.h"
#include "audio/wav_player.h"
#include "console/window.h"
#include "platform/dirs.h"
#include "platform/sound.h"
#include "platform/text.h"
#include "speech/settings.h"
#include "speech/speak.h"

namespace {

// The voices --voz names. Each outside engine adds its line here.
struct VoiceOption {
  const char* name;
  VoiceChoice choice;
  const char* description;
};
constexpr VoiceOption kVoices[] = {
    {"interna", {VoiceChoice::kBuiltIn, 0}, "a voz de difones do pr\u00f3prio programa"},
    {"espeak",
     {VoiceChoice::kEngine, 4},
     "espeak-ng, com VOZ (n\u00famero, nome ou l\u00edngua; 0 o portugu\u00eas), VELOCIDADE e "
     "TOM de [SERVFALA] (foliante --vozes)"},
    {"dispatcher",
     {VoiceChoice::kEngine, 5},
     "speech-dispatcher, com VOZ (0 a voz habitual em portugu\u00eas) e VELOCIDADE de "
     "[SERVFALA]; s\u00f3 no dispositivo"},
    {"mbrola", {VoiceChoice::kEngine, 3}, "a voz MBROLA (libmbrola.so e o banco br4)"},
};

void Usage(std::FILE* out) {
  std::fprintf(out,
               "uso: foliante-falar [--voz NOME] [--velocidade 1-5] [TEXTO... | -] [-o SAIDA.wav]\n"
               "  Fala o TEXTO (ou a entrada padr\u00e3o, sem TEXTO ou com -) como o programa\n"
               "  fala: no dispositivo de som, ou no arquivo WAVE dado com -o.\n"
               "  vozes:\n");
  for (const VoiceOption& v : kVoices) std::fprintf(out, "    %-10s %s\n", v.name, v.description);
}

// Everything the player would have played goes into the WAVE file as it
// comes, in the format of the first piece (later pieces of another format
// are converted to it), so that no length of text fills the memory.
struct Recording {
  std::FILE* file = nullptr;
  WavStream stream;
  bool begun = false;
  std::vector<uint8_t> converted;  // one converted piece
};
Recording g_recording;

// The first sound fixes the format. When the file reaches the limit of the
// format, the speech is stopped as a key stops it.
void Record(const uint8_t* data, size_t length) {
  Recording& r = g_recording;
  WavStreamWrite(r.stream, data, length);
  if (r.stream.full || r.stream.failed) {
    const uint8_t stop = 27;
    if (KeyQueueCount() == 0) QueueKeyBytes(&stop, 1);
  }
}

void BeginRecording(const WavFormat& format) {
  Recording& r = g_recording;
  if (r.begun || !r.file) return;
  r.begun = true;
  WavStreamBegin(r.stream, r.file, format);
}

// One sample as a value from -1 to 1.
double SampleAt(const uint8_t* data, uint32_t frame, int channel, const WavFormat& f) {
  const uint32_t index = frame * static_cast<uint32_t>(f.channels) + static_cast<uint32_t>(channel);
  if (f.bits == 8) return (data[index] - 128) / 128.0;
  const auto v = static_cast<int16_t>(data[2 * index] | data[2 * index + 1] << 8);
  return v / 32768.0;
}

void PutSample(double v, const WavFormat& f) {
  std::vector<uint8_t>& out = g_recording.converted;
  v = std::fmax(-1.0, std::fmin(1.0, v));
  if (f.bits == 8) {
    out.push_back(static_cast<uint8_t>(std::lround(128 + v * 127)));
  } else {
    const auto s = static_cast<int16_t>(std::lround(v * 32767));
    out.push_back(static_cast<uint8_t>(s & 0xFF));
    out.push_back(static_cast<uint8_t>((s >> 8) & 0xFF));
  }
}

void CaptureSamples(const uint8_t* data, uint32_t length, const WavFormat& format) {
  if (format.rate == 0 || format.channels < 1 || (format.bits != 8 && format.bits != 16)) return;
  Recording& r = g_recording;
  BeginRecording(format);
  const WavFormat& to = r.stream.format;
  if (format.rate == to.rate && format.bits == to.bits && format.channels == to.channels) {
    Record(data, length);
    return;
  }
  const uint32_t frames = length / static_cast<uint32_t>(format.channels * format.bits / 8);
  if (frames == 0) return;
  // Linear interpolation between frames, channels mixed down or repeated.
  r.converted.clear();
  const double step = static_cast<double>(format.rate) / to.rate;
  for (double t = 0; t <= frames - 1; t += step) {
    const auto i = static_cast<uint32_t>(t);
    const uint32_t j = std::min(i + 1, frames - 1);
    const double w = t - i;
    double mono = 0;
    for (int c = 0; c < format.channels; ++c)
      mono += (1 - w) * SampleAt(data, i, c, format) + w * SampleAt(data, j, c, format);
    mono /= format.channels;
    for (int c = 0; c < to.channels; ++c) PutSample(mono, to);
  }
  Record(r.converted.data(), r.converted.size());
}

void CapturePauseMs(int milliseconds) {
  Recording& r = g_recording;
  BeginRecording({11025, 8, 1});
  const WavFormat& f = r.stream.format;
  const uint64_t frames =
      static_cast<uint64_t>(f.rate) * static_cast<uint64_t>(milliseconds) / 1000;
  const std::vector<uint8_t> silence(frames * f.channels * (f.bits / 8), f.bits == 8 ? 128 : 0);
  Record(silence.data(), silence.size());
}

bool EndRecording() {
  BeginRecording({11025, 8, 1});
  if (!g_recording.begun) return false;
  return WavStreamEnd(g_recording.stream);
}

// Line ends and tabs are blanks here: a text read from a file is one text to
// say, not a list of keys.
std::string SpokenForm(const std::string& utf8) {
  std::string text = platform::Utf8ToCp1252(utf8);
  for (char& c : text)
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  return text;
}

// The daemon plays its sound itself: there is nothing to record.
bool IsDaemon(const VoiceOption& voice) {
  return voice.choice.mode == VoiceChoice::kEngine && voice.choice.kind == 5;
}

const VoiceOption* VoiceNamed(const std::string& name) {
  for (const VoiceOption& v : kVoices)
    if (name == v.name) return &v;
  return nullptr;
}

// What the command line asks.
struct Request {
  const VoiceOption* voice = &kVoices[0];
  int speed = 0;
  std::string output;  // the WAVE file; empty: the sound device
  std::vector<std::string> words;
  bool from_input = false;
};

// Reading the command line goes on after an option, unless it ends the
// program with this exit code.
constexpr int kGoOn = -1;

// The option at argv[i], its value at argv[i + 1] (the index is moved past
// it).
int ReadOption(const std::string& arg, int argc, char** argv, int& i, Request& request) {
  const bool has_value = i + 1 < argc;
  if (arg == "-h" || arg == "--help" || arg == "--ajuda") {
    Usage(stdout);
    return 0;
  }
  if (arg == "--voz" && has_value) {
    const std::string name = argv[++i];
    request.voice = VoiceNamed(name);
    if (request.voice) return kGoOn;
    std::fprintf(stderr, "foliante-falar: voz desconhecida: %s\n", name.c_str());
    Usage(stderr);
    return 2;
  }
  if (arg == "--velocidade" && has_value) {
    request.speed = std::atoi(argv[++i]);
    if (request.speed >= 1 && request.speed <= 5) return kGoOn;
    std::fprintf(stderr, "foliante-falar: a velocidade vai de 1 a 5\n");
    return 2;
  }
  if (arg == "-o" && has_value) {
    request.output = argv[++i];
  } else if (arg == "-") {
    request.from_input = true;
  } else if (arg.size() > 1 && arg[0] == '-' && request.words.empty()) {
    std::fprintf(stderr, "foliante-falar: op\u00e7\u00e3o desconhecida: %s\n", arg.c_str());
    Usage(stderr);
    return 2;
  } else {
    request.words.push_back(arg);
  }
  return kGoOn;
}

// kGoOn, or the exit code when the command line ends the program (help
// asked for, a wrong option said on the error output).
int ReadCommandLine(int argc, char** argv, Request& request) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // After "--" every argument is text.
    if (arg == "--") {
      for (++i; i < argc; ++i) request.words.emplace_back(argv[i]);
      break;
    }
    if (const int code = ReadOption(arg, argc, argv, i, request); code != kGoOn) return code;
  }
  return kGoOn;
}

// The words of the command line, or standard input without them or with
// "-".
std::string TextOf(const Request& request) {
  std::string text;
  for (const std::string& w : request.words) text += (text.empty() ? "" : " ") + w;
  if (request.from_input || request.words.empty())
    text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  return text;
}

// The speech service with the chosen voice, its failure said on the error
// output.
bool StartVoice(const Request& request) {
  const VoiceOption& voice = *request.voice;
  if (!request.output.empty()) SetPlaybackCapture({CaptureSamples, CapturePauseMs});
  SetVoiceChoice(voice.choice);
  const int code = StartSpeech(request.speed, "");
  if (code != 0) {
    std::fprintf(stderr,
                 "foliante-falar: a voz interna n\u00e3o come\u00e7ou (c\u00f3digo %d, banco de "
                 "dados de voz \"%s\")\n",
                 code, SpeechDatabaseName().c_str());
    return false;
  }
  if (voice.choice.mode == VoiceChoice::kEngine && !EngineActive()) {
    const std::string& why = SpeechEngineFailure();
    if (why.empty())
      std::fprintf(stderr, "foliante-falar: a voz %s n\u00e3o come\u00e7ou\n", voice.name);
    else
      std::fprintf(stderr, "foliante-falar: %s\n", platform::Cp1252ToUtf8(why).c_str());
    return false;
  }
  return true;
}

// The sound device, said to be missing at once rather than after the text
// has gone by in silence (the daemon has a device of its own); or the WAVE
// file, made only once there is a voice to fill it.
bool OpenOutput(const Request& request) {
  if (request.output.empty()) {
    if (IsDaemon(*request.voice) || platform::ProbeSoundDevice()) return true;
    std::fprintf(stderr,
                 "foliante-falar: n\u00e3o h\u00e1 dispositivo de som; grave num arquivo com -o\n");
    return false;
  }
  g_recording.file = std::fopen(request.output.c_str(), "wb");
  if (g_recording.file) return true;
  std::fprintf(stderr, "foliante-falar: n\u00e3o foi poss\u00edvel criar %s: %s\n",
               request.output.c_str(), std::strerror(errno));
  return false;
}

// The exit code of a recording: the WAVE file ended and whole.
int EndOutputFile(const std::string& output) {
  const bool full = g_recording.stream.full;
  if (!EndRecording()) {
    std::fprintf(stderr, "foliante-falar: n\u00e3o foi poss\u00edvel gravar %s\n", output.c_str());
    return 1;
  }
  if (full) {
    std::fprintf(stderr,
                 "foliante-falar: o som passou de 4 GiB, o maior tamanho de um arquivo WAVE; %s "
                 "termina nesse ponto\n",
                 output.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  Request request;
  if (const int code = ReadCommandLine(argc, argv, request); code != kGoOn) return code;
  const std::string text = TextOf(request);
  if (!request.output.empty() && IsDaemon(*request.voice)) {
    std::fprintf(stderr, "foliante-falar: a voz %s n\u00e3o grava em arquivo\n",
                 request.voice->name);
    return 2;
  }

  // No window and no terminal screen: this tool only speaks.
  setenv("AUDIRA_CONSOLE", "nenhum", 1);
  platform::RememberStartDirectory();
  platform::SetDataDirectoryFallback(FOLIANTE_DATA_DIR);
  platform::EnsureSystemDirectory();

  if (!StartVoice(request) || !OpenOutput(request)) {
    SpeechStop();
    return 1;
  }
  SpeakText(SpokenForm(text));
  SpeechStop();
  if (request.output.empty()) return 0;
  return EndOutputFile(request.output);
}
