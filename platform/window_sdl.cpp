// SPDX-License-Identifier: GPL-3.0-or-later
// The console in a window of its own: 80 x 25 cells of a monospaced font,
// keys, text input, the clipboard and a right-button magnifier. Stands on
// SDL2 (video, events, clipboard) and SDL2_ttf, with fonts from fontconfig.
//
// Drawing goes to a canvas surface of exactly 80 x 25 cells that always
// holds the whole screen; showing it copies the changed rectangle onto the
// window surface and draws the caret there. Exposure, resizing and the end
// of the magnifier therefore never need the screen model again, and the
// caret never leaves traces in the canvas. Each cell is copied from a cache
// of coloured glyph cells, so a run of text costs one row copy per pixel
// line of each cell.
//
// Keys follow the way the console was designed to receive them: a key-down
// with a virtual-key number first, then, for keys that type, the character.
// Control characters (Enter, Backspace, Esc, Tab, Ctrl+letter) are made here
// from the key, since SDL's text input leaves them out; text input that an
// Alt or Ctrl combination produces is dropped, as such a combination types
// nothing. Right Alt is taken as AltGr: it types, it does not command.
#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "platform/console_backend.h"
#include "platform/fonts.h"
#include "platform/text.h"
#include "platform/window.h"

namespace platform {
namespace {

constexpr int kColumns = 80;
constexpr int kRows = 25;
constexpr int kMinColumns = 16;
constexpr int kMinRows = 4;
// A canvas scroll needs the window's bottom this far above the screen's.
constexpr int kScrollMargin = 32;
// Bytes of coloured cells kept before the cache starts afresh: some
// thousands of cells at usual sizes, far more than a screen uses.
constexpr size_t kMaxCachedBytes = 16 << 20;

struct Rgb {
  uint8_t r, g, b;
};
constexpr Rgb kPalette[16] = {
    {0, 0, 0},       {0, 0, 255},     {0, 255, 0},     {0, 255, 255},
    {255, 0, 0},     {142, 0, 142},   {68, 34, 34},    {192, 192, 192},
    {128, 128, 128}, {128, 128, 255}, {128, 255, 128}, {128, 255, 255},
    {255, 128, 128}, {255, 128, 255}, {255, 255, 0},   {255, 255, 255},
};

struct State {
  ConsoleEvents events{};
  WindowOptions options;
  SDL_Window* window = nullptr;
  TTF_Font* font = nullptr;
  SDL_Surface* canvas = nullptr;
  int cell_width = 0, row_height = 0, ascent = 0;
  uint32_t colours[16] = {};

  // Canvas pixels changed since the last show.
  SDL_Rect dirty{};
  bool has_dirty = false;
  // The window surface must be filled from the whole canvas.
  bool full_show = true;

  int cursor_column = 0, cursor_row = 0;
  bool caret = false;
  SDL_Rect caret_drawn{};  // where the caret was last drawn on the window
  bool caret_on_window = false;

  bool magnifying = false;
  int mouse_x = 0, mouse_y = 0;

  // The text input that follows an Alt or Ctrl key-down is not typed.
  bool drop_text = false;
  unsigned text_mods = 0;

  uint32_t wake_event = 0;

