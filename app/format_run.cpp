// Stand-in for the formatter until it lands: copies the text line by line
// to the page device, stopping at Esc.
#include "app/format_run.h"

#include <string>

#include "app/input_file.h"
#include "app/page_device.h"
#include "console/window.h"

bool FormatRun() {
  std::string line;
  for (int c; (c = ReadInputByte()) >= 0;) {
    if (KeyAvailable() && WaitKey() == 27) return false;
    if (c == '\r') continue;
    if (c == '\n') {
      Emit(line);
      Emit("\r\n");
      line.clear();
    } else if (line.size() < 255) {
      line += static_cast<char>(c);
    }
  }
  if (!line.empty()) Emit(line);
  return true;
}
