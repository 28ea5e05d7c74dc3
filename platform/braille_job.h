// SPDX-License-Identifier: GPL-3.0-or-later
// The Braille destinations: a BRF file beside the printed text, or a raw
// job on a CUPS queue whose driver is an embosser's (or that the user said
// is one). What is written is handed over as it stands: the embosser
// takes Braille ASCII lines and form feeds without any filter.
#pragma once

#include <string>
#include <string_view>

#include "platform/print.h"

namespace platform {

// The destination that is always there: the pages become a BRF file.
constexpr std::string_view kBrailleFileDestination = "Arquivo Braille";

// Whether the CUPS queue `destination` (CP1252) says its driver is an
// embosser's (its make and model name Braille or an embosser). False when
// there is no such queue or CUPS cannot be reached.
bool IsEmbosserQueue(const std::string& destination);

// The file destination writes BRF, or on request PEF (the Portable
// Embosser Format: XML with the cells as Unicode Braille patterns, whose
// volume states the cells per row and the rows per page). A queue always
// gets BRF.
struct BrailleFileFormat {
  bool pef = false;
  int cells = 40;
  int lines = 25;
};

// Opens the one Braille document of the run on kBrailleFileDestination or a
// CUPS queue. For the file, `document_name` (CP1252) gives its name and,
// unless `text_on_disk` gives the text's path as its bytes stand on disk,
// its folder; for a queue it is the job's name.
bool BrailleJobOpen(const std::string& destination, const std::string& document_name,
                    const std::string& text_on_disk, const BrailleFileFormat& format,
                    PrintError& error);
// Adds Braille ASCII, CR LF line ends and form feeds between pages to the
// document; false once a write has failed.
bool BrailleJobWrite(std::string_view bytes);

struct BrailleJobOutcome {
  PrintError error = PrintError::kNone;
  std::string file_path;  // UTF-8: the file written for the file destination
  std::string detail;     // UTF-8: CUPS's own words when it refused the job
};
// Ends the document and hands it over: the file under the first name that
// did not exist ("texto.brf", "texto-1.brf", ...; ".pef" for PEF), or one
// raw job. Nothing
// is left under the final name when this fails. Always releases the
// document.
BrailleJobOutcome BrailleJobClose();
// Drops the document without handing anything over.
void BrailleJobAbort();

}  // namespace platform