  // Coverage (0..255 per pixel, cell-sized) of each CP1252 byte, and
  // finished cells keyed by byte and colours.
  std::vector<uint8_t> coverage[256];
  bool have_coverage[256] = {};
  std::unordered_map<uint32_t, std::vector<uint32_t>> cells;
};

State g;

// ---- video and fonts ---------------------------------------------------------

// A display, or a video driver asked for by name.
bool VideoNamed() {
  return DisplayNamed() || std::getenv("SDL_VIDEODRIVER");
}

bool VideoUp() {
  if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
  if (!VideoNamed()) return false;
  // The program keeps its own signal behaviour, and a text console has no
  // business keeping the screen saver away.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  // X11 has a window framebuffer of its own (shared memory); SDL would
  // rather emulate one through OpenGL, which costs milliseconds per update
  // wherever OpenGL is drawn in software. Other drivers keep SDL's choice.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver && std::strcmp(driver, "x11") == 0) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
  return true;
}

int Advance(TTF_Font* font) {
  int minx, maxx, miny, maxy, advance = 0;
  if (TTF_GlyphMetrics32(font, '0', &minx, &maxx, &miny, &maxy, &advance) != 0) return 0;
  return advance;
}

// Opens the face so that its character height (ascent + descent) is
// `height` and, when `width` is given, its digits are `width` wide: the way
// a font mapper honours a requested cell. SDL_ttf scales by points and dots
// per inch, so the size is found by measuring.
TTF_Font* OpenScreenFont(const FontFile& file, int height, int width) {
  int points = height;
  TTF_Font* font = TTF_OpenFontIndexDPI(file.path.c_str(), points, file.index, 72, 72);
  if (!font) return nullptr;
  for (int tries = 0; tries < 8; ++tries) {
    const int measured = TTF_FontHeight(font);
    if (measured == height || measured <= 0) break;
    int next = static_cast<int>(std::lround(static_cast<double>(points) * height / measured));
    if (next == points) next += measured > height ? -1 : 1;
    if (next < 1) break;
    points = next;
    TTF_SetFontSizeDPI(font, points, 72, 72);
  }
  while (TTF_FontHeight(font) > height && points > 1) TTF_SetFontSizeDPI(font, --points, 72, 72);
  if (width > 0) {
    const int natural = Advance(font);
    if (natural > 0) {
      int dpi = std::max(1, static_cast<int>(std::lround(72.0 * width / natural)));
      TTF_SetFontSizeDPI(font, points, static_cast<unsigned>(dpi), 72);
      for (int tries = 0; tries < 4; ++tries) {
        const int advance = Advance(font);
        if (advance == width || advance <= 0) break;
        dpi += advance > width ? -1 : 1;
        if (dpi < 1) break;
        TTF_SetFontSizeDPI(font, points, static_cast<unsigned>(dpi), 72);
      }
    }
  }
  return font;
}

bool LoadFont() {
  const int height = std::clamp(g.options.char_height, 4, 1000);
  const int width = std::clamp(g.options.char_width, 0, 1000);
  FontFile file;
  if (MatchScreenFont(g.options.face, file)) g.font = OpenScreenFont(file, height, width);
  if (!g.font && MatchScreenFont("", file)) g.font = OpenScreenFont(file, height, width);
  if (!g.font) return false;
  const int measured = TTF_FontHeight(g.font);
  const int leading = std::max(0, TTF_FontLineSkip(g.font) - measured);
  g.row_height = std::max(measured, height) + leading;
  g.cell_width = width > 0 ? width : std::max(1, Advance(g.font));
  g.ascent = TTF_FontAscent(g.font);
  return true;
}

void ForgetGlyphs() {
  for (int i = 0; i < 256; ++i) {
    g.coverage[i].clear();
    g.have_coverage[i] = false;
  }
  g.cells.clear();
}

// ---- drawing ---------------------------------------------------------------

const std::vector<uint8_t>& Coverage(uint8_t byte) {
  std::vector<uint8_t>& cov = g.coverage[byte];
  if (g.have_coverage[byte]) return cov;
  g.have_coverage[byte] = true;
  cov.assign(static_cast<size_t>(g.cell_width) * g.row_height, 0);
  const char32_t cp = Cp1252ToCodePoint(byte);
  // Blanks, and the bytes that CP1252 leaves undefined, draw nothing.
  if (cp <= 0x20 || (cp >= 0x7F && cp <= 0xA0)) return cov;
  SDL_Surface* glyph = TTF_RenderGlyph32_Blended(g.font, cp, SDL_Color{255, 255, 255, 255});
  if (!glyph) return cov;
  int minx = 0, maxx, miny, maxy = 0, advance;
  TTF_GlyphMetrics32(g.font, cp, &minx, &maxx, &miny, &maxy, &advance);
  // The rendered surface starts at the pen or at a negative bearing, and at
  // the ascent line unless the glyph rises above it.
  const int left = std::min(0, minx);
  const int top = -std::max(0, maxy - g.ascent);
  SDL_Surface* argb = glyph->format->format == SDL_PIXELFORMAT_ARGB8888
                          ? glyph
                          : SDL_ConvertSurfaceFormat(glyph, SDL_PIXELFORMAT_ARGB8888, 0);
  if (argb && SDL_LockSurface(argb) == 0) {
    for (int y = 0; y < argb->h; ++y) {
      const int cy = y + top;
      if (cy < 0 || cy >= g.row_height) continue;
      const auto* line = reinterpret_cast<const uint32_t*>(
          static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch);
      for (int x = 0; x < argb->w; ++x) {
        const int cx = x + left;
        if (cx < 0 || cx >= g.cell_width) continue;
        cov[static_cast<size_t>(cy) * g.cell_width + cx] = static_cast<uint8_t>(line[x] >> 24);
      }
    }
    SDL_UnlockSurface(argb);
  }
  if (argb && argb != glyph) SDL_FreeSurface(argb);
  SDL_FreeSurface(glyph);
  return cov;
}

const std::vector<uint32_t>& Cell(uint8_t byte, int fg, int bg) {
  const uint32_t key = (static_cast<uint32_t>(byte) << 8) | (static_cast<uint32_t>(fg) << 4) |
                       static_cast<uint32_t>(bg);
  if (auto it = g.cells.find(key); it != g.cells.end()) return it->second;
  const size_t cell_bytes = static_cast<size_t>(g.cell_width) * g.row_height * sizeof(uint32_t);
  if ((g.cells.size() + 1) * cell_bytes > kMaxCachedBytes) g.cells.clear();
  const std::vector<uint8_t>& cov = Coverage(byte);
  const Rgb f = kPalette[fg], b = kPalette[bg];
  std::vector<uint32_t>& cell = g.cells[key];
  cell.resize(cov.size());
  for (size_t i = 0; i < cov.size(); ++i) {
    const int a = cov[i];
    if (a == 0) {
      cell[i] = g.colours[bg];
    } else if (a == 255) {
      cell[i] = g.colours[fg];
    } else {
      auto mix = [a](int from, int to) {
        return static_cast<uint8_t>(from + (to - from) * a / 255);
      };
      cell[i] = SDL_MapRGB(g.canvas->format, mix(b.r, f.r), mix(b.g, f.g), mix(b.b, f.b));
    }
  }
  return cell;
}

void MarkDirty(const SDL_Rect& r) {
  if (!g.has_dirty) {
    g.dirty = r;
    g.has_dirty = true;
  } else {
    SDL_UnionRect(&g.dirty, &r, &g.dirty);
  }
}

SDL_Rect CaretRect() {
  return SDL_Rect{g.cursor_column * g.cell_width, g.cursor_row * g.row_height + g.ascent,
                  g.cell_width, 2};
}

// The magnified picture: the canvas rectangle under the mouse stretched
// over the whole window, drawn from the canvas so that it follows what the
// program writes meanwhile.
void ShowMagnified(SDL_Surface* surface) {
  const int factor = std::clamp(g.options.magnifier, 1, 7);
  const PixelRect src = MagnifierSource(g.mouse_x, g.mouse_y, factor, g.canvas->w, g.canvas->h);
  SDL_Rect from{src.x, src.y, src.width, src.height};
  from.w = std::min(from.w, g.canvas->w - from.x);
  from.h = std::min(from.h, g.canvas->h - from.y);
  SDL_Rect to{0, 0, g.canvas->w, g.canvas->h};
  if (from.w > 0 && from.h > 0) SDL_BlitScaled(g.canvas, &from, surface, &to);
  g.caret_on_window = false;
  SDL_UpdateWindowSurface(g.window);
}

// Copies what changed in the canvas to the window, with the caret on top.
void Show() {
  if (!g.window) return;
  SDL_Surface* surface = SDL_GetWindowSurface(g.window);
  if (!surface) return;
  if (g.magnifying) {
    g.has_dirty = false;
    ShowMagnified(surface);
    return;
  }
  SDL_Rect area{};
  bool any = false;
  auto add = [&](const SDL_Rect& r) {
    if (!any) {
      area = r;
      any = true;
    } else {
      SDL_UnionRect(&area, &r, &area);
    }
  };
  if (g.full_show) {
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    add(SDL_Rect{0, 0, surface->w, surface->h});
    MarkDirty(SDL_Rect{0, 0, g.canvas->w, g.canvas->h});
    g.full_show = false;
  }
  if (g.caret_on_window) {
    MarkDirty(g.caret_drawn);  // the canvas below it puts the pixels back
    g.caret_on_window = false;
  }
  if (g.has_dirty) {
    SDL_Rect r = g.dirty;
    SDL_BlitSurface(g.canvas, &r, surface, &r);
    add(g.dirty);
    g.has_dirty = false;
  }
  if (g.caret) {
    const SDL_Rect c = CaretRect();
    SDL_Rect clipped;
    const SDL_Rect bounds{0, 0, surface->w, surface->h};
    if (SDL_IntersectRect(&c, &bounds, &clipped) && SDL_LockSurface(surface) == 0) {
      // A solid block drawn by inverting what is under it, so it shows on
      // every colour.
      const int bpp = surface->format->BytesPerPixel;
      const uint32_t mask =
          surface->format->Rmask | surface->format->Gmask | surface->format->Bmask;
      for (int y = clipped.y; y < clipped.y + clipped.h; ++y) {
        uint8_t* line = static_cast<uint8_t*>(surface->pixels) + y * surface->pitch;
        for (int x = clipped.x; x < clipped.x + clipped.w; ++x) {
          uint32_t px = 0;
          std::memcpy(&px, line + x * bpp, bpp);
          px ^= mask;
          std::memcpy(line + x * bpp, &px, bpp);
        }
      }
      SDL_UnlockSurface(surface);
      g.caret_drawn = clipped;
      g.caret_on_window = true;
      add(clipped);
    }
  }
  if (!any) return;
  const SDL_Rect bounds{0, 0, surface->w, surface->h};
  SDL_Rect update;
  if (SDL_IntersectRect(&area, &bounds, &update))
    SDL_UpdateWindowSurfaceRects(g.window, &update, 1);
}

// ---- keys ------------------------------------------------------------------

unsigned Mods(Uint16 mod) {
  unsigned mods = 0;
  if (mod & KMOD_SHIFT) mods |= kModShift;
  if (mod & KMOD_CTRL) mods |= kModCtrl;
  if (mod & KMOD_LALT) mods |= kModAlt;
  return mods;
}

// The virtual-key number of a key, 0 for keys the console has no use for.
// Letters follow the keyboard layout; digits and punctuation the key's
// place, as virtual keys do.
int VirtualKeyOf(const SDL_Keysym& key) {
  const SDL_Keycode sym = key.sym;
  if (sym >= SDLK_a && sym <= SDLK_z) return 'A' + (sym - SDLK_a);
  if (sym >= SDLK_F1 && sym <= SDLK_F12) return kVkF1 + (sym - SDLK_F1);
  const bool numlock = key.mod & KMOD_NUM;
  switch (sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return kVkReturn;
    case SDLK_BACKSPACE:
      return kVkBack;
    case SDLK_TAB:
      return kVkTab;
    case SDLK_ESCAPE:
      return kVkEscape;
    case SDLK_SPACE:
      return kVkSpace;
    case SDLK_INSERT:
      return kVkInsert;
    case SDLK_DELETE:
      return kVkDelete;
    case SDLK_HOME:
      return kVkHome;
    case SDLK_END:
      return kVkEnd;
    case SDLK_PAGEUP:
      return kVkPrior;
    case SDLK_PAGEDOWN:
      return kVkNext;
    case SDLK_LEFT:
      return kVkLeft;
    case SDLK_RIGHT:
      return kVkRight;
    case SDLK_UP:
      return kVkUp;
    case SDLK_DOWN:
      return kVkDown;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
      return kVkShift;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
      return kVkControl;
    case SDLK_LALT:
    case SDLK_RALT:
      return kVkMenu;
    // Ctrl+Pause is the Break key.
    case SDLK_PAUSE:
      return (key.mod & KMOD_CTRL) ? kVkCancel : 0x13;
    case SDLK_CAPSLOCK:
      return 0x14;
    case SDLK_NUMLOCKCLEAR:
      return 0x90;
    case SDLK_SCROLLLOCK:
      return 0x91;
    case SDLK_PRINTSCREEN:
      return 0x2C;
    case SDLK_LGUI:
      return 0x5B;
    case SDLK_RGUI:
      return 0x5C;
    case SDLK_APPLICATION:
      return 0x5D;
    // The keypad moves the cursor while Num Lock is off.
    case SDLK_KP_0:
      return numlock ? 0x60 : kVkInsert;
    case SDLK_KP_1:
      return numlock ? 0x61 : kVkEnd;
    case SDLK_KP_2:
      return numlock ? 0x62 : kVkDown;
    case SDLK_KP_3:
      return numlock ? 0x63 : kVkNext;
    case SDLK_KP_4:
      return numlock ? 0x64 : kVkLeft;
    case SDLK_KP_5:
      return numlock ? 0x65 : 0x0C;
    case SDLK_KP_6:
      return numlock ? 0x66 : kVkRight;
    case SDLK_KP_7:
      return numlock ? 0x67 : kVkHome;
    case SDLK_KP_8:
      return numlock ? 0x68 : kVkUp;
    case SDLK_KP_9:
      return numlock ? 0x69 : kVkPrior;
    case SDLK_KP_PERIOD:
      return numlock ? 0x6E : kVkDelete;
    case SDLK_KP_MULTIPLY:
      return 0x6A;
    case SDLK_KP_PLUS:
      return 0x6B;
    case SDLK_KP_MINUS:
      return 0x6D;
    case SDLK_KP_DIVIDE:
      return 0x6F;
    default:
      break;
  }
  const SDL_Scancode sc = key.scancode;
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return 'A' + (sc - SDL_SCANCODE_A);
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return '1' + (sc - SDL_SCANCODE_1);
  switch (sc) {
    case SDL_SCANCODE_0:
      return '0';
    case SDL_SCANCODE_SEMICOLON:
      return 0xBA;
    case SDL_SCANCODE_EQUALS:
      return 0xBB;
    case SDL_SCANCODE_COMMA:
      return 0xBC;
    case SDL_SCANCODE_MINUS:
      return 0xBD;
    case SDL_SCANCODE_PERIOD:
      return 0xBE;
    case SDL_SCANCODE_SLASH:
      return 0xBF;
    case SDL_SCANCODE_GRAVE:
      return 0xC0;
    case SDL_SCANCODE_INTERNATIONAL1:
      return 0xC1;
    case SDL_SCANCODE_LEFTBRACKET:
      return 0xDB;
    case SDL_SCANCODE_BACKSLASH:
      return 0xDC;
    case SDL_SCANCODE_RIGHTBRACKET:
      return 0xDD;
    case SDL_SCANCODE_APOSTROPHE:
      return 0xDE;
    case SDL_SCANCODE_NONUSBACKSLASH:
      return 0xE2;
    default:
      return 0;
  }
}

// The character a key types by itself that text input does not report:
// Enter, Backspace, Esc, Tab and the Ctrl combinations; 0 for none.
uint8_t ControlCharacterOf(const SDL_Keysym& key, unsigned mods) {
  if (mods & kModAlt) return 0;
  const bool ctrl = mods & kModCtrl;
  switch (key.sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return 13;
    case SDLK_BACKSPACE:
      return 8;
    case SDLK_ESCAPE:
      return 27;
    case SDLK_TAB:
      return ctrl ? 0 : 9;
    default:
      break;
  }
  if (!ctrl) return 0;
  if (key.sym >= SDLK_a && key.sym <= SDLK_z) return static_cast<uint8_t>(key.sym - SDLK_a + 1);
  switch (key.sym) {
    case SDLK_LEFTBRACKET:
      return 27;
    case SDLK_BACKSLASH:
      return 28;
    case SDLK_RIGHTBRACKET:
      return 29;
    case SDLK_SPACE:
      return 32;
    default:
      return 0;
  }
}

void KeyDown(const SDL_KeyboardEvent& e) {
  const unsigned mods = Mods(e.keysym.mod);
  g.drop_text = mods & (kModAlt | kModCtrl);
  g.text_mods = mods;
  if (const int vk = VirtualKeyOf(e.keysym); vk != 0 && g.events.pressed) {
    g.events.pressed(vk, mods);
  }
  if (const uint8_t c = ControlCharacterOf(e.keysym, mods); c != 0 && g.events.character) {
    g.events.character(c, mods);
  }
}

void TextInput(const char* utf8) {
  if (g.drop_text) {
    g.drop_text = false;
    return;
  }
  if (!g.events.character) return;
  for (unsigned char b : Utf8ToCp1252(utf8)) g.events.character(b, g.text_mods);
}

// ---- events ----------------------------------------------------------------

void Handle(const SDL_Event& e) {
  if (e.type != SDL_KEYDOWN && e.type != SDL_TEXTINPUT && e.type != SDL_TEXTEDITING) {
    g.drop_text = false;
  }
  switch (e.type) {
    case SDL_QUIT:
      if (g.events.close) g.events.close();
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          if (g.events.close) g.events.close();
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
          g.full_show = true;
          Show();
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          if (g.events.focus) g.events.focus(true);
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          if (g.events.focus) g.events.focus(false);
          break;
        default:
          break;
      }
      break;
    case SDL_KEYDOWN:
      KeyDown(e.key);
      break;
    case SDL_KEYUP:
      if (const int vk = VirtualKeyOf(e.key.keysym); vk != 0 && g.events.released) {
        g.events.released(vk, Mods(e.key.keysym.mod));
      }
      break;
    case SDL_TEXTINPUT:
      TextInput(e.text.text);
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button == SDL_BUTTON_RIGHT) {
        g.magnifying = true;
        g.mouse_x = e.button.x;
        g.mouse_y = e.button.y;
        Show();
      }
      break;
    case SDL_MOUSEMOTION:
      if (g.magnifying) {
        g.mouse_x = e.motion.x;
        g.mouse_y = e.motion.y;
        Show();
      }
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.button == SDL_BUTTON_RIGHT && g.magnifying) {
        g.magnifying = false;
        g.full_show = true;
        Show();
      }
      break;
    default:
      break;
  }
}

// ---- the backend's operations ------------------------------------------------

void Close();

bool Open(const ConsoleEvents& events, const std::string& title) {
  if (g.window) return true;
  if (!VideoUp()) return false;
  if (!TTF_WasInit() && TTF_Init() != 0) return false;
  if (!LoadFont()) {
    Close();
    return false;
  }
  g.events = events;

  // The window never grows past the screen nor shrinks below 16 x 4 cells.
  SDL_Rect screen{0, 0, kColumns * g.cell_width, kRows * g.row_height};
  SDL_GetDisplayBounds(0, &screen);
  const int width = std::min(kColumns * g.cell_width, screen.w);
  const int height = std::min(kRows * g.row_height, screen.h);
  g.window = SDL_CreateWindow(Cp1252ToUtf8(title).c_str(), SDL_WINDOWPOS_UNDEFINED,
                              SDL_WINDOWPOS_UNDEFINED, width, height,
                              SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
  if (!g.window) {
    Close();
    return false;
  }
  SDL_SetWindowMinimumSize(g.window, std::min(width, kMinColumns * g.cell_width),
                           std::min(height, kMinRows * g.row_height));
  SDL_SetWindowMaximumSize(g.window, width, height);

  Uint32 format = SDL_GetWindowPixelFormat(g.window);
  if (format == SDL_PIXELFORMAT_UNKNOWN || SDL_BYTESPERPIXEL(format) != 4) {
    format = SDL_PIXELFORMAT_XRGB8888;
  }
  g.canvas =
      SDL_CreateRGBSurfaceWithFormat(0, kColumns * g.cell_width, kRows * g.row_height, 32, format);
  if (!g.canvas) {
    Close();
    return false;
  }
  for (int i = 0; i < 16; ++i) {
    g.colours[i] = SDL_MapRGB(g.canvas->format, kPalette[i].r, kPalette[i].g, kPalette[i].b);
  }
  SDL_FillRect(g.canvas, nullptr, g.colours[0]);
  if (g.wake_event == 0) {
    const Uint32 wake = SDL_RegisterEvents(1);
    g.wake_event = wake == static_cast<Uint32>(-1) ? static_cast<Uint32>(SDL_USEREVENT) : wake;
  }

  // Maximised before it is first shown, so that the window manager maps it
  // that way rather than growing it afterwards.
  if (g.options.maximised) SDL_MaximizeWindow(g.window);
  SDL_ShowWindow(g.window);
  SDL_StartTextInput();
  g.full_show = true;
  Show();
  return true;
}

void Close() {
  if (g.window) SDL_DestroyWindow(g.window);
  g.window = nullptr;
  if (g.canvas) SDL_FreeSurface(g.canvas);
  g.canvas = nullptr;
  ForgetGlyphs();
  if (g.font) TTF_CloseFont(g.font);
  g.font = nullptr;
  if (TTF_WasInit()) TTF_Quit();
  g.magnifying = false;
  g.caret = false;
  g.caret_on_window = false;
  g.has_dirty = false;
  // SDL's video stays up: SDL wakes its own wait through a second X
  // connection, and a wake-up sent just before the window went away fails
  // on the server; closing that connection would read the failure and let
  // Xlib end the process with the wrong exit code.
}

void DrawRun(int column, int row, const unsigned char* chars, int count, int fg, int bg) {
  if (!g.canvas || row < 0 || row >= kRows || column < 0) return;
  count = std::min(count, kColumns - column);
  if (count <= 0) return;
  fg &= 15;
  bg &= 15;
  const int y0 = row * g.row_height;
  auto* base = static_cast<uint8_t*>(g.canvas->pixels);
  const size_t line_bytes = static_cast<size_t>(g.cell_width) * sizeof(uint32_t);
  for (int i = 0; i < count; ++i) {
    const std::vector<uint32_t>& cell = Cell(chars[i], fg, bg);
    const int x0 = (column + i) * g.cell_width;
    for (int y = 0; y < g.row_height; ++y) {
      std::memcpy(base + (y0 + y) * g.canvas->pitch + x0 * sizeof(uint32_t),
                  &cell[static_cast<size_t>(y) * g.cell_width], line_bytes);
    }
  }
  MarkDirty(SDL_Rect{column * g.cell_width, y0, count * g.cell_width, g.row_height});
}

bool ScrollUp(int top, int bottom, int bg) {
  if (!g.canvas || !g.options.slow_scroll || top < 0 || bottom >= kRows || bottom <= top) {
    return false;
  }
  // Moving pixels only pays while the window is in front and wholly shown
  // above the bottom of the screen.
  if (!(SDL_GetWindowFlags(g.window) & SDL_WINDOW_INPUT_FOCUS)) return false;
  int x, y, w, h;
  SDL_GetWindowPosition(g.window, &x, &y);
  SDL_GetWindowSize(g.window, &w, &h);
  SDL_Rect screen;
  if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(g.window)), &screen) != 0) {
    return false;
  }
  if (y + h >= screen.y + screen.h - kScrollMargin) return false;
  auto* base = static_cast<uint8_t*>(g.canvas->pixels);
  const int pitch = g.canvas->pitch;
  std::memmove(base + top * g.row_height * pitch, base + (top + 1) * g.row_height * pitch,
               static_cast<size_t>(bottom - top) * g.row_height * pitch);
  SDL_Rect last{0, bottom * g.row_height, g.canvas->w, g.row_height};
  SDL_FillRect(g.canvas, &last, g.colours[bg & 15]);
  MarkDirty(SDL_Rect{0, top * g.row_height, g.canvas->w, (bottom - top + 1) * g.row_height});
  return true;
}

void Present(int column, int row) {
  g.cursor_column = column;
  g.cursor_row = row;
  Show();
}

void SetCaret(bool shown) {
  g.caret = shown;
  Show();
}

void SetTitle(const std::string& cp1252) {
  if (g.window) SDL_SetWindowTitle(g.window, Cp1252ToUtf8(cp1252).c_str());
}

void Pump(bool block) {
  if (!g.window) return;
  SDL_Event e;
  if (block && SDL_WaitEvent(&e)) Handle(e);
  while (g.window && SDL_PollEvent(&e)) Handle(e);
}

void Wake() {
  if (g.wake_event == 0) return;
  SDL_Event e{};
  e.type = g.wake_event;
  SDL_PushEvent(&e);
}

void SetClipboard(const std::string& cp1252) {
  if (g.window) SDL_SetClipboardText(Cp1252ToUtf8(cp1252).c_str());
}

bool GetClipboard(std::string& cp1252) {
  if (!g.window || !SDL_HasClipboardText()) return false;
  char* text = SDL_GetClipboardText();
  if (!text) return false;
  cp1252 = Utf8ToCp1252(text);
  SDL_free(text);
  return true;
}

// The window hears every key-up anyway.
bool ReportKeyReleases(bool) {
  return true;
}

const ConsoleBackend kWindow = {"janela",          Open,         Close,       DrawRun, ScrollUp,
                                Present,           SetCaret,     SetTitle,    Pump,    Wake,
                                ReportKeyReleases, SetClipboard, GetClipboard};

}  // namespace

void SetWindowOptions(const WindowOptions& options) {
  g.options = options;
}

bool DesktopWorkArea(int& width, int& height) {
  SDL_Rect area;
  if (!VideoUp() || SDL_GetDisplayUsableBounds(0, &area) != 0 || area.w <= 0 || area.h <= 0) {
    return false;
  }
  width = area.w;
  height = area.h;
  return true;
}

PixelRect MagnifierSource(int x, int y, int factor, int width, int height) {
  if (factor < 1) factor = 1;
  return PixelRect{std::max(0, x - x / factor), std::max(0, y - y / factor), width / factor,
                   height / factor};
}

bool ShowWindowMessageBox(const std::string& cp1252) {
  if (!g.window) return false;
  const std::string text = Cp1252ToUtf8(cp1252);
  return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, "FOLIANTE", text.c_str(), g.window) ==
         0;
}

bool DisplayNamed() {
  return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

// Without a display to name there is no window to offer at all.
const ConsoleBackend* WindowBackend() {
  return VideoNamed() || g.window ? &kWindow : nullptr;
}

}  // namespace platform
